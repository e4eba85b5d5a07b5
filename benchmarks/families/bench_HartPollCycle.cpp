// The poll cycle of a HART line with simulated JV instruments: transfers per
// second against the rate the line itself allows at 1200 baud, 8O1.
//
// The line allows one poll (command 143) per
//   (request + answer bytes) x 11 bits / 1200 baud
//   + the instrument's answer delay
//   + the gaps: MinBusFreeTime, one character of silence that ends the
//     answer, and the two fixed 10 ms pauses (after a frame is received,
//     after it is released).

#include <benchmark/benchmark.h>

#include <string>

#include "families/jv/JVdevice.h"
#include "families/jv/JVsimulation.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

// Mean time per poll that the line allows, over the devices.
double LimitMs(TNexComSocket& line) {
  const double bitTimeMs = 1000.0 / 1200;
  double sum = 0;
  for (int i = 0; i < line.DeviceCount(); ++i) {
    auto& d = *dynamic_cast<TJVdevice*>(line.Devices(i));
    const std::string request = d.BuildReadFrame(std::string(1, '\x8F'));
    const size_t answer = d.Simulation().Answer(request).value_or("").size();
    const double gaps = line.MinBusFreeTime + 11 * bitTimeMs + 20.0;
    sum += (request.size() + answer) * 11 * bitTimeMs + TJVSimulation::AnswerDelay + gaps;
  }
  return sum / line.DeviceCount();
}

void BM_HartPollCycle(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  setUiThread();
  SelectCommSimulation(true);
  TJVSimulation::SetDefaultSeed(1);
  TNexComSocket line;
  line.SetComNumber(61);
  TJVdevice::PutInstruments(line, devices);
  // Found and read on a fast line; polled at the line's own rate.
  line.BaudRateFixed = true;
  line.SetBaudRate(br115200);
  line.SetOpen(true);
  line.SetScan(smScanConfig);
  while (!line.ScanDone.IsSet()) Serve(5);
  line.BaudRateFixed = false;
  line.SetBaudRate(br1200);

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

BENCHMARK(BM_HartPollCycle)->Arg(4)->ArgName("instruments")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
