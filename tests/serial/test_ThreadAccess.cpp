#include "serial/ThreadAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "serial/UiDispatcher.h"

namespace {

// A worker that runs a function as its Execute.
class TFnThread : public TNexThread {
public:
  explicit TFnThread(std::function<void(TFnThread&)> fn) : fn_(std::move(fn)) {}
  using TNexThread::Terminated;

protected:
  void Execute() override { fn_(*this); }

private:
  std::function<void(TFnThread&)> fn_;
};

// Runs the UI loop on this (the UI) thread until done() or the guard expires.
bool serveUntil(const std::function<bool()>& done, uint32_t guardMs = 20000) {
  TWin32Event never("", true, false);
  const uint32_t start = TimeGetTime();
  while (!done()) {
    if (TimeGetTime() - start > guardMs) return false;
    WaitForAny({&never}, 5);  // serves queued calls while waiting
  }
  return true;
}

}  // namespace

TEST(TWin32Event, ManualAndAutoReset) {
  TWin32Event manual("m", true, false), autoReset("a", false, true);
  EXPECT_FALSE(manual.IsSet());
  manual.Set();
  EXPECT_EQ(WaitForAny({&manual}, 0), 0);
  EXPECT_EQ(WaitForAny({&manual}, 0), 0) << "manual-reset stays signalled";
  manual.Reset();
  EXPECT_EQ(WaitForAny({&manual}, 0), -1);

  EXPECT_EQ(WaitForAny({&autoReset}, 0), 0) << "initially signalled";
  EXPECT_EQ(WaitForAny({&autoReset}, 0), -1) << "auto-reset is consumed by one wait";
  autoReset.Set();
  autoReset.Set();
  EXPECT_EQ(WaitForAny({&autoReset}, 0), 0);
  EXPECT_EQ(WaitForAny({&autoReset}, 0), -1) << "two sets still wake one wait";

  // A time-out is not a failure of the wait.
  EXPECT_TRUE(manual.WaitFor(5));
}

TEST(TWin32Event, AnyOfWithTimeoutAndOrder) {
  TWin32Event a("", true, false), b("", true, false);
  const uint32_t t0 = TimeGetTime();
  EXPECT_EQ(WaitForAny({&a, &b}, 30), -1);
  EXPECT_GE(TimeGetTime() - t0, 25u);
  b.Set();
  EXPECT_EQ(WaitForAny({&a, &b}, INFINITE_WAIT), 1);
  a.Set();
  EXPECT_EQ(WaitForAny({&a, &b}, 0), 0) << "the first listed event wins";
  std::thread setter([&] { SleepMs(20); a.Set(); });
  a.Reset();
  b.Reset();
  EXPECT_EQ(WaitForAny({&a, &b}, 5000), 0);
  setter.join();
}

// Hand-overs between threads must never lose a wake-up, an auto-reset
// signal is taken exactly once however many wait for it, and a waiter may
// free the event as soon as it has seen the signal.
TEST(TWin32Event, WakeUpsHoldUnderRacingThreads) {
  TWin32Event signal("", false, false), taken("", false, false);
  constexpr int Signals = 2000;
  std::atomic<int> takes{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> waiters;
  for (int w = 0; w < 4; ++w)
    waiters.emplace_back([&] {
      while (!done) {
        if (WaitForAny({&signal}, 20) == 0) {
          ++takes;
          taken.Set();
        }
      }
    });
  int sent = 0;
  for (; sent < Signals; ++sent) {
    signal.Set();
    if (WaitForAny({&taken}, 5000) != 0) break;
  }
  done = true;
  for (auto& t : waiters) t.join();
  EXPECT_EQ(sent, Signals) << "a signal was not taken";
  EXPECT_EQ(takes, Signals) << "a signal was taken twice";

  for (int round = 0; round < 2000; ++round) {
    auto* e = new TWin32Event("", true, false);
    std::thread setter([e] { e->Set(); });
    EXPECT_EQ(WaitForAny({e}, 5000), 0);
    delete e;  // the setter may still be inside Set: it must not touch it any more
    setter.join();
  }

  TWin32Event ping("", false, false), pong("", false, false);
  constexpr int Rounds = 5000;
  std::atomic<int> answered{0};
  std::thread partner([&] {
    for (int i = 0; i < Rounds && WaitForAny({&ping}, 5000) == 0; ++i) {
      ++answered;
      pong.Set();
    }
  });
  int rounds = 0;
  while (rounds < Rounds) {
    ping.Set();
    if (WaitForAny({&pong}, 5000) != 0) break;
    ++rounds;
  }
  partner.join();
  EXPECT_EQ(rounds, Rounds) << "a wake-up was lost";
  EXPECT_EQ(answered, Rounds);
}

TEST(TNexThread, WaitForResults) {
  TWin32Event handle("", true, false);
  std::promise<std::vector<TWaitResult>> results;
  auto t = TNexThread::Spawn<TFnThread>(true, [&](TFnThread& self) {
    std::vector<TWaitResult> r;
    r.push_back(self.WaitFor(handle, 10));  // nothing signalled
    handle.Set();
    self.KillEvent.Set();
    r.push_back(self.WaitFor(handle, 1000));  // both: the handle comes first
    handle.Reset();
    r.push_back(self.WaitFor(handle, 1000));  // only the kill event
    results.set_value(r);
  });
  t->Start();
  const auto r = results.get_future().get();
  EXPECT_EQ(r, (std::vector<TWaitResult>{TWaitResult::Timeout, TWaitResult::Signaled, TWaitResult::Abandoned}));
  t->Kill();
  EXPECT_TRUE(t->Finished());
  EXPECT_STREQ(WaitResultText(TWaitResult::Signaled), "OK");
  EXPECT_STREQ(WaitResultText(TWaitResult::Abandoned), "Abandoned");
}

TEST(TNexThread, KillWakesABlockedWorker) {
  TWin32Event never("", true, false);
  std::atomic<TWaitResult> seen{TWaitResult::Signaled};
  auto t = TNexThread::Spawn<TFnThread>(false, [&](TFnThread& self) { seen = self.WaitFor(never, INFINITE_WAIT); });
  SleepMs(20);
  t->Kill();
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(seen.load(), TWaitResult::Abandoned);
  t->Kill();  // a second kill finds it ended
}

TEST(TNexThread, KillOnUiThreadServesAWorkerBlockedInAUiCall) {
  std::atomic<bool> inCall{false};
  std::atomic<int> uiCalls{0};
  auto t = TNexThread::Spawn<TFnThread>(false, [&](TFnThread& self) {
    while (!self.Terminated()) {
      inCall = true;
      TNexThread::RunOnUiThread(&self, [&] { ++uiCalls; });
    }
  });
  ASSERT_TRUE(serveUntil([&] { return uiCalls.load() > 3; }));
  // The worker is now calling the UI thread in a loop; Kill must serve those
  // calls while it waits, or both threads block for ever.
  auto done = std::async(std::launch::deferred, [&] {
    t->Kill();
    return t->Finished();
  });
  EXPECT_TRUE(done.get());
}

// A call served inside a UI-thread wait may wait itself; a signal that comes
// meanwhile still ends the outer wait at once.
TEST(TWin32Event, UiWaitSeesASignalGivenWhileAServedCallWaits) {
  setUiThread();
  TWin32Event outer("", true, false), inner("", true, false), innerWaiting("", true, false);
  std::thread caller([&] {
    runOnUiThread([&] {
      innerWaiting.Set();
      WaitForAny({&inner}, 300);  // times out
    });
  });
  std::thread setter([&] {
    WaitForAny({&innerWaiting}, 5000);
    outer.Set();
  });
  const uint32_t t0 = TimeGetTime();
  EXPECT_EQ(WaitForAny({&outer}, 10000), 0);
  EXPECT_LT(TimeGetTime() - t0, 5000u) << "the outer wait missed the signal";
  caller.join();
  setter.join();
}

TEST(TNexThread, ExceptionsAreShownOnTheUiThreadAndAbortIsSilent) {
  std::vector<std::string> shown;
  std::atomic<bool> onUi{true};
  SetExceptionDisplay([&](const std::string& m) {
    onUi = onUi && isUiThread();
    shown.push_back(m);
  });
  auto t1 = TNexThread::Spawn<TFnThread>(false, [](TFnThread&) { throw std::runtime_error("boom"); });
  auto t2 = TNexThread::Spawn<TFnThread>(false, [](TFnThread&) { throw EAbort(); });
  ASSERT_TRUE(serveUntil([&] { return t1->Finished() && t2->Finished(); }));
  SetExceptionDisplay(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"boom"});
  EXPECT_TRUE(onUi);
  EXPECT_EQ(t1->PendingException, nullptr);
}

TEST(TNexThread, ObjectOutlivesItsOwnerWhileRunning) {
  // The owner drops its reference while the thread still runs: the object
  // must stay valid until Execute returns, and then go away.
  std::weak_ptr<TNexThread> weak;
  TWin32Event release("", true, false);
  std::atomic<bool> destroyed{false};
  {
    auto t = TNexThread::Spawn<TFnThread>(true, [&](TFnThread& self) { self.WaitFor(release, 5000); });
    t->OnDestroy = [&](TNexThread*) { destroyed = true; };
    weak = t;
    t->Start();
  }
  EXPECT_FALSE(weak.expired());
  release.Set();
  EXPECT_TRUE(serveUntil([&] { return destroyed.load(); }));
}

TEST(TGatekeeper, HandOverToOneWaiterAtATime) {
  TGatekeeper gate("AccessControl");
  EXPECT_TRUE(gate.FreeEvent().IsSet());
  gate.Access(true);
  EXPECT_FALSE(gate.FreeEvent().IsSet());

  std::atomic<int> owners{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      gate.Access(true);
      ++owners;
    });
  const uint32_t t0 = TimeGetTime();
  while (gate.WaitingCount() < 2 && TimeGetTime() - t0 < 5000) SleepMs(1);
  ASSERT_EQ(gate.WaitingCount(), 2);

  gate.Access(false);  // hands the gate to one waiter
  while (owners.load() < 1) SleepMs(1);
  SleepMs(20);
  EXPECT_EQ(owners.load(), 1);
  EXPECT_FALSE(gate.FreeEvent().IsSet()) << "a hand-over never frees the gate";

  gate.Access(false);  // to the second waiter
  while (owners.load() < 2) SleepMs(1);
  EXPECT_FALSE(gate.FreeEvent().IsSet());
  gate.Access(false);  // nobody waits any more
  EXPECT_TRUE(gate.FreeEvent().IsSet());
  for (auto& w : waiters) w.join();
}

TEST(TGatekeeper, AReleaserThatComesBackQueuesBehindTheWaiters) {
  TGatekeeper gate("BlockAccessCtrl");
  gate.Access(true);
  std::mutex m;
  std::vector<int> order;
  std::thread other([&] {
    gate.Access(true);
    {
      std::lock_guard<std::mutex> lock(m);
      order.push_back(2);
    }
    gate.Access(false);
  });
  const uint32_t t0 = TimeGetTime();
  while (gate.WaitingCount() < 1 && TimeGetTime() - t0 < 5000) SleepMs(1);
  gate.Access(false);  // handed to the waiting thread...
  gate.Access(true);   // ...which keeps it although we ask again at once
  {
    std::lock_guard<std::mutex> lock(m);
    order.push_back(1);
  }
  gate.Access(false);
  other.join();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_TRUE(gate.FreeEvent().IsSet());
}

TEST(TNexThreadList, RegistryByNameAndId) {
  struct Owner : TThreadListOwner {
    int LogLevel() const override { return 8; }
    void WriteLog(const std::string& l) override { lines.push_back(l); }
    std::vector<std::string> lines;
  } owner;
  TPadlock lock;
  TNexThreadList list(&owner, &lock);
  EXPECT_TRUE(list.ListEmpty.IsSet());
  auto a = TNexThread::Spawn<TFnThread>(true, [](TFnThread&) {});
  auto b = TNexThread::Spawn<TFnThread>(true, [](TFnThread&) {});
  list.AddItem("Dispatch ", a);
  list.AddItem("Transfer0", b);
  EXPECT_FALSE(list.ListEmpty.IsSet());
  EXPECT_EQ(list.FindIDname(b->ThreadID()), "Transfer0");
  EXPECT_EQ(list.FindIDEntry(a->ThreadID()), a);
  EXPECT_EQ(list.FindIDname(GetCurrentThreadId()), "Unknown  ");
  list.Delete(1);
  EXPECT_EQ(owner.lines, std::vector<std::string>{"ThreadList.Delete: Transfer0"});
  list.DeleteID(a->ThreadID());
  EXPECT_TRUE(list.ListEmpty.IsSet());
  a->Kill();
  b->Kill();
}
