// Frames from the line to a YW device: answers of the short dialect,
// refusals before and after the initialisation (absent settings), bursts,
// answers with and without the address. The first byte chooses the command
// the frame answers and whether the device counts as initialised; the rest
// is the frame.

#include <memory>

#include "FuzzSupport.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YWdevice.h"
#include "serial/UiDispatcher.h"

namespace {

class TFuzzYW : public TYWdevice {
public:
  using TYWdevice::TYWdevice;
  void SetInitialisedFlag(bool v) { initialized_ = v; }
};

struct TSetup {
  TNexComSocket line;
  std::shared_ptr<TFuzzYW> dev;
  TSetup() {
    setUiThread();
    TCustomYVYWdevice::Register();
    dev = TNexCustomDevice::Create<TFuzzYW>(&line);
    dev->SetDevAddrNo(0);
  }
};

constexpr const char* Commands[8] = {"XU", "V", "G", "X$", "XA", "D", "T", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  for (TAsciiSection sec : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                            TAsciiSection::Control})
    s.dev->SetSection(sec, s.dev->YVYWSimulation()->Section(sec));
  s.dev->SetInitialisedFlag(mode & 8);
  TFrameMsg f;
  fuzz::FillFrame(f, fuzz::Bytes(data + 1, size - 1));
  f.Cmd = Commands[mode & 7];
  s.dev->IsFrameForDevice(f);
  s.dev->GetFrameAddress(f);
  const bool forDevice = s.dev->ProcessFrame(f);
  if (forDevice && f.Result != 2 && f.PostProcess) f.PostProcess();
  return 0;
}
