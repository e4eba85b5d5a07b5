// The poll cycle of an ASCII line with simulated ZQ instruments at 38400
// baud: transfers per second against the rate the line itself allows.
//
// The line allows one poll («?X$») per
//   (request + answer bytes) x CharTime
//   + the answer delay (an ASCII line watches no modem lines: one character
//     time until they rise, one more before the first byte)
//   + MinBusFreeTime and the two fixed 10 ms pauses (after a frame is
//     received, after it is released).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "families/zq/ZQdevice.h"
#include "families/zq/ZQsimulation.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

// Mean time per poll that the line allows, over the devices.
double LimitMs(TNexComSocket& line) {
  const double ct = line.CharTime();
  const double answerDelay = 2 * std::lround(ct + 1);
  double sum = 0;
  for (int i = 0; i < line.DeviceCount(); ++i) {
    auto& d = *dynamic_cast<TZQdevice*>(line.Devices(i));
    const std::string request = d.BuildReadFrame("X$");
    const size_t answer = d.ZQSimulation()->Answer(request, 0).value_or("").size();
    sum += (request.size() + answer) * ct + answerDelay + d.MinBusFreeTime + 20.0;
  }
  return sum / line.DeviceCount();
}

void BM_ZQPollCycle(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  setUiThread();
  SelectCommSimulation(true);
  TAsciiSimulation::SetDefaultSeed(1);
  TNexComSocket line;
  line.SetComNumber(62);
  TZQdevice::PutInstruments(line, devices);
  line.BaudRateFixed = true;
  line.SetBaudRate(br38400);
  line.SetOpen(true);
  line.SetScan(smScanConfig);
  while (!line.ScanDone.IsSet()) Serve(5);

  double transfers = 0, seconds = 0;
  for (auto _ : state) {
    const int before = line.TransferCount;
    const uint32_t t0 = TimeGetTime();
    line.SetPollDynamicData(true);
    Serve(10000);  // the UI thread serves the line meanwhile
    line.SetPollDynamicData(false);
    seconds += (TimeGetTime() - t0) / 1000.0;
    transfers += line.TransferCount - before;
  }
  const double limit = 1000.0 / LimitMs(line);
  const double achieved = transfers / seconds;
  state.counters["initialised"] = line.DeviceCount();
  state.counters["transfers_per_s"] = achieved;
  state.counters["limit_per_s"] = limit;
  state.counters["ratio"] = achieved / limit;
  state.counters["retries"] = line.RetryCount.load();
  line.SetOpen(false);
}

}  // namespace

BENCHMARK(BM_ZQPollCycle)->Arg(4)->ArgName("instruments")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
