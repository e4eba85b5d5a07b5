#include "serial/UiDispatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "serial/ThreadAccess.h"
#include "serial/ThreadParker.h"

namespace {

struct Call {
  const std::function<void()>* fn;
  std::exception_ptr error;
  std::atomic<bool> done{false};
  // The worker's, so that a finished call wakes its worker and no other.
  TThreadParker* parker;
};

struct Dispatcher {
  std::mutex mutex;
  std::vector<Call*> queue;
  // An empty buffer kept for the queue while serviceCalls runs what it took,
  // so that queuing a call allocates nothing.
  std::vector<Call*> spare;
  std::function<void()> wakeHook;
  std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
};

// Built during static initialisation, that is on the main thread, which is
// therefore the UI thread unless setUiThread says otherwise.
Dispatcher& dispatcher() {
  static Dispatcher d;
  return d;
}
const bool initialisedOnMainThread = (dispatcher(), true);

void signalFd(int fd) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

void drainFd(int fd) {
  uint64_t value;
  [[maybe_unused]] ssize_t n = read(fd, &value, sizeof value);
}

// The UI thread's alone.
struct WaitHook {
  std::function<void()> fn;
  bool running = false;
  uint32_t lastRun = 0;  // TimeGetTime
};
WaitHook& waitHook() {
  static WaitHook h;
  return h;
}

}  // namespace

void setUiWaitHook(std::function<void()> hook) { waitHook().fn = std::move(hook); }

int uiWaitHookDueInMs() {
  const WaitHook& h = waitHook();
  if (!h.fn || h.running) return -1;
  const int32_t left = static_cast<int32_t>(h.lastRun + UiWaitHookMs - TimeGetTime());
  return std::clamp(left, 0, UiWaitHookMs);
}

void runUiWaitHook() {
  WaitHook& h = waitHook();
  if (!h.fn || h.running) return;
  h.running = true;
  struct Reset {
    WaitHook& h;
    ~Reset() {
      h.running = false;
      h.lastRun = TimeGetTime();
    }
  } reset{h};
  h.fn();
}

bool insideUiWaitHook() { return waitHook().running; }

void setUiThread() { dispatcher().uiThread = std::this_thread::get_id(); }

bool isUiThread() { return dispatcher().uiThread.load() == std::this_thread::get_id(); }

int uiCallFd() { return dispatcher().fd; }

void wakeUiThread() { signalFd(dispatcher().fd); }

void setUiWakeHook(std::function<void()> hook) {
  Dispatcher& d = dispatcher();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.wakeHook = std::move(hook);
}

void runOnUiThread(const std::function<void()>& fn) {
  if (isUiThread()) {
    fn();
    return;
  }
  Dispatcher& d = dispatcher();
  Call call{&fn, nullptr, {false}, &TThreadParker::Current()};
  call.parker->Arm();
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    d.queue.push_back(&call);
    wake = d.wakeHook;
  }
  signalFd(d.fd);
  if (wake) wake();
  // Sequentially consistent with the store and the parker's exchange: the
  // re-arming here and the "done" there must not pass each other.
  while (!call.done.load(std::memory_order_seq_cst)) {
    call.parker->Park(std::nullopt);
    call.parker->Arm();
  }
  if (call.error) std::rethrow_exception(call.error);
}

int serviceCalls() {
  Dispatcher& d = dispatcher();
  // Drain the wake-up first: a call queued after the swap below signals
  // again, so none is ever left without a wake-up.
  drainFd(d.fd);
  std::vector<Call*> calls;
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    calls.swap(d.queue);
    d.queue.swap(d.spare);
  }
  for (Call* c : calls) {
    std::exception_ptr error;
    try {
      (*c->fn)();
    } catch (...) {
      error = std::current_exception();
    }
    // The call is the worker's and may be gone once done is seen: its parker
    // is taken first (parkers are never freed).
    TThreadParker* parker = c->parker;
    c->error = error;
    c->done.store(true, std::memory_order_seq_cst);
    parker->Wake();
  }
  const int ran = static_cast<int>(calls.size());
  calls.clear();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (calls.capacity() > d.spare.capacity()) d.spare.swap(calls);
  return ran;
}
