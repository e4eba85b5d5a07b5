#include "PtyBridge.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

TPtyBridge::TPair TPtyBridge::Open() {
  TPair p;
  char name[256] = {};
  if (openpty(&p.Master, &p.Slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  p.SlavePath = name;
  // Raw from the start: no echo of what arrives before a program opens it.
  termios t;
  tcgetattr(p.Slave, &t);
  cfmakeraw(&t);
  tcsetattr(p.Slave, TCSANOW, &t);
  fcntl(p.Master, F_SETFL, fcntl(p.Master, F_GETFL) | O_NONBLOCK);
  fcntl(p.Master, F_SETFD, FD_CLOEXEC);
  fcntl(p.Slave, F_SETFD, FD_CLOEXEC);
  return p;
}

TPtyBridge::TPtyBridge(uint32_t baud) : baud_(baud), a_(Open()), b_(Open()) {
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread(&TPtyBridge::Run, this);
}

TPtyBridge::~TPtyBridge() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(stopFd_, &one, sizeof one);
  thread_.join();
  for (int fd : {a_.Master, a_.Slave, b_.Master, b_.Slave, stopFd_}) close(fd);
}

bool TPtyBridge::Copy(int from, int to, std::atomic<uint64_t>& count, TClock::time_point& busyUntil) {
  char buf[4096];
  const ssize_t n = read(from, buf, sizeof buf);
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
  if (baud_) {
    const auto wire = std::chrono::nanoseconds(static_cast<int64_t>(n) * 10'000'000'000LL / baud_);
    busyUntil = std::max(busyUntil, TClock::now()) + wire;
    for (auto left = busyUntil - TClock::now(); left > TClock::duration::zero(); left = busyUntil - TClock::now()) {
      pollfd stop{stopFd_, POLLIN, 0};
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
      timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
      if (ppoll(&stop, 1, &ts, nullptr) > 0) return false;
    }
  }
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += w;
    } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else {
      pollfd p{to, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
  count += static_cast<uint64_t>(n);
  return true;
}

void TPtyBridge::Run() {
  TClock::time_point aFree{}, bFree{};
  for (;;) {
    pollfd fds[3] = {{a_.Master, POLLIN, 0}, {b_.Master, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[2].revents & POLLIN) return;
    if ((fds[0].revents & POLLIN) && !Copy(a_.Master, b_.Master, aToB_, aFree)) return;
    if ((fds[1].revents & POLLIN) && !Copy(b_.Master, a_.Master, bToA_, bFree)) return;
  }
}
