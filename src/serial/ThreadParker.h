#pragma once
// The sleep of one thread inside a wait, and its wake-up by another.

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// A descriptor that a thread serves from inside its own waits (a serial line
// whose I/O it does itself): while the thread sleeps it sleeps in one poll on
// the descriptor and a wake-up descriptor of the thread's, so that what
// arrives on the line wakes the thread that wants it, with no other thread
// in between.
class TWaitService {
public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~TWaitService() = default;
  // What to poll for now (fd -1: nothing) and when Serve is due at the
  // latest whatever the descriptor does (none: only on the descriptor).
  virtual void Prepare(pollfd& fd, std::optional<TimePoint>& due) = 0;
  // Runs once the descriptor is ready (revents) or the time has come (0).
  virtual void Serve(short revents) = 0;
};

// One per thread. A wait arms it, looks at what it waits for, and parks;
// whoever changes what it waits for wakes it. A wake-up between the arming
// and the park ends the park at once, so none is lost; a wake-up that comes
// late (after the wait ended) only makes a later park return early, which
// every wait allows for by looking again.
//
// Parkers are never freed: a thread that ends gives its parker back for
// another thread, so a waker may still touch it after its owner has gone.
class TThreadParker {
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // The calling thread's parker.
  static TThreadParker& Current();

  // Starts a round: wake-ups from now on end the next Park.
  void Arm() { state_.store(Idle, std::memory_order_seq_cst); }
  // Sleeps until woken since Arm or until the deadline (none: no limit). On
  // the UI thread queued calls also end the park, after they have been
  // served, and so does the UI wait hook once it has run; on a thread with
  // a service, so does serving it. False on a time-out with no wake-up.
  bool Park(std::optional<TimePoint> deadline);
  // From any thread.
  void Wake();

  // The owner's waits serve `service` from now on (nullptr: no longer).
  // Owner thread only; not for the UI thread, whose waits serve its calls.
  // False when the thread cannot sleep on a descriptor (none could be made).
  bool SetService(std::shared_ptr<TWaitService> service);

private:
  TThreadParker() = default;
  friend struct TParkerPool;
  bool ParkServing(std::optional<TimePoint> deadline);

  static constexpr uint32_t Idle = 0, Woken = 1, Sleeping = 2;
  // How the owner sleeps, and so how it is woken.
  enum : uint8_t { OnFutex, OnUiCalls, OnWakeFd };
  std::atomic<uint32_t> state_{Idle};
  // Set by the owner before it sleeps: the UI thread sleeps in poll on the
  // call queue's descriptor, a thread with a service in poll on its own
  // descriptor, any other thread on the state word.
  std::atomic<uint8_t> sleepsOn_{OnFutex};
  int wakeFd_ = -1;  // made the first time a service is set; kept
  std::shared_ptr<TWaitService> service_;  // owner only
};
