#include "families/wq/WQdevice.h"

#include <mutex>

#include "families/wq/WQdialogTexts.h"
#include "families/wq/WQsimulation.h"

namespace {

using R = TWQRecord;

TQJFamilyTexts& texts() {
  static TQJFamilyTexts t;
  return t;
}

}  // namespace

TWQDevice::TWQDevice(TNexComSocket* socket) : TCustomQJdevice(socket, WQFamilyInfo(), WQVariant(), texts()) {
  simulation_ = std::make_unique<TWQSimulation>(DevIdx);
  InitSimulation();
}

TWQDevice::~TWQDevice() = default;

TNexCustomDevice* TWQDevice::New(TNexComSocket* socket) { return TNexCustomDevice::NewDevice<TWQDevice>(socket); }

void TWQDevice::Register() {
  static std::once_flag once;
  std::call_once(once, [] { TCustomASCIIdevice::RegisterFamily("WQ", "WQPMRKSV", br9600, &TWQDevice::New); });
}

void TWQDevice::PutInstruments(TNexComSocket& line, int count) {
  Register();
  PutInstrumentsOf(line, count, &TWQDevice::New, br9600);
}

TWQSimulation* TWQDevice::WQSimulation() const { return static_cast<TWQSimulation*>(Simulation()); }

void TWQDevice::InitSimulation() { ResetSimulation(); }

void TWQDevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  TCustomQJdevice::WriteLanguage(lngFile, section);
  WriteWQDialogTexts(lngFile);
}

void TWQDevice::FirmwareRead() {
  // Each device keeps the offset format of its own firmware.
  UseTable(WQOldFirmware(RevisionCode()) ? WQOldFirmwareCommandTable() : WQCommandTable());
}

void TWQDevice::ReadVariantSetup() { Laser(); }

void TWQDevice::WriteVariantSetup(const TAsciiRecord& image) {
  SetLaser(static_cast<TLaser>(image.Number(R::LaserCtrl)));
}

float TWQDevice::Offset() { return static_cast<float>(GetNumber(R::DeviceAdjOffset)); }
void TWQDevice::SetOffset(float v) { SetNumber(R::DeviceAdjOffset, v); }
TWQDevice::TRelayMode TWQDevice::RelayMode() { return static_cast<TRelayMode>(GetNumber(R::RelayControl)); }
void TWQDevice::SetRelayMode(TRelayMode v) { SetNumber(R::RelayControl, v); }
TWQDevice::TTriggerMode TWQDevice::TriggerMode() { return static_cast<TTriggerMode>(GetNumber(R::TriggerMode)); }
void TWQDevice::SetTriggerMode(TTriggerMode v) { SetNumber(R::TriggerMode, v); }
int TWQDevice::OutputCurrent() { return static_cast<int>(GetNumber(R::OutputCurrent)); }
void TWQDevice::SetOutputCurrent(int v) { SetNumber(R::OutputCurrent, v); }

TWQDevice::TLaser TWQDevice::Laser() { return static_cast<TLaser>(GetNumber(R::LaserCtrl)); }

void TWQDevice::SetLaser(TLaser v) {
  const auto now = static_cast<TLaser>(Number(R::LaserCtrl));
  // An instrument without laser would refuse; an overheated laser must
  // cool down before it is switched again.
  const bool switchable = now == LaserOff || now == LaserOn;
  if (switchable && (v == LaserOff || v == LaserOn) && v != now) WriteCommand(R::LaserCtrl, static_cast<double>(v));
  DoProgress();
}

