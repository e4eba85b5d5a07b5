#include "serial/ThreadParker.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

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
  ~TParkerHolder() { pool().Give(parker); }
};

uint64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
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

bool TThreadParker::Park(uint32_t timeoutMs) {
  const bool ui = isUiThread();
  onUiThread_.store(ui, std::memory_order_relaxed);
  uint32_t expected = Idle;
  if (!state_.compare_exchange_strong(expected, Sleeping, std::memory_order_seq_cst)) {
    state_.store(Idle, std::memory_order_relaxed);
    return true;  // woken before it could sleep
  }
  const uint64_t deadline = timeoutMs == INFINITE_WAIT ? 0 : nowMs() + timeoutMs;
  bool callsQueued = false;
  // The UI thread wakes when its wait hook is due and runs it.
  const bool hook = ui && uiWaitHookDueInMs() >= 0;
  bool hookDue = false;
  for (;;) {
    int waitMs = -1;
    if (timeoutMs != INFINITE_WAIT) {
      const uint64_t now = nowMs();
      if (now >= deadline) break;
      waitMs = static_cast<int>(std::min<uint64_t>(deadline - now, 1u << 30));
    }
    if (ui) {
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
      timespec ts{waitMs / 1000, (waitMs % 1000) * 1000000L};
      futex(state_, FUTEX_WAIT_PRIVATE, Sleeping, waitMs < 0 ? nullptr : &ts);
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

void TThreadParker::Wake() {
  if (state_.exchange(Woken, std::memory_order_seq_cst) != Sleeping) return;
  if (onUiThread_.load(std::memory_order_relaxed))
    wakeUiThread();
  else
    futex(state_, FUTEX_WAKE_PRIVATE, 1, nullptr);
}
