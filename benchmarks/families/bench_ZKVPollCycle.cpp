// Polling one simulated ZKV box with eight heads at 115200 baud: polls per
// second against the rate the line allows for the same frames.
//
// The line allows one poll («?X$», answered by the burst string of every
// head, the box temperature and the trigger) per
//   (request + answer bytes) x CharTime + answer delay
//   + the effective bus gap (the line's or the device's MinBusFreeTime,
//     whichever is longer),
// where the answer delay is what the simulated instrument waits between the
// end of the request and its first answer byte.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <string>

#include "bus/NexComSocket.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsimulation.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

void BM_ZKVPollCycle(benchmark::State& state) {
  const int heads = static_cast<int>(state.range(0));
  setUiThread();
  SelectCommSimulation(true);
  TAsciiSimulation::SetDefaultSeed(1);
  TNexComSocket line;
  line.SetComNumber(63);
  TZKVdevice::PutInstruments(line, 1);
  auto& box = *dynamic_cast<TZKVdevice*>(line.Devices(0));
  std::vector<int> addresses(static_cast<size_t>(heads));
  std::iota(addresses.begin(), addresses.end(), 1);
  box.ZKVSimulation()->SetHeads(addresses);
  line.BaudRateFixed = true;
  line.SetBaudRate(br115200);
  line.SetOpen(true);
  // Each request the box answers («?X$» while polling), counted on the line.
  std::atomic<int> answered{0};
  RegisterSimAnswer(line.ComNumber(), [&](const uint8_t* written, uint8_t* answer, int baud, int& delay, int& length) {
    ++answered;
    return line.SimulateAnswer(written, answer, baud, delay, length);
  });
  line.SetScan(smScanConfig);
  while (!line.ScanDone.IsSet()) Serve(5);

  double polls = 0, transfers = 0, seconds = 0;
  for (auto _ : state) {
    const int before = line.TransferCount;
    const int answeredBefore = answered;
    const uint32_t t0 = TimeGetTime();
    line.SetPollDynamicData(true);
    Serve(10000);  // the UI thread serves the line meanwhile
    line.SetPollDynamicData(false);
    seconds += (TimeGetTime() - t0) / 1000.0;
    transfers += line.TransferCount - before;
    polls += answered - answeredBefore;
  }
  const double ct = line.CharTime();
  const double answerDelay = 2 * std::lround(ct + 1);  // modem lines up, then the first byte
  const std::string request = box.BuildReadFrame("X$");
  const size_t answer = box.ZKVSimulation()->Answer(request, 0).value_or("").size();
  const double limitMs = (request.size() + answer) * ct + answerDelay +
                         std::max(line.EffectiveBusGap(), box.MinBusFreeTime.load());
  const double achieved = polls / seconds;
  state.counters["initialised"] = box.Initialized() ? 1 : 0;
  state.counters["heads"] = box.HeadCount();
  state.counters["answer_bytes"] = static_cast<double>(answer);
  state.counters["polls_per_s"] = achieved;
  state.counters["transfers_per_s"] = transfers / seconds;
  state.counters["limit_per_s"] = 1000.0 / limitMs;
  state.counters["ratio"] = achieved * limitMs / 1000.0;
  state.counters["retries"] = line.RetryCount.load();
  line.SetOpen(false);
}

}  // namespace

BENCHMARK(BM_ZKVPollCycle)->Arg(8)->ArgName("heads")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
