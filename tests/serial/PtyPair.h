#pragma once
// A kernel pseudo-terminal pair for serial tests: the port opens the slave
// through a port number, the test plays the other end on the master.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>

#include "serial/ThreadAccess.h"

class TPtyPair {
public:
  TPtyPair() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // The port opens the slave itself.
    close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~TPtyPair() { CloseMaster(); }
  TPtyPair(const TPtyPair&) = delete;
  TPtyPair& operator=(const TPtyPair&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }

  void WriteMaster(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{master_, POLLOUT, 0};
        poll(&p, 1, 1000);
      } else if (!(n < 0 && errno == EINTR)) {
        throw std::runtime_error("write to the pty master failed");
      }
    }
  }

  // What arrives on the master until count bytes are there or nothing more
  // comes for quietMs.
  std::string ReadMaster(size_t count, int quietMs = 5000) {
    std::string got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) break;
      char buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0)
        got.append(buf, static_cast<size_t>(n));
      else if (!(n < 0 && (errno == EAGAIN || errno == EINTR)))
        break;
    }
    return got;
  }

  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

private:
  int master_ = -1;
  std::string slavePath_;
};

// Runs the UI loop on this (the UI) thread until done() or the guard expires.
inline bool ServeUntil(const std::function<bool()>& done, uint32_t guardMs = 10000) {
  TWin32Event never("", true, false);
  const uint32_t start = TimeGetTime();
  while (!done()) {
    if (TimeGetTime() - start > guardMs) return false;
    WaitForAny({&never}, 5);  // serves queued calls while waiting
  }
  return true;
}
