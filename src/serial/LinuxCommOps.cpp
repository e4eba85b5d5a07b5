// The serial operations on Linux.
//
// Each open port has one I/O thread that owns the receiving side: it moves
// received bytes from the device into an input queue of our own (so that the
// event character can be seen and the queue counted), completes pending
// reads, writes and line-event waits, and turns what Linux offers into line
// events: bytes received, the event character, output drained (TIOCOUTQ, then
// the transmitter-empty bit where the driver reports it), modem-line changes
// (TIOCMGET) and error counters (TIOCGICOUNT). It sleeps in one poll on the
// device and a wake-up descriptor with the nearest time-out as its limit.
//
// A pseudo-terminal has no modem lines and no error counters: those parts
// switch themselves off at the first ENOTTY. A hang-up (POLLHUP/POLLERR, a
// read of 0 bytes, EIO, ENODEV) loses the line once: every pending request
// completes with the errno, later operations fail with it, the device is no
// longer polled.

#include "serial/LinuxCommOps.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "serial/CommOps.h"
#include "serial/LinuxTermios.h"
#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"
#include "serial/ThreadParker.h"

namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

Clock::duration fromMs(double ms) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// Modem lines have no change notification that a thread can leave at will
// (TIOCMIWAIT blocks until a line moves), so they are sampled while someone
// watches them.
constexpr auto ModemPollPeriod = std::chrono::milliseconds(5);
// Longest time between two looks at an output queue that does not drain
// (held by flow control).
constexpr double MaxDrainCheckMs = 50;
// Closing waits at most this long for queued output to leave.
constexpr double MaxCloseDrainMs = 1000;
constexpr uint32_t ModemEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
constexpr uint32_t DtrControlMask = 0x0030;
constexpr uint32_t RtsControlMask = 0x3000;

thread_local uint32_t lastError = 0;

constexpr uint32_t bitIf(bool condition, uint32_t bit) { return condition ? bit : 0; }

bool fail(int err) {
  lastError = static_cast<uint32_t>(err);
  return false;
}
bool succeed() {
  lastError = ERROR_SUCCESS_CODE;
  return true;
}

// The driver has no such function: the feature is simply absent.
bool unsupported(int err) { return err == ENOTTY || err == EINVAL || err == EOPNOTSUPP; }
// The device has gone (unplugged, hung up).
bool lineGone(int err) { return err == EIO || err == ENODEV || err == ENXIO; }

int ioctlErr(int fd, unsigned long request, void* arg) {
  for (;;) {
    if (ioctl(fd, request, arg) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// Milliseconds one character takes on the line.
double charTimeMs(const TDCB& dcb) {
  const double stopBits = dcb.StopBits == 0 ? 1 : dcb.StopBits == 1 ? 1.5 : 2;
  return (dcb.ByteSize + stopBits + (dcb.Parity ? 1 : 0) + 1) * 1000.0 / dcb.BaudRate;
}

// Unix 98 pty slaves have majors 136..143, the old BSD ones 3.
bool pseudoTerminal(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  const unsigned m = major(st.st_rdev);
  return (m >= 136 && m <= 143) || m == 3;
}

// open, lock, refuse a device someone else holds exclusively. -1 with err set
// on failure.
int openDevice(const std::string& path, int& err) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  err = 0;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = (errno == EWOULDBLOCK) ? EBUSY : errno;
  } else if (isatty(fd)) {
    // TIOCEXCL does not stop a privileged process: look for it as well.
    int exclusive = 0;
    if (ioctlErr(fd, TIOCGEXCL, &exclusive) == 0 && exclusive) err = EBUSY;
  }
  if (err) {
    close(fd);
    return -1;
  }
  return fd;
}

struct TReadRequest {
  uint8_t* buffer;
  uint32_t count;
  uint32_t got;
  TOverlapped* ov;
  bool anyByte;  // complete as soon as one byte is there
  std::optional<TimePoint> totalDeadline;
  uint32_t intervalMs;  // 0: no interval time-out
  TimePoint lastByte;
};

struct TWriteRequest {
  std::vector<uint8_t> data;
  size_t done;
  TOverlapped* ov;
  uint32_t timeoutMs;  // 0: none
  std::optional<TimePoint> deadline;  // set when the request reaches the front
};

struct TWaitRequest {
  uint32_t* events;
  TOverlapped* ov;
};

class TLinuxLine : public TWaitService {
public:
  TLinuxLine(int fd, bool tty) : fd_(fd), tty_(tty), pseudo_(tty && pseudoTerminal(fd)) {}
  ~TLinuxLine() {
    // Only a port still open at program end gets here with a running thread.
    if (io_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
      }
      wakeIoThread();
      io_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    if (fd_ >= 0) close(fd_);
  }

  // Takes the line's state and starts the I/O thread; errno on failure.
  int Start();
  void Close();
  bool Tty() const { return tty_; }

  bool Read(void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov);
  bool Write(const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov);
  bool WaitEvent(uint32_t* events, TOverlapped* ov);
  bool Result(TOverlapped* ov, uint32_t* transferred, bool wait);
  bool TransmitChar(char c);
  bool Setup(uint32_t inQueue, uint32_t outQueue);
  bool Escape(uint32_t function);
  bool Purge(uint32_t flags);
  bool ClearError(uint32_t* errors, TComStat* stat);
  bool GetMask(uint32_t* mask);
  bool SetMask(uint32_t mask);
  bool ModemStatus(uint32_t* status);
  bool GetState(TDCB* dcb);
  bool SetState(const TDCB* dcb);
  bool GetTimeouts(TCommTimeouts* t);
  bool SetTimeouts(const TCommTimeouts* t);
  bool Properties(TCommProp* prop);
  // The calling thread serves the line in its waits from now on, or no
  // longer; meanwhile the I/O thread leaves the device alone.
  bool ServeInWaits(bool on);

  void Prepare(pollfd& fd, std::optional<TimePoint>& due) override;
  void Serve(short revents) override;

private:
  bool usable();
  void wake();
  void run();
  void prepare(pollfd& fd, std::optional<TimePoint>& due);
  void serve(short revents);
  void wakeIoThread();
  void serviceLine(short revents, TimePoint now);
  void serviceTimers(TimePoint now);
  std::optional<TimePoint> nextDeadline() const;
  void readFromLine(TimePoint now);
  void receive(const uint8_t* bytes, size_t n, TimePoint now);
  void feedRead(TimePoint now);
  void finishRead(uint32_t status);
  void pumpWrites(TimePoint now);
  void startFront(TimePoint now);
  void armDrain(TimePoint now, size_t bytes);
  void checkDrain(TimePoint now);
  void pollModem();
  void refreshErrors();
  void throttle();
  void raise(uint32_t events);
  void lose(int err);
  // Ends a pending line-event wait with no events.
  void endWait(uint32_t status);
  void abortRead();
  void abortWrites();
  bool setModemLine(int bit, bool on);
  bool outputHeld() const;
  bool modemWatched() const;
  int outputQueued();
  static void complete(TOverlapped* ov, uint32_t status, uint32_t transferred);

  int fd_;
  const bool tty_;
  const bool pseudo_;
  int wakeFd_ = -1;
  std::thread io_;

  std::mutex mutex_;  // guards everything below
  bool quit_ = false;
  // The thread that serves the line in its waits (none: the I/O thread).
  TThreadParker* server_ = nullptr;
  bool closed_ = false;
  int lostErr_ = 0;
  TDCB dcb_;
  TCommTimeouts timeouts_;
  double charMs_ = 10000.0 / 9600;
  size_t inCap_ = 4096;
  uint32_t outQueueSize_ = 0;
  std::deque<uint8_t> input_;
  std::optional<TReadRequest> read_;
  std::deque<TWriteRequest> writes_;
  std::optional<TWaitRequest> wait_;
  uint32_t mask_ = 0;
  uint32_t history_ = 0;
  uint32_t errors_ = 0;
  bool modemOk_ = true;
  bool icountOk_ = true;
  bool lsrOk_ = true;
  bool outqOk_ = true;
  uint32_t modemStatus_ = 0;
  TimePoint nextModemPoll_;
  serial_icounter_struct icount_{};
  bool drainPending_ = false;
  TimePoint drainCheckAt_;
  TWin32Event drained_{"", true, true};
  bool xoffHold_ = false;
  bool dtrThrottled_ = false;
};

// ---------------------------------------------------------------- lifetime

int TLinuxLine::Start() {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return errno;
  std::lock_guard<std::mutex> lock(mutex_);
  TLineTermios t;
  if (const int err = ReadLineTermios(fd_, t)) return err;
  dcb_.BaudRate = t.BaudRate;
  dcb_.ByteSize = t.ByteSize;
  dcb_.Parity = t.Parity;
  dcb_.StopBits = t.TwoStopBits ? 2 : 0;
  dcb_.Flags = DCB_BINARY | bitIf(t.RtsCts, DCB_OUTX_CTS | DCB_RTS_HANDSHAKE) | bitIf(t.XonXoffOut, DCB_OUTX) |
               bitIf(t.XonXoffIn, DCB_INX) | bitIf(t.ParityCheck, DCB_PARITY);
  dcb_.XonChar = t.XonChar;
  dcb_.XoffChar = t.XoffChar;
  charMs_ = charTimeMs(dcb_);
  // The counters run since the driver started: only what changes from now
  // on is an error of ours.
  if (const int err = ioctlErr(fd_, TIOCGICOUNT, &icount_)) {
    if (lineGone(err)) return err;
    icountOk_ = false;
  }
  pollModem();
  if (lostErr_) return lostErr_;
  try {
    io_ = std::thread(&TLinuxLine::run, this);
  } catch (const std::system_error& e) {
    return e.code().value() ? e.code().value() : EAGAIN;
  }
  return 0;
}

void TLinuxLine::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  closed_ = true;
  // What is left to do (the drain below) is the I/O thread's.
  if (server_) {
    server_->Wake();
    server_ = nullptr;
    wakeIoThread();
  }
  abortRead();
  abortWrites();
  endWait(ERROR_OPERATION_ABORTED_CODE);
  // Give queued output the time it needs to leave, within a bound; what is
  // left then is dropped so that close() cannot hang on a held line.
  double drainMs = 0;
  if (tty_ && !lostErr_ && drainPending_) drainMs = std::min(MaxCloseDrainMs, outputQueued() * charMs_ + 100);
  lock.unlock();
  if (drainMs > 0) WaitForAny({&drained_}, static_cast<uint32_t>(drainMs));
  lock.lock();
  if (tty_ && !lostErr_) tcflush(fd_, TCIOFLUSH);
  quit_ = true;
  lock.unlock();
  if (io_.joinable()) {
    wakeIoThread();
    io_.join();
  }
  if (tty_) ioctlErr(fd_, TIOCNXCL, nullptr);
  close(fd_);
  fd_ = -1;
}

bool TLinuxLine::usable() {
  if (closed_) return fail(EBADF);
  if (!tty_) return fail(ENOTTY);
  if (lostErr_) return fail(lostErr_);
  return true;
}

void TLinuxLine::wakeIoThread() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

// Whoever serves the line looks at it again (under mutex_).
void TLinuxLine::wake() {
  if (server_)
    server_->Wake();
  else
    wakeIoThread();
}

void TLinuxLine::complete(TOverlapped* ov, uint32_t status, uint32_t transferred) {
  ov->Transferred = transferred;
  ov->Status = status;
  ov->Event->Set();
}

void TLinuxLine::lose(int err) {
  if (lostErr_) return;
  lostErr_ = err ? err : EIO;
  const uint32_t status = static_cast<uint32_t>(lostErr_);
  if (read_) finishRead(status);
  for (TWriteRequest& w : writes_) complete(w.ov, status, static_cast<uint32_t>(w.done));
  writes_.clear();
  endWait(status);
  drainPending_ = false;
  drained_.Set();
  wake();
}

// ---------------------------------------------------------------- I/O thread

void TLinuxLine::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    std::optional<TimePoint> deadline;
    // While another thread serves the line, this one only waits to be woken.
    if (!server_) prepare(fds[1], deadline);
    timespec limit{};
    if (deadline) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::max(Clock::duration::zero(), *deadline - Clock::now()))
                          .count();
      limit = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    lock.unlock();
    const int ready = ppoll(fds, 2, deadline ? &limit : nullptr, nullptr);
    const int pollErr = ready < 0 ? errno : 0;
    lock.lock();
    if (quit_) break;
    if (fds[0].revents & POLLIN) {
      uint64_t value;
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &value, sizeof value);
    }
    if (server_) continue;
    if (pollErr && pollErr != EINTR) lose(pollErr);
    serve(ready > 0 ? fds[1].revents : 0);
  }
}

void TLinuxLine::prepare(pollfd& fd, std::optional<TimePoint>& due) {
  fd = {-1, 0, 0};
  due.reset();
  if (lostErr_ || closed_) return;
  fd.fd = fd_;  // hang-ups are reported even without events asked for
  if (input_.size() < inCap_) fd.events |= POLLIN;
  if (!writes_.empty() && !outputHeld()) fd.events |= POLLOUT;
  due = nextDeadline();
}

void TLinuxLine::serve(short revents) {
  const TimePoint now = Clock::now();
  if (revents && !lostErr_) serviceLine(revents, now);
  if (!lostErr_) serviceTimers(now);
}

void TLinuxLine::Prepare(pollfd& fd, std::optional<TimePoint>& due) {
  std::lock_guard<std::mutex> lock(mutex_);
  prepare(fd, due);
  // A thread that no longer serves the line (closed meanwhile) has nothing
  // to poll.
  if (server_ != &TThreadParker::Current()) {
    fd = {-1, 0, 0};
    due.reset();
  }
}

void TLinuxLine::Serve(short revents) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (server_ == &TThreadParker::Current() && !closed_) serve(revents);
}

bool TLinuxLine::ServeInWaits(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  TThreadParker* self = &TThreadParker::Current();
  if (on) {
    if (!usable()) return false;
    if (server_ && server_ != self) return fail(EBUSY);
    server_ = self;
  } else if (server_ == self) {
    server_ = nullptr;
  }
  // The I/O thread takes the device up again, or leaves it.
  wakeIoThread();
  return succeed();
}

void TLinuxLine::serviceLine(short revents, TimePoint now) {
  if (revents & POLLNVAL) return lose(EBADF);
  // Bytes that arrived before a hang-up are still taken.
  if (revents & (POLLIN | POLLHUP | POLLERR)) readFromLine(now);
  if (revents & (POLLHUP | POLLERR)) return lose(EIO);
  if ((revents & POLLOUT) && !lostErr_) pumpWrites(now);
}

void TLinuxLine::serviceTimers(TimePoint now) {
  if (read_) {
    if (read_->totalDeadline && now >= *read_->totalDeadline)
      finishRead(ERROR_SUCCESS_CODE);
    else if (read_->intervalMs && read_->got > 0 && now - read_->lastByte >= std::chrono::milliseconds(read_->intervalMs))
      finishRead(ERROR_SUCCESS_CODE);
  }
  // A write that runs out of time completes with what was sent.
  while (!writes_.empty() && writes_.front().deadline && now >= *writes_.front().deadline) {
    const TWriteRequest& w = writes_.front();
    complete(w.ov, ERROR_SUCCESS_CODE, static_cast<uint32_t>(w.done));
    writes_.pop_front();
    startFront(now);
  }
  if (drainPending_ && writes_.empty() && now >= drainCheckAt_) checkDrain(now);
  if (modemWatched() && now >= nextModemPoll_) {
    pollModem();
    nextModemPoll_ = now + ModemPollPeriod;
  }
}

std::optional<TimePoint> TLinuxLine::nextDeadline() const {
  std::optional<TimePoint> next;
  auto consider = [&](TimePoint t) {
    if (!next || t < *next) next = t;
  };
  if (lostErr_) return next;
  if (read_) {
    if (read_->totalDeadline) consider(*read_->totalDeadline);
    if (read_->intervalMs && read_->got > 0) consider(read_->lastByte + std::chrono::milliseconds(read_->intervalMs));
  }
  if (!writes_.empty() && writes_.front().deadline) consider(*writes_.front().deadline);
  if (drainPending_ && writes_.empty()) consider(drainCheckAt_);
  if (modemWatched()) consider(nextModemPoll_);
  return next;
}

void TLinuxLine::readFromLine(TimePoint now) {
  while (!lostErr_ && input_.size() < inCap_) {
    uint8_t bytes[4096];
    const size_t want = std::min(sizeof bytes, inCap_ - input_.size());
    const ssize_t got = ::read(fd_, bytes, want);
    if (got > 0) {
      receive(bytes, static_cast<size_t>(got), now);
      if (static_cast<size_t>(got) < want) return;
    } else if (got == 0) {
      return lose(EIO);
    } else if (errno == EAGAIN) {
      return;
    } else if (errno != EINTR) {
      return lose(errno);
    }
  }
}

void TLinuxLine::receive(const uint8_t* bytes, size_t n, TimePoint now) {
  // Bytes that come while DSR is off are dropped (DSR sensitivity).
  if ((dcb_.Flags & DCB_DSR_SENSITIVITY) && modemOk_) {
    pollModem();
    if (lostErr_) return;
    if (modemOk_ && !(modemStatus_ & MS_DSR_ON)) n = 0;
  }
  refreshErrors();
  uint32_t events = 0;
  const bool stripNull = dcb_.Flags & DCB_NULL;
  const uint8_t evtChar = static_cast<uint8_t>(dcb_.EvtChar);
  size_t kept = 0;
  for (size_t i = 0; i < n; ++i) {
    if (stripNull && bytes[i] == 0) continue;
    if (bytes[i] == evtChar) events |= EV_RXFLAG;
    input_.push_back(bytes[i]);
    ++kept;
  }
  if (kept) events |= EV_RXCHAR;
  feedRead(now);
  throttle();
  raise(events);
}

void TLinuxLine::feedRead(TimePoint now) {
  if (!read_) return;
  const size_t take = std::min<size_t>(read_->count - read_->got, input_.size());
  std::copy_n(input_.begin(), take, read_->buffer + read_->got);
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(take));
  read_->got += static_cast<uint32_t>(take);
  if (take) read_->lastByte = now;
  if (read_->got == read_->count || (read_->anyByte && read_->got > 0)) finishRead(ERROR_SUCCESS_CODE);
}

void TLinuxLine::finishRead(uint32_t status) {
  complete(read_->ov, status, read_->got);
  read_.reset();
}

void TLinuxLine::pumpWrites(TimePoint now) {
  while (!writes_.empty() && !lostErr_ && !outputHeld()) {
    TWriteRequest& w = writes_.front();
    const ssize_t n = ::write(fd_, w.data.data() + w.done, w.data.size() - w.done);
    if (n > 0) {
      w.done += static_cast<size_t>(n);
      armDrain(now, static_cast<size_t>(n));
      if (w.done == w.data.size()) {
        complete(w.ov, ERROR_SUCCESS_CODE, static_cast<uint32_t>(w.done));
        writes_.pop_front();
        startFront(now);
      }
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else if (!(n < 0 && errno == EINTR)) {
      return lose(n < 0 ? errno : EIO);
    }
  }
}

void TLinuxLine::startFront(TimePoint now) {
  if (!writes_.empty() && writes_.front().timeoutMs && !writes_.front().deadline)
    writes_.front().deadline = now + std::chrono::milliseconds(writes_.front().timeoutMs);
}

void TLinuxLine::armDrain(TimePoint now, size_t bytes) {
  if (!drainPending_) drainCheckAt_ = now;
  drainPending_ = true;
  drained_.Reset();
  // Without TIOCOUTQ only the time the bytes need on the line tells.
  if (!outqOk_) drainCheckAt_ = std::max(drainCheckAt_, now) + fromMs(bytes * charMs_);
}

void TLinuxLine::checkDrain(TimePoint now) {
  const int queued = outputQueued();
  if (lostErr_) return;
  if (queued > 0) {
    drainCheckAt_ = now + fromMs(std::clamp(queued * charMs_, 0.2, MaxDrainCheckMs));
    return;
  }
  // The queue of the driver is empty; the UART may still be shifting out.
  if (lsrOk_) {
    unsigned lsr = 0;
    const int err = ioctlErr(fd_, TIOCSERGETLSR, &lsr);
    if (err == 0 && !(lsr & TIOCSER_TEMT)) {
      drainCheckAt_ = now + fromMs(std::max(charMs_, 0.1));
      return;
    }
    if (err && lineGone(err)) return lose(err);
    if (err) lsrOk_ = false;
  }
  drainPending_ = false;
  drained_.Set();
  raise(EV_TXEMPTY);
}

int TLinuxLine::outputQueued() {
  int queued = 0;
  if (!outqOk_) return 0;
  const int err = ioctlErr(fd_, TIOCOUTQ, &queued);
  if (err && lineGone(err)) lose(err);
  if (err && !lineGone(err)) outqOk_ = false;
  return err ? 0 : queued;
}

void TLinuxLine::pollModem() {
  if (!modemOk_) return;
  int bits = 0;
  if (const int err = ioctlErr(fd_, TIOCMGET, &bits)) {
    if (lineGone(err)) return lose(err);
    modemOk_ = false;
    modemStatus_ = 0;
    return;
  }
  const uint32_t status = bitIf(bits & TIOCM_CTS, MS_CTS_ON) | bitIf(bits & TIOCM_DSR, MS_DSR_ON) |
                          bitIf(bits & TIOCM_RNG, MS_RING_ON) | bitIf(bits & TIOCM_CAR, MS_RLSD_ON);
  const uint32_t changed = status ^ modemStatus_;
  modemStatus_ = status;
  raise(bitIf(changed & MS_CTS_ON, EV_CTS) | bitIf(changed & MS_DSR_ON, EV_DSR) | bitIf(changed & MS_RLSD_ON, EV_RLSD) |
        bitIf(changed & MS_RING_ON, EV_RING));
}

void TLinuxLine::refreshErrors() {
  if (!icountOk_) return;
  serial_icounter_struct now{};
  if (const int err = ioctlErr(fd_, TIOCGICOUNT, &now)) {
    if (lineGone(err)) return lose(err);
    icountOk_ = false;
    return;
  }
  uint32_t e = 0;
  if (now.frame != icount_.frame) e |= CE_FRAME;
  if (now.parity != icount_.parity) e |= CE_RXPARITY;
  if (now.overrun != icount_.overrun) e |= CE_OVERRUN;
  if (now.buf_overrun != icount_.buf_overrun) e |= CE_RXOVER;
  if (now.brk != icount_.brk) e |= CE_BREAK;
  icount_ = now;
  errors_ |= e;
  raise(bitIf(e & (CE_FRAME | CE_RXPARITY | CE_OVERRUN), EV_ERR) | bitIf(e & CE_BREAK, EV_BREAK));
}

// DTR handshake: DTR drops while the input queue is nearly full.
void TLinuxLine::throttle() {
  if ((dcb_.Flags & DtrControlMask) != DCB_DTR_HANDSHAKE || !modemOk_) return;
  const size_t high = inCap_ > dcb_.XoffLim ? inCap_ - dcb_.XoffLim : inCap_;
  if (!dtrThrottled_ && input_.size() >= high) {
    dtrThrottled_ = true;
    setModemLine(TIOCM_DTR, false);
  } else if (dtrThrottled_ && input_.size() <= dcb_.XonLim) {
    dtrThrottled_ = false;
    setModemLine(TIOCM_DTR, true);
  }
}

void TLinuxLine::raise(uint32_t events) {
  history_ |= events & mask_;
  if (wait_ && history_) {
    *wait_->events = history_;
    history_ = 0;
    complete(wait_->ov, ERROR_SUCCESS_CODE, 0);
    wait_.reset();
  }
}

void TLinuxLine::endWait(uint32_t status) {
  if (!wait_) return;
  *wait_->events = 0;
  complete(wait_->ov, status, 0);
  wait_.reset();
}

void TLinuxLine::abortRead() {
  if (read_) finishRead(ERROR_OPERATION_ABORTED_CODE);
}

void TLinuxLine::abortWrites() {
  for (TWriteRequest& w : writes_) complete(w.ov, ERROR_OPERATION_ABORTED_CODE, static_cast<uint32_t>(w.done));
  writes_.clear();
}

// A line without modem lines (a pseudo-terminal) accepts the switch: there
// is nothing to switch.
bool TLinuxLine::setModemLine(int bit, bool on) {
  if (!modemOk_) return true;
  const int err = ioctlErr(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  if (err && lineGone(err)) lose(err);
  if (err && !lineGone(err) && !unsupported(err)) return fail(err);
  return lostErr_ ? fail(lostErr_) : true;
}

bool TLinuxLine::outputHeld() const {
  return (dcb_.Flags & DCB_OUTX_DSR) && modemOk_ && !(modemStatus_ & MS_DSR_ON);
}

bool TLinuxLine::modemWatched() const {
  return modemOk_ && !lostErr_ && ((mask_ & ModemEvents) || (dcb_.Flags & DCB_OUTX_DSR));
}

// ---------------------------------------------------------------- operations

bool TLinuxLine::Read(void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov) {
  if (!ov || !ov->Event || (!buffer && count)) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  if (read_) return fail(EBUSY);
  if (read) *read = 0;
  ov->Event->Reset();
  ov->Status = ERROR_IO_PENDING_CODE;
  ov->Transferred = 0;
  const TimePoint now = Clock::now();
  TReadRequest r{static_cast<uint8_t*>(buffer), count, 0, ov, false, std::nullopt, 0, now};
  const TCommTimeouts& t = timeouts_;
  bool returnNow = false;
  if (t.ReadIntervalTimeout == MAXDWORD_VALUE && t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0) {
    returnNow = true;  // what the queue holds, at once
  } else if (t.ReadIntervalTimeout == MAXDWORD_VALUE && t.ReadTotalTimeoutMultiplier == MAXDWORD_VALUE &&
             t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD_VALUE) {
    r.anyByte = true;  // at once when something is there, else the first byte within the constant
    r.totalDeadline = now + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
  } else {
    const uint64_t total = uint64_t{t.ReadTotalTimeoutMultiplier} * count + t.ReadTotalTimeoutConstant;
    if (total) r.totalDeadline = now + std::chrono::milliseconds(total);
    if (t.ReadIntervalTimeout != MAXDWORD_VALUE) r.intervalMs = t.ReadIntervalTimeout;
  }
  read_ = r;
  feedRead(now);
  throttle();
  if (read_ && returnNow) finishRead(ERROR_SUCCESS_CODE);
  if (!read_) {
    if (read) *read = ov->Transferred;
    return succeed();
  }
  wake();
  return fail(ERROR_IO_PENDING_CODE);
}

bool TLinuxLine::Write(const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov) {
  if (!ov || !ov->Event || (!buffer && count)) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  if (written) *written = 0;
  ov->Event->Reset();
  ov->Status = ERROR_IO_PENDING_CODE;
  ov->Transferred = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const uint64_t timeout = uint64_t{timeouts_.WriteTotalTimeoutMultiplier} * count + timeouts_.WriteTotalTimeoutConstant;
  writes_.push_back({std::vector<uint8_t>(bytes, bytes + count), 0, ov,
                     static_cast<uint32_t>(std::min<uint64_t>(timeout, MAXDWORD_VALUE - 1)), std::nullopt});
  const TimePoint now = Clock::now();
  if (count == 0) {
    complete(ov, ERROR_SUCCESS_CODE, 0);
    writes_.pop_back();
    return succeed();
  }
  // Straight to the device when nothing is queued before it.
  if (writes_.size() == 1) {
    startFront(now);
    pumpWrites(now);
  }
  if (lostErr_) return fail(lostErr_);
  wake();
  if (ov->Status == ERROR_IO_PENDING_CODE) return fail(ERROR_IO_PENDING_CODE);
  if (written) *written = ov->Transferred;
  return succeed();
}

bool TLinuxLine::WaitEvent(uint32_t* events, TOverlapped* ov) {
  if (!events || !ov || !ov->Event) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  if (mask_ == 0 || wait_) return fail(EINVAL);
  ov->Event->Reset();
  ov->Transferred = 0;
  ov->Status = ERROR_IO_PENDING_CODE;
  *events = 0;
  wait_ = TWaitRequest{events, ov};
  raise(0);  // events seen since the last wait are reported at once
  if (!wait_) return succeed();
  wake();
  return fail(ERROR_IO_PENDING_CODE);
}

bool TLinuxLine::Result(TOverlapped* ov, uint32_t* transferred, bool wait) {
  if (!ov) return fail(EINVAL);
  std::unique_lock<std::mutex> lock(mutex_);
  while (ov->Status == ERROR_IO_PENDING_CODE) {
    if (!wait || !ov->Event) return fail(ERROR_IO_INCOMPLETE_CODE);
    // Only the completion sets the event; a stray set is taken back here.
    ov->Event->Reset();
    lock.unlock();
    WaitForAny({ov->Event}, INFINITE_WAIT);
    lock.lock();
  }
  if (transferred) *transferred = ov->Transferred;
  return ov->Status == ERROR_SUCCESS_CODE ? succeed() : fail(static_cast<int>(ov->Status));
}

bool TLinuxLine::TransmitChar(char c) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  for (;;) {
    const ssize_t n = ::write(fd_, &c, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    const int err = n < 0 ? errno : EIO;
    if (lineGone(err)) lose(err);
    return fail(err);
  }
  armDrain(Clock::now(), 1);
  wake();
  return succeed();
}

bool TLinuxLine::Setup(uint32_t inQueue, uint32_t outQueue) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  inCap_ = std::max<uint32_t>(inQueue, 16);
  outQueueSize_ = outQueue;
  wake();
  return succeed();
}

bool TLinuxLine::Escape(uint32_t function) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  int err = 0;
  switch (function) {
    case ESC_SETXOFF:
    case ESC_SETXON:
      if (tcflow(fd_, function == ESC_SETXOFF ? TCOOFF : TCOON) != 0) err = errno;
      if (!err) xoffHold_ = function == ESC_SETXOFF;
      break;
    case ESC_SETRTS:
    case ESC_CLRRTS:
      return setModemLine(TIOCM_RTS, function == ESC_SETRTS) ? succeed() : false;
    case ESC_SETDTR:
    case ESC_CLRDTR:
      return setModemLine(TIOCM_DTR, function == ESC_SETDTR) ? succeed() : false;
    case ESC_SETBREAK:
    case ESC_CLRBREAK:
      err = ioctlErr(fd_, function == ESC_SETBREAK ? TIOCSBRK : TIOCCBRK, nullptr);
      break;
    default:
      return fail(EINVAL);
  }
  if (err && lineGone(err)) lose(err);
  return err ? fail(err) : succeed();
}

bool TLinuxLine::Purge(uint32_t flags) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  if (flags & PURGE_TXABORT) abortWrites();
  if (flags & PURGE_RXABORT) abortRead();
  const int queue = (flags & PURGE_TXCLEAR) ? ((flags & PURGE_RXCLEAR) ? TCIOFLUSH : TCOFLUSH)
                                            : ((flags & PURGE_RXCLEAR) ? TCIFLUSH : -1);
  if (queue >= 0 && tcflush(fd_, queue) != 0) {
    const int err = errno;
    if (lineGone(err)) lose(err);
    return fail(err);
  }
  if (flags & PURGE_RXCLEAR) {
    input_.clear();
    throttle();
  }
  wake();
  return succeed();
}

bool TLinuxLine::ClearError(uint32_t* errors, TComStat* stat) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  refreshErrors();
  const bool rtsCts = (dcb_.Flags & DCB_OUTX_CTS) || (dcb_.Flags & RtsControlMask) == DCB_RTS_HANDSHAKE;
  if (stat && (rtsCts || (dcb_.Flags & DCB_OUTX_DSR))) pollModem();
  uint32_t pending = 0;
  for (const TWriteRequest& w : writes_) pending += static_cast<uint32_t>(w.data.size() - w.done);
  const uint32_t queued = stat ? static_cast<uint32_t>(outputQueued()) : 0;
  if (lostErr_) return fail(lostErr_);
  if (errors) *errors = errors_;
  errors_ = 0;
  if (stat) {
    stat->HoldFlags = bitIf(rtsCts && modemOk_ && !(modemStatus_ & MS_CTS_ON), 0x01) | bitIf(outputHeld(), 0x02) |
                      bitIf(xoffHold_, 0x08);
    stat->InQue = static_cast<uint32_t>(input_.size());
    stat->OutQue = pending + queued;
  }
  return succeed();
}

bool TLinuxLine::GetMask(uint32_t* mask) {
  if (!mask) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  *mask = mask_;
  return succeed();
}

bool TLinuxLine::SetMask(uint32_t mask) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  // A pending wait ends with no events, as it always has.
  endWait(ERROR_SUCCESS_CODE);
  // Fresh modem state, so that the first sample does not report old moves.
  pollModem();
  mask_ = mask;
  history_ = 0;
  nextModemPoll_ = Clock::now() + ModemPollPeriod;
  wake();
  return lostErr_ ? fail(lostErr_) : succeed();
}

bool TLinuxLine::ModemStatus(uint32_t* status) {
  if (!status) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  // A watched line is sampled by the I/O thread already.
  if (!modemWatched()) pollModem();
  if (lostErr_) return fail(lostErr_);
  *status = modemStatus_;
  return succeed();
}

bool TLinuxLine::GetState(TDCB* dcb) {
  if (!dcb) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  TLineTermios t;
  if (const int err = ReadLineTermios(fd_, t)) {
    if (lineGone(err)) lose(err);
    return fail(err);
  }
  *dcb = dcb_;
  dcb->BaudRate = t.BaudRate;
  // A pseudo-terminal keeps the frame it was given only here.
  if (!pseudo_) {
    dcb->ByteSize = t.ByteSize;
    dcb->Parity = t.Parity;
  }
  // Linux sends 1.5 stop bits for 5-bit bytes when asked for two.
  if (!t.TwoStopBits) dcb->StopBits = 0;
  else if (dcb->StopBits == 0) dcb->StopBits = 2;
  // Flow control and parity checking as the driver has them; the rest as set.
  uint32_t flags = dcb_.Flags & ~(DCB_OUTX_CTS | DCB_OUTX | DCB_INX | DCB_PARITY);
  if (t.RtsCts)
    flags = (flags & ~RtsControlMask) | DCB_OUTX_CTS | DCB_RTS_HANDSHAKE;
  else if ((flags & RtsControlMask) == DCB_RTS_HANDSHAKE)
    flags &= ~RtsControlMask;
  if (t.XonXoffOut) flags |= DCB_OUTX;
  if (t.XonXoffIn) flags |= DCB_INX;
  if (t.ParityCheck) flags |= DCB_PARITY;
  dcb->Flags = flags;
  dcb->XonChar = t.XonChar;
  dcb->XoffChar = t.XoffChar;
  return succeed();
}

bool TLinuxLine::SetState(const TDCB* dcb) {
  if (!dcb || dcb->StopBits > 2) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  TLineTermios t;
  t.BaudRate = dcb->BaudRate;
  t.ByteSize = dcb->ByteSize;
  t.Parity = dcb->Parity;
  t.TwoStopBits = dcb->StopBits != 0;
  t.RtsCts = (dcb->Flags & DCB_OUTX_CTS) || (dcb->Flags & RtsControlMask) == DCB_RTS_HANDSHAKE;
  t.XonXoffOut = dcb->Flags & DCB_OUTX;
  t.XonXoffIn = dcb->Flags & DCB_INX;
  t.ParityCheck = dcb->Flags & DCB_PARITY;
  t.XonChar = dcb->XonChar;
  t.XoffChar = dcb->XoffChar;
  // The levels of DTR and RTS are left alone: only EscapeCommFunction moves
  // them, so that a change of rate never resets an instrument powered or
  // reset through them.
  if (const int err = WriteLineTermios(fd_, t, !pseudo_)) {
    if (lineGone(err)) lose(err);
    return fail(err);
  }
  const bool wasDtrHandshake = (dcb_.Flags & DtrControlMask) == DCB_DTR_HANDSHAKE;
  dcb_ = *dcb;
  charMs_ = charTimeMs(dcb_);
  if (wasDtrHandshake && (dcb_.Flags & DtrControlMask) != DCB_DTR_HANDSHAKE && dtrThrottled_) {
    dtrThrottled_ = false;
    setModemLine(TIOCM_DTR, true);
  }
  throttle();
  wake();
  return succeed();
}

bool TLinuxLine::GetTimeouts(TCommTimeouts* t) {
  if (!t) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  *t = timeouts_;
  return succeed();
}

bool TLinuxLine::SetTimeouts(const TCommTimeouts* t) {
  if (!t) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  timeouts_ = *t;
  return succeed();
}

bool TLinuxLine::Properties(TCommProp* prop) {
  if (!prop) return fail(EINVAL);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!usable()) return false;
  prop->MaxBaud = 256000;
  prop->CurrentRxQueue = static_cast<uint32_t>(inCap_);
  prop->CurrentTxQueue = outQueueSize_;
  return succeed();
}

// ---------------------------------------------------------------- handles

struct Registry {
  std::mutex mutex;
  std::map<THandle, std::shared_ptr<TLinuxLine>> lines;
  THandle next = 0x100;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::shared_ptr<TLinuxLine> findLine(THandle h) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.lines.find(h);
  return it == r.lines.end() ? nullptr : it->second;
}

template <class... P, class... A>
bool onLine(THandle h, bool (TLinuxLine::*op)(P...), A... args) {
  const auto line = findLine(h);
  return line ? (line.get()->*op)(args...) : fail(EBADF);
}

uint32_t opGetLastError() { return lastError; }

THandle opCreateFileA(const char* name) {
  const int number = ComPortNumber(name);
  const std::string path = number ? TSerialPortMap::DevicePath(number) : std::string();
  if (path.empty()) {
    fail(ENOENT);
    return INVALID_HANDLE;
  }
  int err = 0;
  const int fd = openDevice(path, err);
  if (fd < 0) {
    fail(err);
    return INVALID_HANDLE;
  }
  const bool tty = isatty(fd);
  if (tty) {
    err = ioctlErr(fd, TIOCEXCL, nullptr);
    if (!err) err = MakeRawLine(fd);
  }
  auto line = std::make_shared<TLinuxLine>(fd, tty);
  if (!err && tty) err = line->Start();
  if (err) {
    if (tty) ioctlErr(fd, TIOCNXCL, nullptr);
    fail(err);
    return INVALID_HANDLE;  // the line closes the device
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const THandle h = r.next++;
  r.lines[h] = std::move(line);
  succeed();
  return h;
}

bool opCloseHandle(THandle h) {
  std::shared_ptr<TLinuxLine> line;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.lines.find(h);
    if (it == r.lines.end()) return fail(EBADF);
    line = std::move(it->second);
    r.lines.erase(it);
  }
  line->Close();
  return succeed();
}

uint32_t opGetFileType(THandle h) {
  const auto line = findLine(h);
  if (!line) {
    fail(EBADF);
    return 0;
  }
  succeed();
  return bitIf(line->Tty(), FILE_TYPE_CHAR_CODE);
}

bool opGetOverlappedResult(THandle h, TOverlapped* ov, uint32_t* transferred, bool wait) {
  return onLine(h, &TLinuxLine::Result, ov, transferred, wait);
}
bool opReadFile(THandle h, void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov) {
  return onLine(h, &TLinuxLine::Read, buffer, count, read, ov);
}
bool opWriteFile(THandle h, const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov) {
  return onLine(h, &TLinuxLine::Write, buffer, count, written, ov);
}
bool opTransmitCommChar(THandle h, char c) { return onLine(h, &TLinuxLine::TransmitChar, c); }
bool opWaitCommEvent(THandle h, uint32_t* events, TOverlapped* ov) {
  return onLine(h, &TLinuxLine::WaitEvent, events, ov);
}
bool opSetupComm(THandle h, uint32_t in, uint32_t out) { return onLine(h, &TLinuxLine::Setup, in, out); }
bool opEscapeCommFunction(THandle h, uint32_t function) { return onLine(h, &TLinuxLine::Escape, function); }
bool opPurgeComm(THandle h, uint32_t flags) { return onLine(h, &TLinuxLine::Purge, flags); }
bool opSetCommBreak(THandle h) { return onLine(h, &TLinuxLine::Escape, uint32_t{ESC_SETBREAK}); }
bool opClearCommBreak(THandle h) { return onLine(h, &TLinuxLine::Escape, uint32_t{ESC_CLRBREAK}); }
bool opClearCommError(THandle h, uint32_t* errors, TComStat* stat) {
  return onLine(h, &TLinuxLine::ClearError, errors, stat);
}
bool opGetCommConfig(THandle h, TCommConfig* config, uint32_t* size) {
  if (!config) return fail(EINVAL);
  config->Size = sizeof(TCommConfig);
  if (size) *size = sizeof(TCommConfig);
  return onLine(h, &TLinuxLine::GetState, &config->Dcb);
}
bool opSetCommConfig(THandle h, const TCommConfig* config, uint32_t) {
  if (!config) return fail(EINVAL);
  return onLine(h, &TLinuxLine::SetState, &config->Dcb);
}
bool opGetCommMask(THandle h, uint32_t* mask) { return onLine(h, &TLinuxLine::GetMask, mask); }
bool opSetCommMask(THandle h, uint32_t mask) { return onLine(h, &TLinuxLine::SetMask, mask); }
bool opGetCommProperties(THandle h, TCommProp* prop) { return onLine(h, &TLinuxLine::Properties, prop); }
bool opGetCommModemStatus(THandle h, uint32_t* status) { return onLine(h, &TLinuxLine::ModemStatus, status); }
bool opGetCommState(THandle h, TDCB* dcb) { return onLine(h, &TLinuxLine::GetState, dcb); }
bool opSetCommState(THandle h, const TDCB* dcb) { return onLine(h, &TLinuxLine::SetState, dcb); }
bool opGetCommTimeouts(THandle h, TCommTimeouts* t) { return onLine(h, &TLinuxLine::GetTimeouts, t); }
bool opSetCommTimeouts(THandle h, const TCommTimeouts* t) { return onLine(h, &TLinuxLine::SetTimeouts, t); }
bool opServeInWaits(THandle h, bool on) {
  // Let go whatever becomes of the line (closed already: not found).
  if (!on) TThreadParker::Current().SetService(nullptr);
  const auto line = findLine(h);
  if (!line) return fail(EBADF);
  if (!line->ServeInWaits(on)) return false;
  // The parker keeps the line alive for as long as the thread serves it.
  if (!TThreadParker::Current().SetService(on ? line : nullptr)) {
    const int err = errno;
    line->ServeInWaits(false);
    return fail(err);
  }
  return succeed();
}

}  // namespace

const TCommOperations& PlatformCommOps() {
  static constexpr TCommOperations table{
      opGetLastError,       opCreateFileA,       opCloseHandle,       opGetFileType,      opGetOverlappedResult,
      opReadFile,           opWriteFile,         opTransmitCommChar,  opWaitCommEvent,    opSetupComm,
      opEscapeCommFunction, opPurgeComm,         opSetCommBreak,      opClearCommBreak,   opClearCommError,
      opGetCommConfig,      opSetCommConfig,     opGetCommMask,       opSetCommMask,      opGetCommProperties,
      opGetCommModemStatus, opGetCommState,      opSetCommState,      opGetCommTimeouts,  opSetCommTimeouts,
      opServeInWaits,
  };
  return table;
}

int ProbeSerialDevice(const std::string& path) {
  int err = 0;
  const int fd = openDevice(path, err);
  if (fd >= 0) close(fd);
  return err;
}

std::string OpenErrorReason(int number, int err) {
  const std::string port = "COM" + std::to_string(number);
  const std::string path = TSerialPortMap::DevicePath(number);
  if (path.empty()) return port + ": no device is assigned to this port number.";
  const std::string device = port + " (" + path + ")";
  switch (err) {
    case EACCES:
    case EPERM: {
      std::string owner = "the group that owns the device (usually dialout)";
      struct stat st {};
      if (stat(path.c_str(), &st) == 0) {
        // Joining the group helps only where the group may read and write.
        if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
          char mode[8];
          std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
          return device + ": permission denied. The device's mode is " + mode +
                 ", which lets no group read and write it; an administrator must change it.";
        }
        if (const struct group* g = getgrgid(st.st_gid)) owner = std::string("the group ") + g->gr_name + ", which owns the device,";
      }
      return device + ": permission denied. The user must be a member of " + owner + " and log in again.";
    }
    case EBUSY:
      return device + ": the port is in use by another program.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return device + ": no such device. Is the adapter plugged in?";
    case EIO:
      return device + ": the device does not answer; there may be no hardware behind this port.";
    default:
      return device + ": " + std::strerror(err) + ".";
  }
}
