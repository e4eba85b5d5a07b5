// Frames from the line to a ZKV box, and commands to the simulated box.
// The first byte chooses: bits 0..2 the command the frame answers, bit 3 a
// box at bus address 5 (else 0), bit 4 the rest is a command for the
// simulated box instead of a frame for the device. Head lists, head
// addresses in front of items, bursts of several heads, calibration data.

#include <memory>

#include "FuzzSupport.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsimulation.h"
#include "serial/UiDispatcher.h"

namespace {

struct TSetup {
  TNexComSocket line;
  std::shared_ptr<TZKVdevice> dev;
  TZKVSimulation sim;
  TSetup() {
    setUiThread();
    TZKVdevice::Register();
    dev = TNexCustomDevice::Create<TZKVdevice>(&line);
    sim.Seed(1);
  }
};

constexpr const char* Commands[8] = {"XU", "HC", "2E", "X$", "XA", "1CFDT", "BR", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode & 16) {
    s.sim.Restore();
    s.sim.Answer(rest, 0);
    return 0;
  }
  for (TAsciiSection sec : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                            TAsciiSection::Control})
    s.dev->SetSection(sec, s.sim.Section(sec));
  s.dev->SetDevAddrNo(mode & 8 ? 5 : 0);
  TFrameMsg f;
  fuzz::FillFrame(f, fuzz::Bytes(data + 1, size - 1));
  f.Cmd = Commands[mode & 7];
  s.dev->IsFrameForDevice(f);
  s.dev->GetFrameAddress(f);
  const bool forDevice = s.dev->ProcessFrame(f);
  if (forDevice && f.Result != 2 && f.PostProcess) f.PostProcess();
  s.dev->BuildAnswerPrefix("X$");
  return 0;
}
