#include "families/yvyw/YVYWmaintenanceDlg.h"

#include <cmath>

#include "families/yvyw/CustomYVYWdevice.h"
#include "families/yvyw/YVYWdialogTexts.h"
#include "views/controls/MySpinEdit.h"

namespace {

constexpr double CurrentByUnit = 0;  // the instrument drives the output itself
constexpr int RelayOn = 1, RelayOff = 0;
constexpr double CustomMin = 4;

}  // namespace

TYVYWmaintenanceDlg::TYVYWmaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg(
          {YVYWMaintenanceDlgTexts, YVYWCommonTexts, YVYWMaintenanceHelpTopic, CurrentByUnit, RelayOn, RelayOff},
          parent) {
  // The instruments take whole mA.
  CurrentField()->Model().SetDezimal(0);
  CurrentField()->Model().SetStep(1);
}

void TYVYWmaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  device_ = &dynamic_cast<TCustomYVYWdevice&>(device);
  // Closing gives the output back to the instrument whatever it was forced to.
  Link(device, CurrentByUnit, device_->RelayMode());
}

void TYVYWmaintenanceDlg::LoadFromDevice() {
  if (!device_) return;
  device_->ReadDynamic();
  ShowOutput(device_->OutputCurrent(), CustomMin);
}

bool TYVYWmaintenanceDlg::ReadTrigger() {
  // What the last reading gave: a refresh follows each one (see the setup dialog).
  return device_->Number(TYVYWRecord::Trigger) != 0;
}

void TYVYWmaintenanceDlg::WriteCurrent(double mA) {
  if (!device_) return;
  ShowGuarded([&] { device_->SetOutputCurrent(static_cast<int>(std::lround(mA))); });
}

void TYVYWmaintenanceDlg::WriteRelay(int mode) {
  if (!device_) return;
  ShowGuarded([&] { device_->SetRelayMode(mode); });
}
