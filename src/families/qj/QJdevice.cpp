#include "families/qj/QJdevice.h"

#include <mutex>

#include "families/qj/QJdialogTexts.h"
#include "families/qj/QJsimulation.h"

namespace {

using R = TQJRecord;

TQJFamilyTexts& texts() {
  static TQJFamilyTexts t;
  return t;
}

}  // namespace

const TQJVariant& QJVariant() {
  // Firmware comparisons are made on numbers read as decimal text.
  constexpr double RevisionEpsilon = 1e-6;
  static const TQJVariant v{R::DeviceAdjOffset,
                            R::OutputCurrent,
                            R::HeadCaliRdWr,
                            TQJCommand::BurstStrContents,
                            TQJCommand::EmissModeOld,
                            TQJCommand::AmbientControlOld,
                            2.04,
                            2.05,
                            2.049 + RevisionEpsilon,
                            2.059 + RevisionEpsilon};
  return v;
}

TQJdevice::TQJdevice(TNexComSocket* socket) : TCustomQJdevice(socket, QJFamilyInfo(), QJVariant(), texts()) {
  simulation_ = std::make_unique<TQJSimulation>(DevIdx);
  InitSimulation();
}

TQJdevice::~TQJdevice() = default;

TNexCustomDevice* TQJdevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TQJdevice>(socket); }

void TQJdevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TCustomASCIIdevice::RegisterFamily("QJ", "QJPX5", br9600, &TQJdevice::New); });
}

void TQJdevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  PutInstrumentsOf(line, count, &TQJdevice::New, br9600);
}

TQJSimulation* TQJdevice::QJSimulation() const { return static_cast<TQJSimulation*>(Simulation()); }

void TQJdevice::InitSimulation() { ResetSimulation(); }

void TQJdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  TCustomQJdevice::WriteLanguage(lngFile, section);
  WriteQJDialogTexts(lngFile);
}

int TQJdevice::Offset() { return static_cast<int>(GetNumber(R::DeviceAdjOffset)); }
void TQJdevice::SetOffset(int v) { SetNumber(R::DeviceAdjOffset, v); }
TQJdevice::TRelayMode TQJdevice::RelayMode() { return static_cast<TRelayMode>(GetNumber(R::RelayControl)); }
void TQJdevice::SetRelayMode(TRelayMode v) { SetNumber(R::RelayControl, v); }
TQJdevice::TTriggerMode TQJdevice::TriggerMode() { return static_cast<TTriggerMode>(GetNumber(R::TriggerMode)); }
void TQJdevice::SetTriggerMode(TTriggerMode v) { SetNumber(R::TriggerMode, v); }
float TQJdevice::OutputCurrent() { return static_cast<float>(GetNumber(R::OutputCurrent)); }
void TQJdevice::SetOutputCurrent(float v) { SetNumber(R::OutputCurrent, v); }

std::string TQJdevice::DynParText(int i) { return texts().Dyn.Name(i); }
std::string TQJdevice::DynShortText(int i) { return texts().Dyn.Short(i); }
std::string TQJdevice::CallServiceText() { return texts().Named.Text("CallService"); }
std::string TQJdevice::WrongHeadParmText() { return texts().Named.Text("WrongHeadParm"); }
