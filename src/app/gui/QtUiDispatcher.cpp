#include "app/gui/QtUiDispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <stdexcept>

#include "serial/UiDispatcher.h"

void installQtUiDispatcher() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread())
    throw std::logic_error("installQtUiDispatcher: call it on the thread of the application object");
  setUiThread();
  // While the UI thread waits (for a transfer, say) its windows still paint
  // and its timers run; user input waits for the event loop.
  setUiWaitHook([] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // The dispatcher's descriptor is readable while calls are queued. The
  // notifier belongs to the application object and goes with it.
  static QPointer<QSocketNotifier> notifier;
  if (notifier) return;
  notifier = new QSocketNotifier(uiCallFd(), QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { serviceCalls(); });
}
