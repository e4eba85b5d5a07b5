#include "serial/ThreadAccess.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "serial/UiDispatcher.h"

namespace {

std::atomic<uint32_t> nextThreadId{1};
thread_local uint32_t currentThreadId = 0;

uint64_t monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

std::mutex displayMutex;
std::function<void(const std::string&)>& exceptionDisplay() {
  static std::function<void(const std::string&)> display;
  return display;
}

std::string describe(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "Unknown exception in a worker thread";
  }
}

}  // namespace

const char* WaitResultText(TWaitResult r) {
  switch (r) {
    case TWaitResult::Signaled: return "OK";
    case TWaitResult::Timeout: return "Timeout";
    case TWaitResult::Abandoned: return "Abandoned";
    case TWaitResult::Error: break;
  }
  return "Error";
}

uint32_t GetCurrentThreadId() {
  if (currentThreadId == 0) currentThreadId = nextThreadId++;
  return currentThreadId;
}

uint32_t TimeGetTime() { return static_cast<uint32_t>(monotonicMs()); }

void SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

static std::string win32EventErrorText(int code) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Win32 event error: %d", code);
  return buf;
}

EWin32EventError::EWin32EventError(int code) : std::runtime_error(win32EventErrorText(code)), ErrorCode(code) {}

// ---------------------------------------------------------------- events

TWin32Event::TWin32Event(std::string name, bool manualReset, bool initiallySignalled)
    : name_(std::move(name)), manual_(manualReset) {
  fd_ = eventfd(initiallySignalled ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd_ < 0) throw EWin32EventError(errno);
}

TWin32Event::~TWin32Event() {
  if (fd_ >= 0) close(fd_);
}

void TWin32Event::SetState(bool signalled) {
  uint64_t value = 1;
  // Nothing of this object is touched after the release: a waiter may free
  // the event as soon as it sees the signal.
  const int fd = fd_;
  if (signalled) {
    sets_.fetch_add(1, std::memory_order_release);
    [[maybe_unused]] ssize_t n = write(fd, &value, sizeof value);
  } else {
    [[maybe_unused]] ssize_t n = read(fd, &value, sizeof value);
  }
}

bool TWin32Event::IsSet() const {
  pollfd p{fd_, POLLIN, 0};
  const bool set = poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
  if (set) sets_.load(std::memory_order_acquire);
  return set;
}

bool TWin32Event::TryConsume() {
  if (manual_) return IsSet();
  uint64_t value;
  const bool taken = read(fd_, &value, sizeof value) == sizeof value;
  if (taken) sets_.load(std::memory_order_acquire);
  return taken;
}

bool TWin32Event::WaitFor(uint32_t timeoutMs) { return WaitForAny({this}, timeoutMs) != -2; }

int WaitForAny(const std::vector<TWin32Event*>& events, uint32_t timeoutMs) {
  const bool serveUi = isUiThread();
  std::vector<pollfd> fds;
  fds.reserve(events.size() + 1);
  for (TWin32Event* e : events) fds.push_back({e->Fd(), POLLIN, 0});
  if (serveUi) fds.push_back({uiCallFd(), POLLIN, 0});
  const uint64_t deadline = monotonicMs() + timeoutMs;
  for (;;) {
    int waitMs = -1;
    if (timeoutMs != INFINITE_WAIT) {
      const uint64_t now = monotonicMs();
      waitMs = now >= deadline ? 0 : static_cast<int>(std::min<uint64_t>(deadline - now, 1u << 30));
    }
    const int n = poll(fds.data(), fds.size(), waitMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -2;
    }
    for (size_t i = 0; i < events.size(); ++i) {
      if (fds[i].revents & (POLLERR | POLLNVAL)) return -2;
      // An auto-reset event taken by another waiter first is simply missed.
      if ((fds[i].revents & POLLIN) && events[i]->TryConsume()) return static_cast<int>(i);
    }
    if (serveUi && (fds.back().revents & POLLIN)) serviceCalls();
    if (n == 0) return -1;
  }
}

// ---------------------------------------------------------------- gatekeeper

TGatekeeper::TGatekeeper(const std::string& namePrefix)
    : namePrefix_(namePrefix), freeEvent_(namePrefix + "Free", true, true) {}

void TGatekeeper::Access(bool acquire) {
  if (acquire) {
    padlock_.lock();
    if (busy_) {
      TWin32Event handed(namePrefix_ + "Write", false, false);
      waiters_.push_back(&handed);
      padlock_.unlock();
      // The releasing thread keeps the gate busy and hands it to us.
      WaitForAny({&handed}, INFINITE_WAIT);
      // It signals under the lock: once we hold it, it is done with `handed`.
      std::lock_guard<TPadlock> done(padlock_);
      return;
    }
    busy_ = true;
    freeEvent_.Reset();
    padlock_.unlock();
  } else {
    std::lock_guard<TPadlock> lock(padlock_);
    if (waiters_.empty()) {
      busy_ = false;
      freeEvent_.Set();
    } else {
      waiters_.front()->Set();
      waiters_.pop_front();
    }
  }
}

int TGatekeeper::WaitingCount() const {
  std::lock_guard<TPadlock> lock(padlock_);
  return static_cast<int>(waiters_.size());
}

// ---------------------------------------------------------------- threads

void SetExceptionDisplay(std::function<void(const std::string&)> display) {
  std::lock_guard<std::mutex> lock(displayMutex);
  exceptionDisplay() = std::move(display);
}

void ShowException(const std::string& message) {
  std::function<void(const std::string&)> display;
  {
    std::lock_guard<std::mutex> lock(displayMutex);
    display = exceptionDisplay();
  }
  if (display)
    display(message);
  else
    std::cerr << message << std::endl;
}

TNexThread::TNexThread() : threadId_(nextThreadId++) {}

TNexThread::~TNexThread() {
  if (OnDestroy) {
    try {
      runOnUiThread([this] { OnDestroy(this); });
    } catch (...) {
    }
  }
}

void TNexThread::Start() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (started_) return;
  started_ = true;
  std::thread(&TNexThread::Run, this, shared_from_this()).detach();
}

void TNexThread::Run(std::shared_ptr<TNexThread> self) {
  currentThreadId = threadId_;
  if (!terminated_) {
    try {
      Execute();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  try {
    DoTerminate();
  } catch (...) {
    HandleException(std::current_exception());
  }
  finishedEvent_.Set();
  // The last reference may be this one: the object is freed here, on its
  // own thread, after it has stopped running code of its own.
  self.reset();
}

void TNexThread::HandleException(std::exception_ptr e) {
  PendingException = e;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    PendingException = nullptr;
    return;
  } catch (...) {
  }
  const std::string text = describe(e);
  try {
    RunOnUiThread(this, [&] { ShowException(text); });
  } catch (...) {
  }
  PendingException = nullptr;
}

void TNexThread::Kill() {
  try {
    terminated_ = true;
    KillEvent.Set();
    // A thread never started is started so that it can end.
    if (!started_) {
      try {
        Start();
      } catch (...) {
      }
    }
    SleepMs(10);
    if (WaitForExit && GetCurrentThreadId() != threadId_) WaitForAny({&finishedEvent_}, KillWaitMs);
  } catch (...) {
  }
}

TWaitResult TNexThread::WaitFor(TWin32Event& handle, uint32_t timeoutMs) {
  TWaitResult r;
  switch (WaitForAny({&handle, &KillEvent}, timeoutMs)) {
    case 0: r = TWaitResult::Signaled; break;
    case 1: r = TWaitResult::Abandoned; break;
    case -1: r = TWaitResult::Timeout; break;
    default: r = TWaitResult::Error; break;
  }
  WaitResult = r;
  return r;
}

void TNexThread::RunOnUiThread(TNexThread* thread, const std::function<void()>& fn) {
  if (thread) runOnUiThread(fn);
}

// ---------------------------------------------------------------- thread list

TNexThreadList::TNexThreadList(TThreadListOwner* owner, TPadlock* criticalSection)
    : CriticalSection(criticalSection), Owner(owner) {}

TNexThreadList::~TNexThreadList() { Clear(); }

void TNexThreadList::AddItem(const std::string& name, std::shared_ptr<TNexThread> thread) {
  ListEmpty.Reset();
  std::lock_guard<TPadlock> lock(*CriticalSection);
  const uint32_t id = thread ? thread->ThreadID() : 0;
  items_.push_back({name, thread, id});
}

void TNexThreadList::DeleteID(uint32_t threadId) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.id == threadId; });
  if (it != items_.end()) items_.erase(it);
  if (items_.empty()) ListEmpty.Set();
}

std::shared_ptr<TNexThread> TNexThreadList::FindIDEntry(uint32_t threadId) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  for (const Entry& e : items_)
    if (e.id == threadId) return e.thread.lock();
  return nullptr;
}

std::string TNexThreadList::FindIDname(uint32_t threadId) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  for (const Entry& e : items_)
    if (e.id == threadId) return e.name;
  return "Unknown  ";
}

void TNexThreadList::Delete(int index) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  if (Owner && Owner->LogLevel() > 7) Owner->WriteLog("ThreadList.Delete: " + items_[index].name);
  items_.erase(items_.begin() + index);
  if (items_.empty()) ListEmpty.Set();
}

void TNexThreadList::Clear() {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  items_.clear();
  ListEmpty.Set();
}

int TNexThreadList::Count() {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  return static_cast<int>(items_.size());
}

std::string TNexThreadList::Name(int index) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].name : std::string();
}

std::shared_ptr<TNexThread> TNexThreadList::Thread(int index) {
  std::lock_guard<TPadlock> lock(*CriticalSection);
  return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index].thread.lock() : nullptr;
}
