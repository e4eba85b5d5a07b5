// vindrel-cli poll against vindrel-cli simulate on a null-modem line of two
// pseudo-terminal pairs: samples per second against the rate the line
// allows, and the CPU time per sample of each process.
//
// One poll of a QJ instrument is a request ("001?X$" CR) and its answer;
// the line allows one per
//   (request + answer bytes) x CharTime + the bus gap (20 ms on a real port)
// since the gap runs from the end of the answer, alongside its processing.
// In BM_PollAgainstSimulate the line between the two pseudo-terminals
// carries each byte in the time a 115200 baud line takes.
//
// BM_PollAgainstBareLoop runs, on one such line at 115200 baud and one
// instrument program, a bare blocking loop written here (write the request,
// read to the end of the answer, next address) and then the poll with the
// given --gap (-1: none given): samples per second and CPU time per sample
// of each.
//
// The CPU time per sample comes from two runs of different length (getrusage
// of the ended children through wait4): the difference leaves out the
// start, the scan and the initialisation of the instruments.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "PtyBridge.h"
#include "recording/FormatProfile.h"

namespace {

struct TRun {
  int Samples = 0;
  double PollSeconds = 0;  // first to last sample
  double MasterCpu = 0, SimulatorCpu = 0;
  std::string Sample;      // one CSV line, for the byte count
};

double SecondsOf(const std::string& iso) {
  TDateTimeParts p;
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%d", &p.Year, &p.Month, &p.Day, &p.Hour, &p.Minute, &p.Second,
                  &p.MilliSecond) != 7)
    return 0;
  return EncodeDateTime(p) * 86400.0;
}

// The poll alone, against an instrument program already running.
TRun PollOnly(const std::string& path, int devices, int baud, double seconds, int gap) {
  std::vector<std::string> args{"poll",       "--device", path, "--baud", std::to_string(baud), "--mode", "config",
                                "--max-addr", std::to_string(devices - 1), "--csv", "--seconds",
                                std::to_string(seconds)};
  if (gap >= 0) args.insert(args.end(), {"--gap", std::to_string(gap)});
  TCliProcess poll(args);
  TRun run;
  poll.Wait(std::chrono::seconds(300));
  run.MasterCpu = poll.CpuSeconds();
  const auto lines = SplitLines(poll.Out());
  if (lines.size() < 3) return run;
  run.Samples = static_cast<int>(lines.size()) - 1;
  run.PollSeconds = SecondsOf(lines.back()) - SecondsOf(lines[1]);
  run.Sample = lines[1];
  return run;
}

TRun PollRun(int devices, int baud, double seconds) {
  TPtyBridge bridge(static_cast<uint32_t>(baud));
  TCliProcess sim({"simulate", "--device", bridge.PathA(), "--devices", std::to_string(devices), "--baud",
                   std::to_string(baud)});
  if (!sim.WaitForOut("Answering as")) return {};
  TRun run = PollOnly(bridge.PathB(), devices, baud, seconds, -1);
  sim.Signal(SIGINT);
  sim.Wait(std::chrono::seconds(60));
  run.SimulatorCpu = sim.CpuSeconds();
  return run;
}

double ThreadCpuSeconds() {
  rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TBareRun {
  long Samples = 0;
  double Seconds = 0, CpuSeconds = 0;
};

// The plainest master there is: for each address, write the request and read
// until the answer's line feed.
TBareRun BareLoop(const std::string& path, int devices, double seconds) {
  TBareRun run;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return run;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  // What the instrument program may still say as it starts is not waited for.
  usleep(300000);
  tcflush(fd, TCIOFLUSH);
  const double cpu0 = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  char buf[256];
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (elapsed() < seconds) {
    for (int a = 0; a < devices; ++a) {
      char request[16];
      if (a == 0)
        std::snprintf(request, sizeof request, "?X$\r");
      else
        std::snprintf(request, sizeof request, "%03d?X$\r", a);
      if (write(fd, request, std::strlen(request)) < 0) break;
      for (bool end = false; !end;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) {
          close(fd);
          return {};
        }
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
          close(fd);
          return {};
        }
        end = std::memchr(buf, '\n', static_cast<size_t>(n)) != nullptr;
      }
      ++run.Samples;
    }
  }
  run.Seconds = elapsed();
  run.CpuSeconds = ThreadCpuSeconds() - cpu0;
  close(fd);
  return run;
}

void BM_PollAgainstBareLoop(benchmark::State& state) {
  const int gap = static_cast<int>(state.range(0));
  constexpr int Devices = 4, Baud = 115200;
  TBareRun bare;
  TRun shortRun, longRun;
  for (auto _ : state) {
    TPtyBridge bridge(Baud);
    TCliProcess sim({"simulate", "--device", bridge.PathA(), "--devices", std::to_string(Devices), "--baud",
                     std::to_string(Baud)});
    if (!sim.WaitForOut("Answering as")) break;
    bare = BareLoop(bridge.PathB(), Devices, 5);
    shortRun = PollOnly(bridge.PathB(), Devices, Baud, 3, gap);
    longRun = PollOnly(bridge.PathB(), Devices, Baud, 13, gap);
    sim.Signal(SIGINT);
    sim.Wait(std::chrono::seconds(60));
  }
  if (bare.Samples == 0 || longRun.Samples < 2 || longRun.Samples <= shortRun.Samples) {
    state.SkipWithError(("no samples: bare " + std::to_string(bare.Samples) + ", polls " +
                         std::to_string(shortRun.Samples) + " and " + std::to_string(longRun.Samples))
                            .c_str());
    return;
  }
  const double bareRate = bare.Samples / bare.Seconds;
  const double bareCpu = bare.CpuSeconds / bare.Samples * 1e6;
  const double rate = (longRun.Samples - 1) / longRun.PollSeconds;
  const double cpu = (longRun.MasterCpu - shortRun.MasterCpu) / (longRun.Samples - shortRun.Samples) * 1e6;
  state.counters["bare_samples_per_s"] = bareRate;
  state.counters["bare_cpu_us_per_sample"] = bareCpu;
  state.counters["poll_samples_per_s"] = rate;
  state.counters["poll_cpu_us_per_sample"] = cpu;
  state.counters["rate_ratio"] = rate / bareRate;
  state.counters["cpu_ratio"] = cpu / bareCpu;
}

void BM_PollAgainstSimulate(benchmark::State& state) {
  const int baud = static_cast<int>(state.range(0));
  const int devices = static_cast<int>(state.range(1));
  TRun shortRun, longRun;
  for (auto _ : state) {
    shortRun = PollRun(devices, baud, 3);
    longRun = PollRun(devices, baud, 13);
  }
  if (longRun.Samples < 2 || longRun.Samples <= shortRun.Samples) {
    state.SkipWithError("the poll delivered no samples");
    return;
  }
  const double charMs = 10000.0 / baud;  // 10 bits per character
  // "001?X$" CR and "001!T0277.3 I0030.4 XJ0029.6 XT0" CR LF.
  const double bytes = 7 + 34;
  const double wireMs = bytes * charMs + 1;  // MinBusFreeTime of an ASCII line
  const double fullMs = bytes * charMs + 20;  // the bus gap of a real port
  const double achieved = (longRun.Samples - 1) / longRun.PollSeconds;
  const double dSamples = longRun.Samples - shortRun.Samples;
  state.counters["samples_per_s"] = achieved;
  state.counters["limit_per_s"] = 1000.0 / fullMs;
  state.counters["ratio"] = achieved / (1000.0 / fullMs);
  state.counters["wire_limit_per_s"] = 1000.0 / wireMs;
  state.counters["wire_ratio"] = achieved / (1000.0 / wireMs);
  state.counters["poll_cpu_us_per_sample"] = (longRun.MasterCpu - shortRun.MasterCpu) / dSamples * 1e6;
  state.counters["simulate_cpu_us_per_sample"] = (longRun.SimulatorCpu - shortRun.SimulatorCpu) / dSamples * 1e6;
}

}  // namespace

BENCHMARK(BM_PollAgainstSimulate)
    ->Args({115200, 4})
    ->ArgNames({"baud", "devices"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_PollAgainstBareLoop)
    ->Arg(1)
    ->ArgName("gap")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
