// The poll cycle of an ASCII line at 38400 baud with two simulated YW and two
// simulated YV instruments: transfers per second against the rate the line
// itself allows.
//
// The line allows one poll ("?X$") per
//   (request + answer bytes) x CharTime + answer delay + MinBusFreeTime
//   + the two fixed 10 ms pauses (after a frame is received, after it is
//     released),
// where the answer delay is what the simulated line waits between the end of
// the request and the first answer byte.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

double LimitMs(TNexComSocket& line) {
  const double ct = line.CharTime();
  const double answerDelay = 2 * std::lround(ct + 1);  // modem lines up, then the first byte
  double sum = 0;
  for (int i = 0; i < line.DeviceCount(); ++i) {
    auto& d = *dynamic_cast<TCustomYVYWdevice*>(line.Devices(i));
    const std::string request = d.BuildReadFrame("X$");
    const size_t answer = d.YVYWSimulation()->Answer(request, 0).value_or("").size();
    sum += (request.size() + answer) * ct + answerDelay + d.MinBusFreeTime + 20.0;
  }
  return sum / line.DeviceCount();
}

void BM_YVYWPollCycle(benchmark::State& state) {
  setUiThread();
  SelectCommSimulation(true);
  TAsciiSimulation::SetDefaultSeed(1);
  TCustomYVYWdevice::Register();
  TNexComSocket line;
  line.SetComNumber(62);
  line.BaudRateFixed = true;
  line.SetBaudRate(br38400);
  line.SetProtocolName(AsciiProtocolName);
  line.SetDeviceCount(4);
  for (int i = 0; i < 4; ++i) {
    TNexCustomDevice* generic = line.Devices(i);
    generic->SetDevAddrNo(i);
    if (TNexCustomDevice* d = line.ChangeDevice(generic, i < 2 ? &TYWdevice::New : &TYVdevice::New))
      d->SetDevBaudRate(br38400);
    line.FreeReplacedDevice();
  }
  line.SetOpen(true);
  line.SetScan(smScanConfig);
  while (!line.ScanDone.IsSet()) Serve(5);

  double transfers = 0, seconds = 0;
  for (auto _ : state) {
    const int before = line.TransferCount;
    const uint32_t t0 = TimeGetTime();
    line.SetPollDynamicData(true);
    Serve(5000);  // the UI thread serves the line meanwhile
    line.SetPollDynamicData(false);
    seconds += (TimeGetTime() - t0) / 1000.0;
    transfers += line.TransferCount - before;
  }
  int initialised = 0;
  for (int i = 0; i < line.DeviceCount(); ++i) initialised += line.Devices(i)->Initialized() ? 1 : 0;
  const double limit = 1000.0 / LimitMs(line);
  const double achieved = transfers / seconds;
  state.counters["initialised"] = initialised;
  state.counters["transfers_per_s"] = achieved;
  state.counters["limit_per_s"] = limit;
  state.counters["ratio"] = achieved / limit;
  state.counters["retries"] = line.RetryCount.load();
  line.SetOpen(false);
}

}  // namespace

BENCHMARK(BM_YVYWPollCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
