// Frames from the line to a WQ or a YD device that has been read, or to
// their simulated instruments. The first byte chooses:
//   bit 0: YD (else WQ); bit 1: WQ firmware below 1.07 (its offset width);
//   bit 2: the frame answers "X$"; bit 3: the frame goes to the simulated
//   instrument instead, whose answer must be sound.
// The rest is the frame.

#include <memory>

#include "../tests/families/ascii/AnswerCheck.h"
#include "FuzzSupport.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQsimulation.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDsimulation.h"
#include "serial/UiDispatcher.h"

namespace {

class TFuzzWQ : public TWQDevice {
public:
  using TWQDevice::TWQDevice;
  using TWQDevice::UseTable;
};

struct TSetup {
  TNexComSocket line;
  std::shared_ptr<TFuzzWQ> wq;
  std::shared_ptr<TYDdevice> yd;
  TSetup() {
    setUiThread();
    TWQDevice::Register();
    TYDdevice::Register();
    wq = TNexCustomDevice::Create<TFuzzWQ>(&line);
    yd = TNexCustomDevice::Create<TYDdevice>(&line);
    for (TAsciiTableDevice* d : {static_cast<TAsciiTableDevice*>(wq.get()), static_cast<TAsciiTableDevice*>(yd.get())}) {
      d->SetDevAddrNo(0);
      d->AllowShowErrorMessages = false;
    }
  }
};

void toSimulation(TAsciiSimulation& sim, const TAsciiCommandTable& table, const std::string& frame, int extra) {
  const auto answer = sim.Answer(frame + "\r", 0);
  if (!answer || answer->empty()) return;
  const TAsciiCommand* e = nullptr;
  if (frame.starts_with("?"))
    if (const int i = table.FindCode(frame.substr(1)); i > 0 && table[i].HasField()) e = &table[i];
  const std::string fault = AsciiAnswerFault(e ? *e : TAsciiCommand{}, *answer, extra);
  fuzz::Check(fault.empty() || (!e && fault == "not the entry's answer"), frame + " -> " + *answer + ": " + fault);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const bool yd = mode & 1;
  const bool oldFirmware = mode & 2;
  const std::string text = fuzz::Bytes(data + 1, size - 1);
  TAsciiTableDevice& dev = yd ? static_cast<TAsciiTableDevice&>(*s.yd) : *s.wq;
  if (mode & 8) {
    if (yd) {
      TYDSimulation sim;
      sim.Seed(1);
      toSimulation(sim, YDCommandTable(), text.substr(0, text.find('\r')), 0);
    } else {
      TWQSimulation sim;
      sim.Seed(1);
      sim.SetNumber(TWQRecord::RevisionCode, oldFirmware ? 1.06 : 1.07);
      toSimulation(sim, oldFirmware ? WQOldFirmwareCommandTable() : WQCommandTable(), text.substr(0, text.find('\r')),
                   1);
    }
    return 0;
  }
  // Every input starts from the instrument's own record.
  for (TAsciiSection sec : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                            TAsciiSection::Control, TAsciiSection::Service})
    dev.SetSection(sec, dev.Simulation()->Section(sec));
  if (!yd) s.wq->UseTable(oldFirmware ? WQOldFirmwareCommandTable() : WQCommandTable());
  TFrameMsg f;
  fuzz::FillFrame(f, text);
  if (mode & 4) f.Cmd = "X$";
  dev.IsFrameForDevice(f);
  dev.GetFrameAddress(f);
  const bool forDevice = dev.ProcessFrame(f);
  if (forDevice && f.Result != 2 && f.PostProcess) f.PostProcess();
  return 0;
}
