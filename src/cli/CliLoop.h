#pragma once
// The main loop of vindrel-cli. The main thread is the UI thread: it serves
// the calls that the line's workers queue for it, and it is the only thread
// that sees the stop signals SIGINT, SIGTERM and SIGHUP, which reach it
// through a signalfd in the same wait. SIGPIPE is ignored: a closed output
// shows as a failed write.

#include <cstdint>
#include <functional>
#include <vector>

class TCliLoop {
public:
  // Blocks the stop signals: construct it before any thread is started, so
  // that every thread inherits the blocked mask and the signals wait for the
  // loop. Makes the calling thread the UI thread.
  TCliLoop();
  ~TCliLoop();
  TCliLoop(const TCliLoop&) = delete;
  TCliLoop& operator=(const TCliLoop&) = delete;

  enum class TEnd { Done, Stopped, TimedOut };

  // Serves queued calls until done() holds (checked after every wake-up and
  // at least every CheckMs), a stop signal arrives or timeoutMs pass
  // (INFINITE_WAIT: no limit). Once a stop signal was seen, returns Stopped
  // at once.
  TEnd RunUntil(const std::function<bool()>& done, uint32_t timeoutMs);

  bool StopRequested() const { return stopSignal_ != 0; }
  int StopSignal() const { return stopSignal_; }

  // How often RunUntil looks at done() without a wake-up (a worker that
  // ends tells nobody).
  static constexpr uint32_t CheckMs = 200;

private:
  int signalFd_ = -1;
  int stopSignal_ = 0;
};
