// The poll cycle of a simulated ASCII line at 9600 baud with a YD at address
// 0 and WQ instruments at 1..3: transfers per second against the rate the
// line itself allows.
//
// The line allows one poll («?X$») per
//   (request + answer bytes) x CharTime
//   + the answer delay (an ASCII line watches no modem lines: one character
//     time until they rise, one more before the first byte)
//   + the effective bus gap (the line's or the device's MinBusFreeTime,
//     whichever is longer),
// averaged over the devices' own frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "families/wq/WQdevice.h"
#include "families/yd/YDdevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

double LimitMs(TNexComSocket& line) {
  const double ct = line.CharTime();
  const double answerDelay = 2 * std::lround(ct + 1);
  double sum = 0;
  for (int i = 0; i < line.DeviceCount(); ++i) {
    auto& d = *dynamic_cast<TAsciiTableDevice*>(line.Devices(i));
    const std::string request = d.BuildReadFrame("X$");
    const size_t answer = d.Simulation()->Answer(request, 0).value_or("").size();
    sum += (request.size() + answer) * ct + answerDelay +
           std::max(line.EffectiveBusGap(), static_cast<uint32_t>(d.MinBusFreeTime.load()));
  }
  return sum / line.DeviceCount();
}

void BM_WQYDPollCycle(benchmark::State& state) {
  setUiThread();
  SelectCommSimulation(true);
  TAsciiSimulation::SetDefaultSeed(1);
  TWQDevice::Register();
  TYDdevice::Register();
  TNexComSocket line;
  line.SetComNumber(63);
  line.BaudRateFixed = true;
  line.SetBaudRate(br9600);
  line.SetProtocolName(AsciiProtocolName);
  line.SetDeviceCount(4);
  for (int i = 0; i < 4; ++i) {
    TNexCustomDevice* generic = line.Devices(i);
    generic->SetDevAddrNo(i);
    if (TNexCustomDevice* d = line.ChangeDevice(generic, i == 0 ? &TYDdevice::New : &TWQDevice::New))
      d->SetDevBaudRate(br9600);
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

BENCHMARK(BM_WQYDPollCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
