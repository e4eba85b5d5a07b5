// Frames from the line to a QJ device that has been read: answers, burst
// strings, raw converter-word bursts, refusals, foreign addresses. The first
// byte chooses a few receive conditions; the rest is the frame.

#include <memory>

#include "FuzzSupport.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"
#include "serial/UiDispatcher.h"

namespace {

struct TSetup {
  TNexComSocket line;
  std::shared_ptr<TQJdevice> dev;
  TSetup() {
    setUiThread();
    TQJdevice::Register();
    dev = TNexCustomDevice::Create<TQJdevice>(&line);
    dev->SetDevAddrNo(0);
    dev->AllowShowErrorMessages = false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  // Every input starts from the instrument's own record.
  for (TAsciiSection sec : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                            TAsciiSection::Control, TAsciiSection::Service})
    s.dev->SetSection(sec, s.dev->QJSimulation()->Section(sec));
  TFrameMsg f;
  fuzz::FillFrame(f, fuzz::Bytes(data + 1, size - 1));
  if (mode & 1) f.Cmd = "X$";
  if ((mode & 2) && f.Count > 0) {
    // A character with a receive error.
    f.CommErrors = 0x08;
    f.ErrorBytes[(mode >> 2) % f.Count] = 0x08;
  }
  s.dev->IsFrameForDevice(f);
  s.dev->GetFrameAddress(f);
  const bool forDevice = s.dev->ProcessFrame(f);
  if (forDevice && f.Result != 2 && f.PostProcess) f.PostProcess();
  return 0;
}
