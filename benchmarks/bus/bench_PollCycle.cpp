// The poll cycle on the simulated line: transfers per second against the
// rate the line itself allows, and the CPU time each transfer costs.
//
// The line allows one transfer per
//   (request + answer bytes) x CharTime + answer delay
//   + the effective bus gap (the line's or the device's MinBusFreeTime,
//     whichever is longer; it runs alongside the answer's processing),
// where the answer delay is what the simulated instrument waits between the
// end of the request and its first answer byte. The CPU time is given for the
// whole process and for the bus engine's threads alone (without the threads
// that play the simulated line and its instruments).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include "bus/NexComSocket.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

// User + system time and context switches of the whole process (all threads).
struct TUsage {
  double cpuSeconds;
  double switches;
};

TUsage Usage() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
          static_cast<double>(u.ru_nvcsw + u.ru_nivcsw)};
}

// CPU time in seconds of the threads that play the line and its instruments:
// the simulated port's own threads and the UI thread, which computes the
// instruments' answers (and also runs the frames' short post-processing).
// The rest is the bus engine's: requester, transfer and receive threads.
double SimulationCpuSeconds() {
  double ns = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != "comm-sim" && task.path().filename() != self) continue;
    double onCpu = 0;
    std::ifstream(task.path() / "schedstat") >> onCpu;  // nanoseconds on the CPU
    ns += onCpu;
  }
  return ns / 1e9;
}

// Mean time per poll that the line allows, over the devices' frames.
double LimitMs(TTestBus& bus) {
  TNexComSocket& s = bus.Socket();
  const double ct = s.CharTime();
  const double answerDelay = 2 * (ct + 1);  // modem lines up, then the first byte
  double sum = 0;
  for (int i = 0; i < s.DeviceCount(); ++i) {
    TTestDevice& d = bus.Device(i);
    // The answer as the instrument gives it now (its value counts up).
    const std::string request = d.BuildReadFrame("V");
    std::string answer;
    int delay = 0;
    d.SimulateAnswer(request, answer, static_cast<int>(s.BaudRateBps()), delay);
    sum += (request.size() + answer.size()) * ct + answerDelay + std::max(s.EffectiveBusGap(), d.MinBusFreeTime.load());
  }
  return sum / s.DeviceCount();
}

void BM_PollCycle(benchmark::State& state) {
  const int baud = static_cast<int>(state.range(0));
  const int devices = static_cast<int>(state.range(1));
  std::vector<int64_t> addresses(static_cast<size_t>(devices));
  std::iota(addresses.begin(), addresses.end(), devices > 1 ? 1 : 0);
  TTestInstruments::Place({addresses.begin(), addresses.end()});
  TTestBus bus(60, baud == 9600 ? br9600 : br115200);
  bus.Configure(addresses);
  bus.Open();
  bus.Connect();
  TNexComSocket& s = bus.Socket();

  double transfers = 0, seconds = 0, cpu = 0, simCpu = 0, switches = 0;
  for (auto _ : state) {
    const int before = s.TransferCount;
    const TUsage u0 = Usage();
    const double sim0 = SimulationCpuSeconds();
    const uint32_t t0 = TimeGetTime();
    s.SetPollDynamicData(true);
    TWin32Event never("", true, false);
    WaitForAny({&never}, 3000);  // the UI thread serves the line meanwhile
    s.SetPollDynamicData(false);
    seconds += (TimeGetTime() - t0) / 1000.0;
    const TUsage u1 = Usage();
    simCpu += SimulationCpuSeconds() - sim0;
    cpu += u1.cpuSeconds - u0.cpuSeconds;
    switches += u1.switches - u0.switches;
    transfers += s.TransferCount - before;
  }
  const double limit = 1000.0 / LimitMs(bus);
  const double achieved = transfers / seconds;
  state.counters["transfers_per_s"] = achieved;
  state.counters["limit_per_s"] = limit;
  state.counters["ratio"] = achieved / limit;
  state.counters["cpu_us_per_transfer"] = transfers > 0 ? cpu / transfers * 1e6 : 0;
  state.counters["engine_cpu_us_per_transfer"] = transfers > 0 ? (cpu - simCpu) / transfers * 1e6 : 0;
  state.counters["switches_per_transfer"] = transfers > 0 ? switches / transfers : 0;
}

}  // namespace

BENCHMARK(BM_PollCycle)
    ->ArgsProduct({{9600, 115200}, {1, 8}})
    ->ArgNames({"baud", "devices"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
