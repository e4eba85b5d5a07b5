#pragma once
// Worker threads, events, locks and the thread registry of a bus master.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

enum class TWaitResult : uint8_t { Signaled = 0, Timeout = 1, Abandoned = 2, Error = 3 };

// "OK", "Timeout", "Abandoned", "Error".
const char* WaitResultText(TWaitResult r);

// Id of the calling thread: a TNexThread's ThreadID inside its Execute, a
// process-unique number for any other thread. Ids are never reused.
uint32_t GetCurrentThreadId();

// Monotonic millisecond clock for all bus timing.
uint32_t TimeGetTime();

void SleepMs(uint32_t ms);

// The silent exception: a worker that catches it reports nothing.
class EAbort : public std::runtime_error {
public:
  EAbort() : std::runtime_error("Operation aborted") {}
};

// Re-entrant lock (a critical section).
class TPadlock {
public:
  void Lock(bool enter) { enter ? m_.lock() : m_.unlock(); }
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool try_lock() { return m_.try_lock(); }

private:
  std::recursive_mutex m_;
};

class TThreadParker;

// A manual- or auto-reset event that a thread can wait on together with
// others (WaitForAny), with a time-out. Setting, resetting and reading it
// cost no system call; only waking a thread that sleeps on it does. The state
// and the list of sleeping waiters are kept under a small spin lock, held for
// a few instructions (and the wake-up of a sleeper): a waiter that has seen
// the signal may free the event at once, since the setter's release of that
// lock is its last touch of the object.
class TWin32Event {
public:
  TWin32Event(std::string name, bool manualReset, bool initiallySignalled);
  ~TWin32Event() = default;
  TWin32Event(const TWin32Event&) = delete;
  TWin32Event& operator=(const TWin32Event&) = delete;

  void SetState(bool signalled);
  void Set() { SetState(true); }
  void Reset() { SetState(false); }
  // Waits for the event; false only when the wait itself failed (a time-out
  // also returns true).
  bool WaitFor(uint32_t timeoutMs);
  // True when signalled; does not consume an auto-reset event.
  bool IsSet() const;

  const std::string& Name() const { return name_; }
  bool ManualReset() const { return manual_; }
  // Takes the signal of an auto-reset event; true for a signalled manual one.
  bool TryConsume();

  // A sleeping waiter's entry, kept on the waiter's stack.
  struct TWaiterLink {
    TThreadParker* parker = nullptr;
    TWaiterLink* next = nullptr;
  };
  // Takes the signal as TryConsume does, or else enters the waiter, who is
  // then woken by the next Set; true when the signal was taken.
  bool ConsumeOrEnter(TWaiterLink& link);
  void Leave(TWaiterLink& link);

private:
  class TGuard;
  std::string name_;
  bool manual_;
  mutable std::atomic<bool> locked_{false};
  bool signalled_;
  TWaiterLink* waiters_ = nullptr;
};

// Waits until one of the events is signalled, the time-out passes or the wait
// fails. Earlier events win when several are signalled. Returns the index of
// the event, -1 on time-out, -2 on error. On the UI thread the wait keeps
// serving calls queued by workers.
int WaitForAny(std::initializer_list<TWin32Event*> events, uint32_t timeoutMs);
// The same with a deadline finer than a millisecond (none: no limit).
int WaitForAnyUntil(std::initializer_list<TWin32Event*> events,
                    std::optional<std::chrono::steady_clock::time_point> deadline);

// Hand-over gate: one holder at a time, a release hands the gate straight to
// the longest waiting thread (a releaser that comes back at once queues
// behind the others). FreeEvent is signalled exactly while nobody holds the
// gate.
class TGatekeeper {
public:
  explicit TGatekeeper(const std::string& namePrefix);
  void Access(bool acquire);
  TWin32Event& FreeEvent() { return freeEvent_; }
  int WaitingCount() const;

private:
  mutable TPadlock padlock_;
  bool busy_ = false;
  std::deque<TWin32Event*> waiters_;  // each waiter's own wake-up, oldest first
  std::string namePrefix_;
  TWin32Event freeEvent_;
};

class TNexThread;

// How a worker reports an exception to the operator (runs on the UI thread).
// The default writes the text to stderr; the GUI shows a message box.
void SetExceptionDisplay(std::function<void(const std::string& message)> display);
void ShowException(const std::string& message);

// Base of every worker. Create with Spawn<T>(...): the object is shared
// between its owner and its own running thread, so it is never freed while
// the thread still runs code of it, even when Kill gives up waiting.
class TNexThread : public std::enable_shared_from_this<TNexThread> {
public:
  virtual ~TNexThread();
  TNexThread(const TNexThread&) = delete;
  TNexThread& operator=(const TNexThread&) = delete;

  template <class T, class... A>
  static std::shared_ptr<T> Spawn(bool createSuspended, A&&... args) {
    auto t = std::make_shared<T>(std::forward<A>(args)...);
    if (!createSuspended) t->Start();
    return t;
  }

  // Starts (resumes) a thread created suspended. Does nothing once started.
  void Start();

  virtual void HandleException(std::exception_ptr e);
  // Sets the kill event and, when WaitForExit, waits up to 10 s for the end;
  // on the UI thread the wait keeps serving queued calls. Never throws.
  virtual void Kill();
  // Waits for the handle or the kill event: Signaled, Abandoned, Timeout, Error.
  virtual TWaitResult WaitFor(TWin32Event& handle, uint32_t timeoutMs);

  // Runs fn on the UI thread on behalf of thread; nothing when thread is null.
  static void RunOnUiThread(TNexThread* thread, const std::function<void()>& fn);

  bool Terminated() const { return terminated_.load(); }
  bool Started() const { return started_.load(); }
  bool Finished() const { return finishedEvent_.IsSet(); }
  uint32_t ThreadID() const { return threadId_; }
  // Signalled when Execute has returned.
  TWin32Event& FinishedEvent() { return finishedEvent_; }

  TPadlock Lock;
  TWin32Event KillEvent{"", true, false};
  std::atomic<TWaitResult> WaitResult{TWaitResult::Signaled};
  bool WaitForExit = true;
  std::exception_ptr PendingException;
  std::function<void(TNexThread*)> OnDestroy;

  static constexpr uint32_t KillWaitMs = 10000;

protected:
  TNexThread();
  virtual void Execute() = 0;
  // Runs on the worker after Execute returned (or threw), before the
  // finished event is set.
  virtual void DoTerminate() {}
  void Terminate() { terminated_ = true; }

private:
  void Run(std::shared_ptr<TNexThread> self);

  std::atomic<bool> terminated_{false};
  std::atomic<bool> started_{false};
  const uint32_t threadId_;
  TWin32Event finishedEvent_{"", true, false};
  std::mutex startMutex_;
};

// What the thread registry needs of its owner (the bus master).
class TThreadListOwner {
public:
  virtual ~TThreadListOwner() = default;
  virtual int LogLevel() const = 0;
  virtual void WriteLog(const std::string& line) = 0;
};

// Registry of the threads a bus master owns, by name and thread id. It has
// no lock of its own: it uses the owner's (CriticalSection). It does not keep
// the threads alive: a worker removes itself (DeleteID) when it ends.
class TNexThreadList {
public:
  TNexThreadList(TThreadListOwner* owner, TPadlock* criticalSection);
  ~TNexThreadList();

  void AddItem(const std::string& name, std::shared_ptr<TNexThread> thread);
  void DeleteID(uint32_t threadId);
  std::shared_ptr<TNexThread> FindIDEntry(uint32_t threadId);
  std::string FindIDname(uint32_t threadId);
  void Delete(int index);
  // Forgets every entry (the threads themselves are stopped by their owner).
  void Clear();
  int Count();
  std::string Name(int index);
  std::shared_ptr<TNexThread> Thread(int index);

  TPadlock* CriticalSection;
  TThreadListOwner* Owner;
  TWin32Event ListEmpty{"", true, true};

private:
  struct Entry {
    std::string name;
    std::weak_ptr<TNexThread> thread;
    uint32_t id;
  };
  std::vector<Entry> items_;
};
