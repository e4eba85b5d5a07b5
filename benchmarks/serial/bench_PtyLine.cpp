// What the serial layer adds on a kernel pseudo-terminal, against a bare
// poll/read/write loop on the same pty pair in the same run.
//
// ByteToEvent: a byte written on the master side until the waiting thread
// wakes: bare, it sleeps in poll() on the slave; through the operations
// table, in a pending WaitCommEvent (EV_RXCHAR) that the port's I/O thread
// completes; through TNexComPort, in OnRxChar run on the UI thread by the
// event thread.
// RoundTrip32: 32 bytes out of the port, echoed by the master side, and read
// back in full.
//
// Each iteration is timed on its own; the counters give the median and the
// 90th percentile in microseconds.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/CommOps.h"
#include "serial/NexComport.h"
#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"

namespace {

constexpr int Port = 40;
using Clock = std::chrono::steady_clock;

// The one pty pair every benchmark of the run uses.
struct TPty {
  TPty() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    path = name;
    TSerialPortMap::Assign(Port, path);
  }
  int master = -1;
  std::string path;
};

TPty& pty() {
  static TPty p;
  return p;
}

void readAll(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) throw std::runtime_error("nothing arrived");
    const ssize_t r = read(fd, buf + got, n - got);
    if (r > 0) got += static_cast<size_t>(r);
  }
}

void writeAll(int fd, const char* buf, size_t n) {
  if (write(fd, buf, n) != static_cast<ssize_t>(n)) throw std::runtime_error("short write");
}

// The slave opened plainly, in raw mode.
int openBare() {
  const int fd = open(pty().path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios t;
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// Times each iteration; reports median and 90th percentile.
class TSamples {
public:
  void Add(benchmark::State& state, Clock::time_point start) {
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    samples_.push_back(s * 1e6);
  }
  void Report(benchmark::State& state) {
    if (samples_.empty()) return;
    std::sort(samples_.begin(), samples_.end());
    state.counters["median_us"] = samples_[samples_.size() / 2];
    state.counters["p90_us"] = samples_[samples_.size() * 9 / 10];
  }

private:
  std::vector<double> samples_;
};

struct TRequest {
  TWin32Event event{"", true, false};
  TOverlapped ov;
  TRequest() { ov.Event = &event; }
};

void BM_ByteToEvent_Bare(benchmark::State& state) {
  const int fd = openBare();
  const int master = pty().master;
  TSamples samples;
  char c = 'x';
  for (auto _ : state) {
    const auto start = Clock::now();
    writeAll(master, &c, 1);
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5000);
    samples.Add(state, start);
    readAll(fd, &c, 1);
  }
  samples.Report(state);
  close(fd);
}

void BM_ByteToEvent_CommOps(benchmark::State& state) {
  const THandle h = CommOps.CreateFileA(ComPortName(Port).c_str());
  if (h == INVALID_HANDLE) return state.SkipWithError("open failed");
  TCommTimeouts t;
  t.ReadIntervalTimeout = MAXDWORD_VALUE;  // reads take what is there
  CommOps.SetCommTimeouts(h, &t);
  CommOps.SetCommMask(h, EV_RXCHAR);
  const int master = pty().master;
  TSamples samples;
  TRequest wait, read;
  char c = 'x';
  uint32_t events = 0, n = 0;
  for (auto _ : state) {
    CommOps.WaitCommEvent(h, &events, &wait.ov);
    const auto start = Clock::now();
    writeAll(master, &c, 1);
    WaitForAny({&wait.event}, 5000);
    samples.Add(state, start);
    CommOps.GetOverlappedResult(h, &wait.ov, &n, false);
    CommOps.ReadFile(h, &c, 1, &n, &read.ov);
  }
  samples.Report(state);
  CommOps.CloseHandle(h);
}

void BM_ByteToEvent_PortOnUiThread(benchmark::State& state) {
  TNexComPort port;
  port.SetComNumber(Port);
  port.SetMonitorEvents({evRxChar});
  TWin32Event arrived("", true, false);
  char c = 'x';
  port.OnRxChar = [&](TNexComPort* p, int) {
    p->Read(&c, 1);
    arrived.Set();
  };
  port.SetOpen(true);
  const int master = pty().master;
  TSamples samples;
  for (auto _ : state) {
    arrived.Reset();
    const auto start = Clock::now();
    writeAll(master, &c, 1);
    WaitForAny({&arrived}, 5000);  // serves the event thread's call
    samples.Add(state, start);
  }
  samples.Report(state);
  port.SetOpen(false);
}

void BM_RoundTrip32_Bare(benchmark::State& state) {
  const int fd = openBare();
  const int master = pty().master;
  TSamples samples;
  char out[32], echo[32], back[32];
  std::fill_n(out, 32, 'a');
  for (auto _ : state) {
    const auto start = Clock::now();
    writeAll(fd, out, 32);
    readAll(master, echo, 32);
    writeAll(master, echo, 32);
    readAll(fd, back, 32);
    samples.Add(state, start);
  }
  samples.Report(state);
  close(fd);
}

void BM_RoundTrip32_CommOps(benchmark::State& state) {
  const THandle h = CommOps.CreateFileA(ComPortName(Port).c_str());
  if (h == INVALID_HANDLE) return state.SkipWithError("open failed");
  TCommTimeouts t;  // all 0: a read waits for its full count
  CommOps.SetCommTimeouts(h, &t);
  const int master = pty().master;
  TSamples samples;
  TRequest write, read;
  char out[32], echo[32], back[32];
  std::fill_n(out, 32, 'a');
  uint32_t n = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!CommOps.WriteFile(h, out, 32, &n, &write.ov)) CommOps.GetOverlappedResult(h, &write.ov, &n, true);
    CommOps.ReadFile(h, back, 32, &n, &read.ov);
    readAll(master, echo, 32);
    writeAll(master, echo, 32);
    CommOps.GetOverlappedResult(h, &read.ov, &n, true);
    samples.Add(state, start);
  }
  samples.Report(state);
  CommOps.CloseHandle(h);
}

}  // namespace

BENCHMARK(BM_ByteToEvent_Bare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteToEvent_CommOps)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteToEvent_PortOnUiThread)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundTrip32_Bare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoundTrip32_CommOps)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
