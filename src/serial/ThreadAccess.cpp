#include "serial/ThreadAccess.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "serial/ThreadParker.h"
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

// ---------------------------------------------------------------- events

TWin32Event::TWin32Event(std::string name, bool manualReset, bool initiallySignalled)
    : name_(std::move(name)), manual_(manualReset), signalled_(initiallySignalled) {}

// Holds the event's spin lock. It is held for a handful of instructions, or
// while the sleepers are woken: spin briefly, then let the holder run (it may
// have been preempted by the thread it woke).
class TWin32Event::TGuard {
public:
  explicit TGuard(const TWin32Event& e) : e_(e) {
    for (int round = 0; e_.locked_.exchange(true, std::memory_order_acquire);) {
      while (e_.locked_.load(std::memory_order_relaxed)) {
        if (++round >= 64) {
          std::this_thread::yield();
        } else {
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
        }
      }
    }
  }
  // The last touch of the event.
  ~TGuard() { e_.locked_.store(false, std::memory_order_release); }

private:
  const TWin32Event& e_;
};

void TWin32Event::SetState(bool signalled) {
  TGuard guard(*this);
  if (signalled_ == signalled) return;
  signalled_ = signalled;
  if (!signalled) return;
  // Every sleeper looks; of an auto-reset event one of them takes the signal.
  for (TWaiterLink* w = waiters_; w; w = w->next) w->parker->Wake();
}

bool TWin32Event::IsSet() const {
  TGuard guard(*this);
  return signalled_;
}

bool TWin32Event::TryConsume() {
  TGuard guard(*this);
  if (!signalled_) return false;
  if (!manual_) signalled_ = false;
  return true;
}

bool TWin32Event::ConsumeOrEnter(TWaiterLink& link) {
  TGuard guard(*this);
  if (signalled_) {
    if (!manual_) signalled_ = false;
    return true;
  }
  link.next = waiters_;
  waiters_ = &link;
  return false;
}

void TWin32Event::Leave(TWaiterLink& link) {
  TGuard guard(*this);
  for (TWaiterLink** w = &waiters_; *w; w = &(*w)->next) {
    if (*w == &link) {
      *w = link.next;
      return;
    }
  }
}

bool TWin32Event::WaitFor(uint32_t timeoutMs) { return WaitForAny({this}, timeoutMs) != -2; }

namespace {

// The first signalled event (taking an auto-reset one), or -1.
int firstSignalled(std::initializer_list<TWin32Event*> events) {
  int i = 0;
  for (TWin32Event* e : events) {
    if (e->TryConsume()) return i;
    ++i;
  }
  return -1;
}

}  // namespace

int WaitForAny(std::initializer_list<TWin32Event*> events, uint32_t timeoutMs) {
  if (timeoutMs == INFINITE_WAIT) return WaitForAnyUntil(events, std::nullopt);
  return WaitForAnyUntil(events, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
}

int WaitForAnyUntil(std::initializer_list<TWin32Event*> events,
                    std::optional<std::chrono::steady_clock::time_point> deadline) {
  // An event that is set already needs no sleep.
  if (const int i = firstSignalled(events); i >= 0) return i;
  const bool serveUi = isUiThread();
  if (deadline && std::chrono::steady_clock::now() >= *deadline) {
    if (serveUi) serviceCalls();
    return firstSignalled(events);
  }
  // Waits name a handful of events: no allocation for them.
  constexpr size_t StackLinks = 8;
  TWin32Event::TWaiterLink stackLinks[StackLinks];
  std::vector<TWin32Event::TWaiterLink> heapLinks;
  TWin32Event::TWaiterLink* links = stackLinks;
  if (events.size() > StackLinks) {
    heapLinks.resize(events.size());
    links = heapLinks.data();
  }
  TThreadParker& parker = TThreadParker::Current();
  int result = -1;
  size_t entered = 0;
  parker.Arm();
  for (TWin32Event* e : events) {
    links[entered].parker = &parker;
    if (e->ConsumeOrEnter(links[entered])) {
      result = static_cast<int>(entered);
      break;
    }
    ++entered;
  }
  while (result < 0) {
    if (deadline && std::chrono::steady_clock::now() >= *deadline) break;
    parker.Park(deadline);
    // Armed again before looking: a set from here on ends the next park.
    parker.Arm();
    result = firstSignalled(events);
  }
  size_t i = 0;
  for (TWin32Event* e : events) {
    if (i == entered) break;
    e->Leave(links[i++]);
  }
  return result;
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
