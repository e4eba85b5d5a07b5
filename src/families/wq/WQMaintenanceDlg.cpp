#include "families/wq/WQMaintenanceDlg.h"

#include <cmath>

#include "families/wq/WQdevice.h"
#include "families/wq/WQdialogTexts.h"

namespace {

using W = TWQDevice;

// "under range" depends on the output mode, known once the device is read.
const TOutputMaintenanceDlg::TOutput PercentOutput{"%", 0, 1, 0, 100, 50, std::nullopt, W::OutputOverRange};

}  // namespace

TWQMaintenanceDlg::TWQMaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg({WQMaintenanceDlgTexts, WQCommonTexts, WQMaintenanceHelpTopic, W::OutputByUnit, W::rm_on,
                             W::rm_off, PercentOutput},
                            parent) {}

void TWQMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  wq_ = &dynamic_cast<TWQDevice&>(device);
  Link(device, wq_->OutputCurrent(), wq_->RelayMode());
}

void TWQMaintenanceDlg::LoadFromDevice() {
  if (!wq_) return;
  // Below the span: 0 % of a 0..20 mA output, the under-range value of a
  // 4..20 mA one; a voltage or thermocouple output has none.
  switch (wq_->OutputMode()) {
    case W::om_0to20: SetUnderRange(0); break;
    case W::om_4to20: SetUnderRange(W::OutputUnderRange); break;
    default: SetUnderRange(std::nullopt); break;
  }
  ShowOutput(wq_->OutputCurrent(), 0);
}

bool TWQMaintenanceDlg::ReadTrigger() {
  wq_->ReadDynamic();
  return wq_->Trigger();
}

void TWQMaintenanceDlg::WriteCurrent(double percent) {
  if (!wq_) return;
  ShowGuarded([&] { wq_->SetOutputCurrent(static_cast<int>(std::lround(percent))); });
}

void TWQMaintenanceDlg::WriteRelay(int mode) {
  if (!wq_) return;
  ShowGuarded([&] { wq_->SetRelayMode(static_cast<W::TRelayMode>(mode)); });
}
