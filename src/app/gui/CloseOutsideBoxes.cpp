#include "app/gui/CloseOutsideBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "serial/UiDispatcher.h"

void CloseOutsideBoxes(QWidget* window) {
  if (!window) return;
  QWidget* box = QApplication::activeModalWidget();
  // The main event loop is the first level; a box's runs above it, and a
  // wait of the UI thread runs timers from inside whatever waits.
  if (box || QThread::currentThread()->loopLevel() > 1 || insideUiWaitHook()) {
    if (auto* dialog = qobject_cast<QDialog*>(box))
      dialog->reject();
    else if (box)
      box->close();
    QPointer<QWidget> later(window);
    QTimer::singleShot(10, window, [later] { CloseOutsideBoxes(later); });
    return;
  }
  window->close();
}
