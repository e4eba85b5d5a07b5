// The Linux serial operations on kernel pseudo-terminals, through the
// operations table and a port number mapped to the slave.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "serial/CommOps.h"
#include "serial/LinuxCommOps.h"
#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"

namespace {

constexpr int Port = 7;
constexpr uint32_t GuardMs = 10000;

// One overlapped request with its event. A request that completes on the
// I/O thread is collected with GetOverlappedResult before its event goes:
// that is what orders the completion before the end of the event.
struct TRequest {
  TWin32Event event{"", true, false};
  TOverlapped ov;
  TRequest() { ov.Event = &event; }
  bool Wait(uint32_t ms = GuardMs) { return WaitForAny({&event}, ms) == 0; }
};

class LinuxLine : public ::testing::Test {
protected:
  void SetUp() override {
    TSerialPortMap::Assign(Port, pty.SlavePath());
    h = CommOps.CreateFileA(ComPortName(Port).c_str());
    ASSERT_NE(h, INVALID_HANDLE) << "error " << CommOps.GetLastError();
  }
  void TearDown() override {
    if (h != INVALID_HANDLE) {
      EXPECT_TRUE(CommOps.CloseHandle(h));
    }
  }

  // Waits for line events until all of `wanted` were seen; returns what was.
  uint32_t WaitEvents(uint32_t wanted) {
    uint32_t seen = 0;
    const uint32_t start = TimeGetTime();
    while ((seen & wanted) != wanted && TimeGetTime() - start < GuardMs) {
      TRequest r;
      uint32_t events = 0;
      uint32_t unused = 0;
      if (!CommOps.WaitCommEvent(h, &events, &r.ov) &&
          (CommOps.GetLastError() != ERROR_IO_PENDING_CODE || !CommOps.GetOverlappedResult(h, &r.ov, &unused, true)))
        break;
      seen |= events;
    }
    return seen;
  }

  void SetTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
    TCommTimeouts t;
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = multiplier;
    t.ReadTotalTimeoutConstant = constant;
    ASSERT_TRUE(CommOps.SetCommTimeouts(h, &t));
  }

  // Reads exactly n bytes (no time-outs: the read waits for them).
  std::string ReadPort(uint32_t n) {
    SetTimeouts(0, 0, 0);
    std::string buf(n, '\0');
    TRequest r;
    uint32_t got = 0;
    if (!CommOps.ReadFile(h, buf.data(), n, &got, &r.ov)) {
      EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
      EXPECT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &got, true));
    }
    buf.resize(got);
    return buf;
  }

  void WritePort(const std::string& bytes) {
    TRequest r;
    uint32_t written = 0;
    if (!CommOps.WriteFile(h, bytes.data(), static_cast<uint32_t>(bytes.size()), &written, &r.ov)) {
      ASSERT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
      ASSERT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &written, true));
    }
    EXPECT_EQ(written, bytes.size());
  }

  uint32_t InQueue() {
    TComStat stat;
    uint32_t errors = 0;
    EXPECT_TRUE(CommOps.ClearCommError(h, &errors, &stat));
    return stat.InQue;
  }

  TPtyPair pty;
  THandle h = INVALID_HANDLE;
};

std::string allByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

}  // namespace

TEST_F(LinuxLine, BytesPassUnchangedBothWays) {
  EXPECT_EQ(CommOps.GetFileType(h), FILE_TYPE_CHAR_CODE);
  // Raw mode: CR, LF, ^C, XON/XOFF, DEL and 0xFF are data like any other.
  const std::string bytes = allByteValues();
  WritePort(bytes);
  EXPECT_EQ(pty.ReadMaster(bytes.size()), bytes);
  pty.WriteMaster(bytes);
  EXPECT_EQ(ReadPort(static_cast<uint32_t>(bytes.size())), bytes);
}

TEST_F(LinuxLine, OpenIsExclusiveAndRefusalsSayWhy) {
  EXPECT_EQ(CommOps.CreateFileA(ComPortName(Port).c_str()), INVALID_HANDLE);
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EBUSY));
  EXPECT_EQ(ProbeSerialDevice(pty.SlavePath()), EBUSY);

  TSerialPortMap::Remove(200);
  EXPECT_EQ(CommOps.CreateFileA(ComPortName(200).c_str()), INVALID_HANDLE);
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(ENOENT));
  EXPECT_EQ(OpenErrorReason(200, ENOENT), "COM200: no device is assigned to this port number.");

  TSerialPortMap::Assign(201, "/dev/no-such-serial-device");
  EXPECT_EQ(CommOps.CreateFileA(ComPortName(201).c_str()), INVALID_HANDLE);
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(ENOENT));

  struct Case {
    int err;
    mode_t mode;  // of the device
    const char* words;
  } cases[] = {
      {ENOENT, 0660, ": no such device"},
      {EBUSY, 0660, ": the port is in use by another program."},
      {EACCES, 0660, "permission denied. The user must be a member of the group "},
      {EACCES, 0660, "and log in again."},
      // Where the group may not read and write, joining it does not help.
      {EACCES, 0620, "permission denied. The device's mode is 0620, which lets no group read and write it; an "
                     "administrator must change it."},
      {EACCES, 0600, "The device's mode is 0600"},
      {EPERM, 0000, "The device's mode is 0000"},
  };
  struct stat st {};
  ASSERT_EQ(stat(pty.SlavePath().c_str(), &st), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(chmod(pty.SlavePath().c_str(), c.mode), 0);
    const std::string reason = OpenErrorReason(Port, c.err);
    EXPECT_EQ(reason.rfind("COM7 (" + pty.SlavePath() + ")", 0), 0u) << reason;
    EXPECT_NE(reason.find(c.words), std::string::npos) << reason;
    const bool denied = c.err == EACCES || c.err == EPERM;
    EXPECT_EQ(reason.find("member") != std::string::npos, denied && c.mode == 0660) << reason;
  }
  chmod(pty.SlavePath().c_str(), st.st_mode & 07777);

  // A file that is no terminal opens, but is not reported as a port.
  const std::string file = std::filesystem::temp_directory_path() / ("vindrel-not-a-port-" + std::to_string(getpid()));
  std::fclose(std::fopen(file.c_str(), "w"));
  TSerialPortMap::Assign(202, file);
  const THandle f = CommOps.CreateFileA(ComPortName(202).c_str());
  ASSERT_NE(f, INVALID_HANDLE);
  EXPECT_NE(CommOps.GetFileType(f), FILE_TYPE_CHAR_CODE);
  TDCB dcb;
  EXPECT_FALSE(CommOps.GetCommState(f, &dcb));
  EXPECT_TRUE(CommOps.CloseHandle(f));
  std::filesystem::remove(file);
}

TEST_F(LinuxLine, EveryTableRateAndFrameReadsBack) {
  TDCB dcb;
  ASSERT_TRUE(CommOps.GetCommState(h, &dcb));
  // 14400, 56000, 128000 and 256000 have no B-constant: termios2 sets them.
  for (uint32_t rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 56000u, 57600u, 115200u,
                        128000u, 230400u, 256000u}) {
    dcb.BaudRate = rate;
    ASSERT_TRUE(CommOps.SetCommState(h, &dcb)) << rate;
    TDCB back;
    ASSERT_TRUE(CommOps.GetCommState(h, &back));
    EXPECT_EQ(back.BaudRate, rate);
  }

  struct Frame {
    uint8_t byteSize, parity, stopBits;
  } frames[] = {{8, 0, 0}, {7, 2, 2}, {8, 1, 0}, {6, 4, 2}, {5, 3, 1}};
  for (const Frame& f : frames) {
    dcb.ByteSize = f.byteSize;
    dcb.Parity = f.parity;
    dcb.StopBits = f.stopBits;
    ASSERT_TRUE(CommOps.SetCommState(h, &dcb));
    TDCB back;
    ASSERT_TRUE(CommOps.GetCommState(h, &back));
    EXPECT_EQ(back.ByteSize, f.byteSize);
    EXPECT_EQ(back.Parity, f.parity);
    EXPECT_EQ(back.StopBits, f.stopBits);
  }

  struct Flow {
    uint32_t set, readBack;
  } flows[] = {
      {DCB_OUTX_CTS | DCB_RTS_HANDSHAKE, DCB_OUTX_CTS | DCB_RTS_HANDSHAKE},
      {DCB_OUTX | DCB_INX, DCB_OUTX | DCB_INX},
      {DCB_PARITY | DCB_NULL, DCB_PARITY | DCB_NULL},
      {0, 0},
  };
  for (const Flow& f : flows) {
    dcb.Flags = f.set;
    ASSERT_TRUE(CommOps.SetCommState(h, &dcb));
    TDCB back;
    ASSERT_TRUE(CommOps.GetCommState(h, &back));
    EXPECT_EQ(back.Flags, f.readBack);
  }

  dcb.ByteSize = 4;  // Linux has no 4-bit bytes
  EXPECT_FALSE(CommOps.SetCommState(h, &dcb));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EINVAL));
}

TEST_F(LinuxLine, ReadTimeouts) {
  char buf[16];
  uint32_t got = 99;

  // The port's own setting: at once with what the queue holds.
  SetTimeouts(MAXDWORD_VALUE, 0, 0);
  {
    TRequest r;
    EXPECT_TRUE(CommOps.ReadFile(h, buf, 10, &got, &r.ov));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(r.event.IsSet()) << "a request done at once signals its event too";
  }

  // No time-outs: the read waits for the full count.
  SetTimeouts(0, 0, 0);
  {
    TRequest r;
    EXPECT_FALSE(CommOps.ReadFile(h, buf, 4, &got, &r.ov));
    EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
    pty.WriteMaster("ab");
    EXPECT_FALSE(CommOps.GetOverlappedResult(h, &r.ov, &got, false));
    EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_INCOMPLETE_CODE);
    pty.WriteMaster("cdef");
    ASSERT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &got, true));
    EXPECT_EQ(std::string(buf, got), "abcd");
    EXPECT_EQ(ReadPort(2), "ef");
  }

  // Interval: a read ends when the line falls silent after some bytes.
  SetTimeouts(30, 0, 0);
  {
    TRequest r;
    EXPECT_FALSE(CommOps.ReadFile(h, buf, 10, &got, &r.ov));
    pty.WriteMaster("xyz");
    ASSERT_TRUE(r.Wait());
    ASSERT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &got, false));
    EXPECT_EQ(std::string(buf, got), "xyz");
  }

  // Total: a read ends after its constant even when nothing comes.
  SetTimeouts(0, 0, 40);
  {
    TRequest r;
    EXPECT_FALSE(CommOps.ReadFile(h, buf, 10, &got, &r.ov));
    ASSERT_TRUE(r.Wait());
    EXPECT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &got, false));
    EXPECT_EQ(got, 0u);
  }

  // MAXDWORD/MAXDWORD/constant: the first byte ends the wait, far before the
  // constant.
  SetTimeouts(MAXDWORD_VALUE, MAXDWORD_VALUE, 60000);
  {
    TRequest r;
    EXPECT_FALSE(CommOps.ReadFile(h, buf, 10, &got, &r.ov));
    pty.WriteMaster("q");
    ASSERT_TRUE(r.Wait());
    EXPECT_TRUE(CommOps.GetOverlappedResult(h, &r.ov, &got, false));
    EXPECT_EQ(std::string(buf, got), "q");
  }
}

TEST_F(LinuxLine, LineEvents) {
  TDCB dcb;
  ASSERT_TRUE(CommOps.GetCommState(h, &dcb));
  dcb.EvtChar = '\r';
  ASSERT_TRUE(CommOps.SetCommState(h, &dcb));
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR | EV_RXFLAG | EV_TXEMPTY));
  uint32_t mask = 0;
  EXPECT_TRUE(CommOps.GetCommMask(h, &mask));
  EXPECT_EQ(mask, EV_RXCHAR | EV_RXFLAG | EV_TXEMPTY);

  pty.WriteMaster("ab");
  EXPECT_EQ(WaitEvents(EV_RXCHAR), EV_RXCHAR) << "no event character yet";
  pty.WriteMaster("c\rd");
  EXPECT_EQ(WaitEvents(EV_RXFLAG) & EV_RXFLAG, EV_RXFLAG);
  ASSERT_TRUE(ServeUntil([&] { return InQueue() == 5; }));

  WritePort("out");
  EXPECT_EQ(WaitEvents(EV_TXEMPTY) & EV_TXEMPTY, EV_TXEMPTY);
  EXPECT_EQ(pty.ReadMaster(3), "out");

  // An event that came before the wait is reported at once.
  pty.WriteMaster("e");
  ASSERT_TRUE(ServeUntil([&] { return InQueue() == 6; }));
  {
    TRequest r;
    uint32_t events = 0;
    EXPECT_TRUE(CommOps.WaitCommEvent(h, &events, &r.ov));
    EXPECT_EQ(events, EV_RXCHAR);
  }

  // A new mask ends a pending wait with no events.
  {
    TRequest r;
    uint32_t events = 99;
    ASSERT_FALSE(CommOps.WaitCommEvent(h, &events, &r.ov));
    ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR));
    ASSERT_TRUE(r.Wait());
    EXPECT_EQ(events, 0u);
  }
}

TEST_F(LinuxLine, ErrorsQueueAndPurge) {
  pty.WriteMaster("12345");
  ASSERT_TRUE(ServeUntil([&] { return InQueue() == 5; }));
  uint32_t errors = 99;
  TComStat stat;
  ASSERT_TRUE(CommOps.ClearCommError(h, &errors, &stat));
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.HoldFlags, 0u);
  EXPECT_TRUE(CommOps.PurgeComm(h, PURGE_RXCLEAR));
  EXPECT_EQ(InQueue(), 0u);

  // Aborting the receive side ends a pending read.
  SetTimeouts(0, 0, 0);
  char buf[8];
  uint32_t got = 0;
  TRequest r;
  ASSERT_FALSE(CommOps.ReadFile(h, buf, sizeof buf, &got, &r.ov));
  uint32_t busyGot = 0;
  TRequest second;
  EXPECT_FALSE(CommOps.ReadFile(h, buf, sizeof buf, &busyGot, &second.ov)) << "one read at a time";
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EBUSY));
  EXPECT_TRUE(CommOps.PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR));
  ASSERT_TRUE(r.Wait());
  EXPECT_FALSE(CommOps.GetOverlappedResult(h, &r.ov, &got, false));
  EXPECT_EQ(CommOps.GetLastError(), ERROR_OPERATION_ABORTED_CODE);
}

TEST_F(LinuxLine, PseudoTerminalWithoutModemLines) {
  uint32_t status = 99;
  EXPECT_TRUE(CommOps.GetCommModemStatus(h, &status));
  EXPECT_EQ(status, 0u);
  for (uint32_t f : {ESC_SETDTR, ESC_CLRDTR, ESC_SETRTS, ESC_CLRRTS, ESC_SETBREAK, ESC_CLRBREAK})
    EXPECT_TRUE(CommOps.EscapeCommFunction(h, f)) << f;
  EXPECT_FALSE(CommOps.EscapeCommFunction(h, 7));
  // Watching modem lines on a line without them is no failure.
  EXPECT_TRUE(CommOps.SetCommMask(h, EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_RXCHAR));
  pty.WriteMaster("m");
  EXPECT_EQ(WaitEvents(EV_RXCHAR), EV_RXCHAR);
}

TEST_F(LinuxLine, XoffHoldsOutputAndWritesTimeOut) {
  ASSERT_TRUE(CommOps.EscapeCommFunction(h, ESC_SETXOFF));
  TComStat stat;
  ASSERT_TRUE(CommOps.ClearCommError(h, nullptr, &stat));
  EXPECT_EQ(stat.HoldFlags, 0x08u) << "XOFF hold";

  TCommTimeouts t;
  t.WriteTotalTimeoutConstant = 50;
  ASSERT_TRUE(CommOps.SetCommTimeouts(h, &t));
  const std::string big(1 << 20, 'x');
  TRequest w;
  uint32_t written = 0;
  ASSERT_FALSE(CommOps.WriteFile(h, big.data(), static_cast<uint32_t>(big.size()), &written, &w.ov));
  ASSERT_TRUE(w.Wait());
  EXPECT_TRUE(CommOps.GetOverlappedResult(h, &w.ov, &written, false)) << "a write that times out completes";
  EXPECT_LT(written, big.size());
  EXPECT_EQ(pty.ReadMaster(1, 50), "") << "nothing leaves while held";

  EXPECT_TRUE(CommOps.PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR));
  ASSERT_TRUE(CommOps.EscapeCommFunction(h, ESC_SETXON));
  WritePort("go");
  EXPECT_EQ(pty.ReadMaster(2), "go");
}

TEST_F(LinuxLine, HangUpLosesTheLineOnce) {
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR));
  SetTimeouts(0, 0, 0);
  char buf[8];
  uint32_t got = 0, events = 0;
  TRequest read, wait;
  ASSERT_FALSE(CommOps.ReadFile(h, buf, sizeof buf, &got, &read.ov));
  ASSERT_FALSE(CommOps.WaitCommEvent(h, &events, &wait.ov));

  pty.CloseMaster();
  ASSERT_TRUE(read.Wait());
  ASSERT_TRUE(wait.Wait());
  EXPECT_FALSE(CommOps.GetOverlappedResult(h, &read.ov, &got, false));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EIO));
  EXPECT_FALSE(CommOps.GetOverlappedResult(h, &wait.ov, &got, false));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EIO));

  // Everything after fails with the same error, at once.
  TRequest w;
  uint32_t written = 0;
  EXPECT_FALSE(CommOps.WriteFile(h, "x", 1, &written, &w.ov));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EIO));
  TComStat stat;
  EXPECT_FALSE(CommOps.ClearCommError(h, nullptr, &stat));
  EXPECT_FALSE(CommOps.WaitCommEvent(h, &events, &wait.ov));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EIO));
  EXPECT_TRUE(CommOps.CloseHandle(h));
  h = INVALID_HANDLE;
}

TEST_F(LinuxLine, CloseEndsPendingRequests) {
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR));
  SetTimeouts(0, 0, 0);
  char buf[8];
  uint32_t got = 0, events = 0;
  TRequest read, wait;
  ASSERT_FALSE(CommOps.ReadFile(h, buf, sizeof buf, &got, &read.ov));
  ASSERT_FALSE(CommOps.WaitCommEvent(h, &events, &wait.ov));
  ASSERT_TRUE(CommOps.CloseHandle(h));
  EXPECT_TRUE(read.event.IsSet());
  EXPECT_TRUE(wait.event.IsSet());
  EXPECT_EQ(read.ov.Status, ERROR_OPERATION_ABORTED_CODE);
  EXPECT_EQ(wait.ov.Status, ERROR_OPERATION_ABORTED_CODE);
  EXPECT_FALSE(CommOps.PurgeComm(h, PURGE_RXCLEAR));
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EBADF));
  // The port can be opened again at once.
  h = CommOps.CreateFileA(ComPortName(Port).c_str());
  EXPECT_NE(h, INVALID_HANDLE);
}

// A thread that serves the line in its waits does the line's I/O there: the
// I/O thread leaves the device alone meanwhile, requests of other threads
// complete while the serving thread waits (and only then), and the I/O thread
// takes the line up again when it stops serving or the line is closed.
TEST_F(LinuxLine, AThreadServesTheLineInItsWaits) {
  TWin32Event attached("", true, false), busy("", true, false), isBusy("", true, false), resume("", true, false),
      detached("", true, false);
  std::promise<void> freed;
  std::atomic<bool> servedOk{false}, stopOk{false};
  std::thread server([&] {
    servedOk = CommOps.ServeInWaits(h, true);
    attached.Set();
    WaitForAny({&busy}, GuardMs);  // serving the line meanwhile
    isBusy.Set();
    freed.get_future().wait();  // busy: nobody serves the line
    stopOk = CommOps.ServeInWaits(h, false);
    detached.Set();
    WaitForAny({&resume}, GuardMs);
  });
  ASSERT_TRUE(attached.WaitFor(GuardMs));
  ASSERT_TRUE(servedOk);
  EXPECT_FALSE(CommOps.ServeInWaits(h, true)) << "one serving thread at a time";
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EBUSY));

  // Both ways while the serving thread waits.
  pty.WriteMaster("abc");
  EXPECT_EQ(ReadPort(3), "abc");
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_TXEMPTY));
  WritePort("out");
  EXPECT_EQ(WaitEvents(EV_TXEMPTY), EV_TXEMPTY);
  EXPECT_EQ(pty.ReadMaster(3), "out");

  // While it is busy, what arrives waits in the device.
  busy.Set();
  ASSERT_TRUE(isBusy.WaitFor(GuardMs));
  SetTimeouts(0, 0, 0);
  char buf[4];
  uint32_t got = 0;
  TRequest read;
  ASSERT_FALSE(CommOps.ReadFile(h, buf, 3, &got, &read.ov));
  pty.WriteMaster("xyz");
  EXPECT_FALSE(read.Wait(150));
  // Once it has stopped serving, the I/O thread delivers it.
  freed.set_value();
  ASSERT_TRUE(detached.WaitFor(GuardMs));
  EXPECT_TRUE(stopOk);
  ASSERT_TRUE(read.Wait());
  ASSERT_TRUE(CommOps.GetOverlappedResult(h, &read.ov, &got, false));
  EXPECT_EQ(std::string(buf, got), "xyz");
  resume.Set();
  server.join();

  // A line closed while a thread serves it closes; the thread lets go of it.
  attached.Reset();
  resume.Reset();
  std::thread again([&] {
    servedOk = CommOps.ServeInWaits(h, true);
    attached.Set();
    WaitForAny({&resume}, GuardMs);
    stopOk = CommOps.ServeInWaits(h, false);
  });
  ASSERT_TRUE(attached.WaitFor(GuardMs));
  ASSERT_TRUE(servedOk);
  WritePort("bye");
  EXPECT_EQ(pty.ReadMaster(3), "bye");
  EXPECT_TRUE(CommOps.CloseHandle(h));
  h = INVALID_HANDLE;
  resume.Set();
  again.join();
  EXPECT_FALSE(stopOk) << "the line is closed";
}
