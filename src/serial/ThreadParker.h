#pragma once
// The sleep of one thread inside a wait, and its wake-up by another.

#include <atomic>
#include <cstdint>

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
  // The calling thread's parker.
  static TThreadParker& Current();

  // Starts a round: wake-ups from now on end the next Park.
  void Arm() { state_.store(Idle, std::memory_order_seq_cst); }
  // Sleeps until woken since Arm or until timeoutMs has passed (INFINITE_WAIT:
  // no limit). On the UI thread queued calls also end the park, after they
  // have been served, and so does the UI wait hook once it has run. False on
  // a time-out with no wake-up.
  bool Park(uint32_t timeoutMs);
  // From any thread.
  void Wake();

private:
  TThreadParker() = default;
  friend struct TParkerPool;

  static constexpr uint32_t Idle = 0, Woken = 1, Sleeping = 2;
  std::atomic<uint32_t> state_{Idle};
  // Set by the owner before it sleeps: the UI thread sleeps in poll on the
  // call queue's descriptor, any other thread on the state word.
  std::atomic<bool> onUiThread_{false};
};
