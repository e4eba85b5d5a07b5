#pragma once
// The password hold: while it runs, rights granted by a password stay granted.
// It stops itself when its interval has passed; with an interval of 0 it never
// runs.

#include "app/MsClock.h"

class THoldTimer {
public:
  static constexpr int64_t DefaultHoldTime = 20000;

  explicit THoldTimer(TMsClock clock = SteadyMilliseconds);

  void RestartHold();  // stop; start again when the interval is not 0
  void StopHold();
  bool HoldRunning() const;
  int64_t HoldTime() const { return interval_; }
  // Stops, sets the interval (negative counts as 0), and runs again only
  // when it was running and ms > 0.
  void SetHoldTime(int64_t ms);

private:
  TMsClock clock_;
  int64_t interval_ = DefaultHoldTime;
  mutable bool running_ = false;
  int64_t started_ = 0;
};
