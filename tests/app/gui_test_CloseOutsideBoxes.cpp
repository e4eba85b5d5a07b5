// A request from outside to close the main window while a worker waits for a
// box the window's own closing would have to wait through.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

#include "app/gui/CloseOutsideBoxes.h"
#include "app/gui/QtUiDispatcher.h"
#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

namespace {

class TWorker : public TNexThread {
public:
  std::atomic<bool> boxOpen{false};

protected:
  // Asks the operator, as a device's error report does.
  void Execute() override {
    RunOnUiThread(this, [this] {
      QMessageBox box(QMessageBox::Warning, "Error", "The instrument refuses the command", QMessageBox::Ok);
      QTimer::singleShot(0, &box, [this] { boxOpen = true; });
      box.exec();
    });
  }
};

// Its closing stops the worker, as closing the main window stops the lines.
class TWindow : public QWidget {
public:
  std::shared_ptr<TWorker> worker;
  bool workerEnded = false;

protected:
  void closeEvent(QCloseEvent* e) override {
    worker->Kill();
    workerEnded = worker->Finished();
    e->accept();
  }
};

}  // namespace

TEST(CloseOutsideBoxes, ClosesTheBoxAWorkerWaitsForBeforeTheWindow) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  setUiThread();
  installQtUiDispatcher();
  TWindow window;
  window.show();
  window.worker = TNexThread::Spawn<TWorker>(false);

  QEventLoop main;
  // Guard: a window closed from inside the box waits for ever (a box the
  // worker waits for, a worker the window waits for).
  QTimer::singleShot(15000, &main, [&main] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
    main.quit();
  });
  // The request comes while the box runs its own loop.
  QTimer poll;
  bool asked = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!asked && window.worker->boxOpen) {
      asked = true;
      CloseOutsideBoxes(&window);
    }
    if (asked && !window.isVisible()) main.quit();
  });
  poll.start(5);
  const uint32_t t0 = TimeGetTime();
  main.exec();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.workerEnded) << "the window was closed while its worker still waited for the box";
  EXPECT_LT(TimeGetTime() - t0, 5000u);
}
