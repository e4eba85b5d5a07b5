#include "serial/ThreadParker.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

struct TParkerPool {
  std::mutex mutex;
  std::vector<TThreadParker*> free;

  TThreadParker* Take() {
    std::lock_guard<std::mutex> lock(mutex);
    if (free.empty()) return new TThreadParker;
    TThreadParker* p = free.back();
    free.pop_back();
    return p;
  }
  void Give(TThreadParker* p) {
    std::lock_guard<std::mutex> lock(mutex);
    free.push_back(p);
  }
};

namespace {

TParkerPool& pool() {
  static TParkerPool* p = new TParkerPool;  // outlives every thread
  return *p;
}

struct TParkerHolder {
  TThreadParker* parker = pool().Take();
  ~TParkerHolder() {
    // The next thread to take the parker serves nothing of this one's.
    parker->SetService(nullptr);
    pool().Give(parker);
  }
};

using Clock = std::chrono::steady_clock;

// Whole milliseconds (rounded up, so that a sleep never ends early) from now
// until the deadline; -1 without one.
int msUntil(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, 1 << 30));
}

timespec timespecOf(Clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(d, Clock::duration::zero())).count();
  return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

long futex(std::atomic<uint32_t>& word, int op, uint32_t value, const timespec* timeout) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

}  // namespace

TThreadParker& TThreadParker::Current() {
  thread_local TParkerHolder holder;
  return *holder.parker;
}

bool TThreadParker::Park(std::optional<TimePoint> deadline) {
  const bool ui = isUiThread();
  if (service_ && !ui) return ParkServing(deadline);
  sleepsOn_.store(ui ? OnUiCalls : OnFutex, std::memory_order_relaxed);
  uint32_t expected = Idle;
  if (!state_.compare_exchange_strong(expected, Sleeping, std::memory_order_seq_cst)) {
    state_.store(Idle, std::memory_order_relaxed);
    return true;  // woken before it could sleep
  }
  bool callsQueued = false;
  // The UI thread wakes when its wait hook is due and runs it.
  const bool hook = ui && uiWaitHookDueInMs() >= 0;
  bool hookDue = false;
  for (;;) {
    if (deadline && Clock::now() >= *deadline) break;
    if (ui) {
      const int waitMs = msUntil(deadline);
      const int untilHook = hook ? uiWaitHookDueInMs() : -1;
      const bool capped = hook && (waitMs < 0 || waitMs >= untilHook);
      pollfd p{uiCallFd(), POLLIN, 0};
      const int n = poll(&p, 1, capped ? untilHook : waitMs);
      if (n > 0) {
        callsQueued = true;  // or a wake-up, which signals the same descriptor
        break;
      }
      if (n == 0 && capped) {
        hookDue = true;
        break;
      }
      if (n < 0 && errno != EINTR) break;
    } else {
      const timespec ts = deadline ? timespecOf(*deadline - Clock::now()) : timespec{};
      futex(state_, FUTEX_WAIT_PRIVATE, Sleeping, deadline ? &ts : nullptr);
    }
    if (state_.load(std::memory_order_acquire) != Sleeping) break;
  }
  const bool woken = state_.exchange(Idle, std::memory_order_acq_rel) == Woken;
  // Calls served here may wait themselves and so re-arm this parker: the
  // caller looks at its events again whatever this returns.
  if (callsQueued) serviceCalls();
  if (hookDue) runUiWaitHook();
  return woken || callsQueued || hookDue;
}

bool TThreadParker::ParkServing(std::optional<TimePoint> deadline) {
  sleepsOn_.store(OnWakeFd, std::memory_order_relaxed);
  uint32_t expected = Idle;
  if (!state_.compare_exchange_strong(expected, Sleeping, std::memory_order_seq_cst)) {
    state_.store(Idle, std::memory_order_relaxed);
    return true;
  }
  bool served = false;
  for (;;) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    std::optional<TimePoint> due;
    service_->Prepare(fds[1], due);
    std::optional<TimePoint> until = deadline;
    if (due && (!until || *due < *until)) until = due;
    const timespec ts = until ? timespecOf(*until - Clock::now()) : timespec{};
    const int n = ppoll(fds, 2, until ? &ts : nullptr, nullptr);
    if (n > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count;
      [[maybe_unused]] ssize_t r = read(wakeFd_, &count, sizeof count);
    }
    const TimePoint now = Clock::now();
    if ((n > 0 && fds[1].revents) || (due && now >= *due)) {
      // Whatever serving signals finds this thread awake: no wake-up call.
      state_.store(Woken, std::memory_order_seq_cst);
      service_->Serve(n > 0 ? fds[1].revents : 0);
      served = true;
      break;
    }
    if (n < 0 && errno != EINTR) break;
    if (state_.load(std::memory_order_acquire) != Sleeping) break;
    if (deadline && now >= *deadline) break;
  }
  const bool woken = state_.exchange(Idle, std::memory_order_acq_rel) == Woken;
  return woken || served;
}

void TThreadParker::Wake() {
  if (state_.exchange(Woken, std::memory_order_seq_cst) != Sleeping) return;
  switch (sleepsOn_.load(std::memory_order_relaxed)) {
    case OnUiCalls: wakeUiThread(); break;
    case OnWakeFd: {
      const uint64_t one = 1;
      [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
      break;
    }
    default: futex(state_, FUTEX_WAKE_PRIVATE, 1, nullptr); break;
  }
}

bool TThreadParker::SetService(std::shared_ptr<TWaitService> service) {
  if (service && wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (service && wakeFd_ < 0) return false;
  service_ = std::move(service);
  return true;
}
