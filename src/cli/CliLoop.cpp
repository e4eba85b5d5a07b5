#include "cli/CliLoop.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // A closed terminal or a dropped remote login ends a long recording as
  // cleanly as SIGTERM.
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

TCliLoop::TCliLoop() {
  setUiThread();
  const sigset_t set = StopSignals();
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block the stop signals");
  signalFd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signalFd_ < 0) throw std::runtime_error("cannot receive the stop signals (signalfd failed)");
  // A reader that goes away (poll | head) ends the output, not the program:
  // the line is still closed and the recording finished.
  std::signal(SIGPIPE, SIG_IGN);
}

TCliLoop::~TCliLoop() {
  if (signalFd_ >= 0) close(signalFd_);
}

TCliLoop::TEnd TCliLoop::RunUntil(const std::function<bool()>& done, uint32_t timeoutMs) {
  const uint32_t start = TimeGetTime();
  for (;;) {
    if (stopSignal_) return TEnd::Stopped;
    serviceCalls();
    if (done()) return TEnd::Done;
    uint32_t waitMs = CheckMs;
    if (timeoutMs != INFINITE_WAIT) {
      const uint32_t spent = TimeGetTime() - start;
      if (spent >= timeoutMs) return TEnd::TimedOut;
      waitMs = std::min(waitMs, timeoutMs - spent);
    }
    pollfd fds[2] = {{signalFd_, POLLIN, 0}, {uiCallFd(), POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(waitMs)) < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info;
      if (read(signalFd_, &info, sizeof info) == sizeof info) {
        stopSignal_ = static_cast<int>(info.ssi_signo);
        // A second Ctrl-C while the line is being closed ends the program
        // at once (default action), for a close that hangs on a driver.
        const sigset_t set = StopSignals();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
      }
    }
  }
}
