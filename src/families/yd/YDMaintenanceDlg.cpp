#include "families/yd/YDMaintenanceDlg.h"

#include <cmath>

#include "families/yd/YDdevice.h"
#include "families/yd/YDdialogTexts.h"

namespace {

using Y = TYDdevice;

// Neither range choices nor relay or trigger controls: only the output.
const TOutputMaintenanceDlg::TOutput VoltageOutput{"%", 0, 1, 0, 100, 50, std::nullopt, std::nullopt, false, false};

}  // namespace

TYDMaintenanceDlg::TYDMaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg({YDMaintenanceDlgTexts, YDCommonTexts, YDMaintenanceHelpTopic, Y::OutputByUnit, Y::rm_on,
                             Y::rm_off, VoltageOutput},
                            parent) {}

void TYDMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  yd_ = &dynamic_cast<TYDdevice&>(device);
  Link(device, yd_->OutputVoltage(), yd_->RelayMode());
}

void TYDMaintenanceDlg::LoadFromDevice() {
  if (yd_) ShowOutput(yd_->OutputVoltage(), 0);
}

void TYDMaintenanceDlg::WriteCurrent(double percent) {
  if (!yd_) return;
  TAsciiRecord control = yd_->RecordCopy();
  control.SetNumber(TYDRecord::OutputVoltage, std::round(percent));
  ShowGuarded([&] { yd_->WriteControl(control.CopySection(TAsciiSection::Control)); });
}

void TYDMaintenanceDlg::WriteRelay(int mode) {
  if (!yd_) return;
  ShowGuarded([&] { yd_->SetRelayMode(static_cast<Y::TRelayMode>(mode)); });
}
