#include "families/zq/ZQMaintenanceDlg.h"

#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsetupRules.h"

namespace {

using Z = TZQdevice;
using R = TZQRecord;

constexpr double CurrentByUnit = 60.0;  // the instrument drives the output itself

}  // namespace

TZQMaintenanceDlg::TZQMaintenanceDlg(QWidget* parent)
    : TOutputMaintenanceDlg(
          {ZQMaintenanceDlgTexts, ZQCommonTexts, ZQMaintenanceHelpTopic, CurrentByUnit, Z::rm_on, Z::rm_off}, parent) {}

void TZQMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  zq_ = &dynamic_cast<TZQdevice&>(device);
  const double current = zq_->OutputCurrent();
  Link(device, current, zq_->RelayMode());
}

void TZQMaintenanceDlg::LoadFromDevice() {
  if (!zq_) return;
  const double minimum = ZQOutputCurrentMinimum(zq_->OutputMode());
  setup_ = zq_->Section(TAsciiSection::Setup);
  ShowOutput(zq_->OutputCurrent(), minimum);
}

bool TZQMaintenanceDlg::ReadTrigger() {
  zq_->ReadDynamic();
  return zq_->Trigger();
}

void TZQMaintenanceDlg::WriteCurrent(double mA) {
  if (!zq_) return;
  TAsciiRecord control = zq_->RecordCopy();
  control.SetNumber(R::OutputCurrent, mA);
  ShowGuarded([&] { zq_->WriteControl(control.CopySection(TAsciiSection::Control)); });
}

void TZQMaintenanceDlg::WriteRelay(int mode) {
  if (!zq_) return;
  TAsciiRecord copy(R::Sizes);
  copy.SetSection(TAsciiSection::Setup, setup_);
  copy.SetNumber(R::RelayControl, mode);
  setup_ = copy.CopySection(TAsciiSection::Setup);
  ShowGuarded([&] { zq_->WriteSetup(setup_); });
}
