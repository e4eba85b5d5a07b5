#include "app/gui/QtUiDispatcher.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

namespace {

class TFnThread : public TNexThread {
public:
  explicit TFnThread(std::function<void(TFnThread&)> fn) : fn_(std::move(fn)) {}

protected:
  void Execute() override { fn_(*this); }

private:
  std::function<void(TFnThread&)> fn_;
};

class QtUiDispatcher : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "gui_test_QtUiDispatcher";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
    installQtUiDispatcher();
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }

  // Runs the loop until quit, or until the guard expires (then false).
  static bool execGuarded(QEventLoop& loop, int guardMs = 20000) {
    bool expired = false;
    QTimer::singleShot(guardMs, &loop, [&] {
      expired = true;
      loop.quit();
    });
    loop.exec();
    return !expired;
  }

  static QApplication* app;
};
QApplication* QtUiDispatcher::app = nullptr;

}  // namespace

TEST_F(QtUiDispatcher, WorkerCallsRunInsideTheLiveEventLoop) {
  // Nothing here serves calls but the event loop itself.
  constexpr int Workers = 4, Calls = 50;
  QEventLoop loop;
  int served = 0;
  bool allInLoop = true;
  bool allOnAppThread = true;
  std::vector<std::shared_ptr<TFnThread>> workers;
  for (int w = 0; w < Workers; ++w)
    workers.push_back(TNexThread::Spawn<TFnThread>(false, [&](TFnThread& self) {
      for (int i = 0; i < Calls; ++i)
        TNexThread::RunOnUiThread(&self, [&] {
          allInLoop = allInLoop && loop.isRunning();
          allOnAppThread = allOnAppThread && QThread::currentThread() == app->thread() && isUiThread();
          if (++served == Workers * Calls) loop.quit();
        });
    }));
  EXPECT_TRUE(execGuarded(loop));
  EXPECT_EQ(served, Workers * Calls);
  EXPECT_TRUE(allInLoop);
  EXPECT_TRUE(allOnAppThread);
  for (auto& w : workers) EXPECT_EQ(WaitForAny({&w->FinishedEvent()}, 10000), 0);
}

TEST_F(QtUiDispatcher, KillOfAWorkerBlockedInAUiCallReturns) {
  serviceCalls();  // nothing left over from before
  QEventLoop loop;
  std::shared_ptr<TFnThread> worker;
  bool served = false, queued = false, finishedAfterKill = false;
  QTimer::singleShot(0, &loop, [&] {
    // Started from inside a slot: its call cannot be served before this slot
    // returns, so the worker is blocked in it when Kill starts.
    worker = TNexThread::Spawn<TFnThread>(false, [&](TFnThread& self) {
      TNexThread::RunOnUiThread(&self, [&] { served = true; });
    });
    pollfd p{uiCallFd(), POLLIN, 0};
    queued = poll(&p, 1, 10000) == 1;
    worker->Kill();
    finishedAfterKill = worker->Finished();
    loop.quit();
  });
  EXPECT_TRUE(execGuarded(loop, 30000));
  EXPECT_TRUE(queued);
  EXPECT_TRUE(served) << "Kill serves the call while it waits";
  EXPECT_TRUE(finishedAfterKill) << "the worker ended within Kill's wait";
}
