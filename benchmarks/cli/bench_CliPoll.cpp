// vindrel-cli poll against vindrel-cli simulate on a null-modem line of two
// pseudo-terminal pairs: samples per second against the rate the line
// allows, and the CPU time per sample of each process.
//
// One poll of a QJ instrument is a request ("001?X$" CR) and its answer;
// the line allows one per
//   (request + answer bytes) x CharTime + MinBusFreeTime            (wire)
//   + three fixed 10 ms pauses of the bus engine: the simulator's receive
//     thread after the request, the master's receive thread after the
//     answer, and the master's release of the answer's frame record.
// Both limits are reported. The line between the two pseudo-terminals
// carries each byte in the time a 115200 baud line takes.
//
// The CPU time per sample comes from two runs of different length (getrusage
// of the ended children through wait4): the difference leaves out the
// start, the scan and the initialisation of the instruments.

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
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

TRun PollRun(int devices, int baud, double seconds) {
  TPtyBridge bridge(static_cast<uint32_t>(baud));
  TCliProcess sim({"simulate", "--device", bridge.PathA(), "--devices", std::to_string(devices), "--baud",
                   std::to_string(baud)});
  TRun run;
  if (!sim.WaitForOut("Answering as")) return run;
  TCliProcess poll({"poll", "--device", bridge.PathB(), "--baud", std::to_string(baud), "--mode", "config",
                    "--max-addr", std::to_string(devices - 1), "--csv", "--seconds", std::to_string(seconds)});
  poll.Wait(std::chrono::seconds(300));
  run.MasterCpu = poll.CpuSeconds();
  sim.Signal(SIGINT);
  sim.Wait(std::chrono::seconds(60));
  run.SimulatorCpu = sim.CpuSeconds();
  const auto lines = SplitLines(poll.Out());
  if (lines.size() < 3) return run;
  run.Samples = static_cast<int>(lines.size()) - 1;
  run.PollSeconds = SecondsOf(lines.back()) - SecondsOf(lines[1]);
  run.Sample = lines[1];
  return run;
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
  const double fullMs = wireMs + 3 * 10;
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

BENCHMARK_MAIN();
