#include "families/qj/QJMaintenanceDlg.h"

#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"

using Q = TQJdevice;

TQJMaintenanceDlg::TQJMaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg({QJMaintenanceDlgTexts, QJCommonTexts, QJMaintenanceHelpTopic, Q::OutputCurrentByUnit,
                             Q::rm_on, Q::rm_off},
                            parent) {}

void TQJMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  qj_ = &dynamic_cast<TQJdevice&>(device);
  const double current = qj_->OutputCurrent();
  Link(device, current, qj_->RelayMode());
}

void TQJMaintenanceDlg::LoadFromDevice() {
  if (!qj_) return;
  const double minimum = qj_->OutputMode() == Q::om_0to20 ? 0 : 4;
  ShowOutput(qj_->OutputCurrent(), minimum);
}

bool TQJMaintenanceDlg::ReadTrigger() {
  qj_->ReadDynamic();
  return qj_->Trigger();
}

void TQJMaintenanceDlg::WriteCurrent(double mA) {
  if (!qj_) return;
  ShowGuarded([&] { qj_->SetOutputCurrent(static_cast<float>(mA)); });
}

void TQJMaintenanceDlg::WriteRelay(int mode) {
  if (!qj_) return;
  ShowGuarded([&] { qj_->SetRelayMode(static_cast<Q::TRelayMode>(mode)); });
}
