#include "app/HoldTimer.h"

THoldTimer::THoldTimer(TMsClock clock) : clock_(std::move(clock)) {}

void THoldTimer::RestartHold() {
  running_ = interval_ > 0;
  started_ = clock_();
}

void THoldTimer::StopHold() { running_ = false; }

bool THoldTimer::HoldRunning() const {
  if (running_ && clock_() - started_ >= interval_) running_ = false;
  return running_;
}

void THoldTimer::SetHoldTime(int64_t ms) {
  bool wasRunning = HoldRunning();
  running_ = false;
  interval_ = ms > 0 ? ms : 0;
  if (wasRunning && interval_ > 0) RestartHold();
}
