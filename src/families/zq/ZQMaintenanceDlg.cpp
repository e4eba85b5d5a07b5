#include "families/zq/ZQMaintenanceDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "families/DeviceDialogRules.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsetupRules.h"
#include "views/controls/MySpinEdit.h"

namespace {

using Z = TZQdevice;
using R = TZQRecord;

constexpr double CurrentByUnit = 60.0;  // the instrument drives the output itself
constexpr double UnderRangeCurrent = 2.0;
constexpr double OverRangeCurrent = 21.0;

// The instrument takes the current with two decimals.
double Rounded(double mA) { return std::round(mA * 100.0) / 100.0; }

}  // namespace

TZQMaintenanceDlg::TZQMaintenanceDlg(QWidget* parent) : TCustomDeviceDialog(ZQMaintenanceDlgTexts, parent) {
  QGroupBox* current = Group("GroupCurrent");
  auto* c = new QVBoxLayout(current);
  currentUnit_ = Radio("RadioCurrentUnit");
  underRange_ = Radio("RadioUnderRange");
  overRange_ = Radio("RadioOverRange");
  customRadio_ = Radio("RadioCustom");
  custom_ = new TMySpinEdit;
  custom_->setObjectName("SpinCurrent");
  custom_->SetCaption("mA");
  custom_->Model().SetDezimal(2);
  custom_->Model().SetStep(0.1);
  custom_->Model().SetMax(20);
  custom_->Model().SetMin(4);
  custom_->SetPosition(4);
  custom_->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{currentUnit_, underRange_, overRange_, customRadio_, custom_})
    c->addWidget(w);

  QGroupBox* relay = Group("GroupRelay");
  auto* r = new QVBoxLayout(relay);
  relayOn_ = Radio("RadioRelayOn");
  relayOff_ = Radio("RadioRelayOff");
  relayUnit_ = Radio("RadioRelayUnit");
  for (QRadioButton* b : {relayOn_, relayOff_, relayUnit_}) r->addWidget(b);

  QGroupBox* trigger = Group("GroupTrigger");
  auto* t = new QVBoxLayout(trigger);
  trigger_ = ValueLabel();
  t->addWidget(trigger_);

  QPushButton* close = Button("ButtonClose");
  QPushButton* help = Button("ButtonHelp");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  buttons->addWidget(help);

  auto* groups = new QHBoxLayout;
  groups->addWidget(current);
  auto* right = new QVBoxLayout;
  right->addWidget(relay);
  right->addWidget(trigger);
  groups->addLayout(right);
  auto* main = new QVBoxLayout(this);
  main->addLayout(groups);
  main->addLayout(buttons);

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(CustomCurrentDelayMs);
  connect(timer_, &QTimer::timeout, this, [this] { WriteCurrent(Rounded(custom_->Position())); });
  custom_->OnChange = [this] {
    if (customRadio_->isChecked()) timer_->start();
  };
  const std::pair<QRadioButton*, double> currents[] = {
      {currentUnit_, CurrentByUnit}, {underRange_, UnderRangeCurrent}, {overRange_, OverRangeCurrent}};
  for (const auto& [button, mA] : currents)
    connect(button, &QRadioButton::clicked, this, [this, mA = mA] {
      custom_->setEnabled(false);
      WriteCurrent(mA);
    });
  connect(customRadio_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(true);
    WriteCurrent(Rounded(custom_->Position()));
  });
  connect(relayOn_, &QRadioButton::clicked, this, [this] { WriteRelay(Z::rm_on); });
  connect(relayOff_, &QRadioButton::clicked, this, [this] { WriteRelay(Z::rm_off); });
  connect(relayUnit_, &QRadioButton::clicked, this, [this] { WriteRelay(rememberedRelay_); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(ZQMaintenanceHelpTopic); });
}

void TZQMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  zq_ = &dynamic_cast<TZQdevice&>(device);
  rememberedCurrent_ = zq_->OutputCurrent();
  rememberedRelay_ = zq_->RelayMode();
  setWindowTitle(QString::fromStdString(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceDialog::SetDevice(device);
  FollowDynamicData();
}

void TZQMaintenanceDlg::LoadFromDevice() {
  if (!zq_) return;
  custom_->Model().SetMin(ZQOutputCurrentMinimum(zq_->OutputMode()));
  setup_ = zq_->Section(TAsciiSection::Setup);
  const double mA = zq_->OutputCurrent();
  if (mA == CurrentByUnit) {
    currentUnit_->setChecked(true);
  } else if (mA == UnderRangeCurrent) {
    underRange_->setChecked(true);
  } else if (mA == OverRangeCurrent) {
    overRange_->setChecked(true);
  } else {
    customRadio_->setChecked(true);
    custom_->setEnabled(true);
    custom_->SetPosition(mA);
  }
  relayUnit_->setChecked(true);
  RefreshDynamic();
}

void TZQMaintenanceDlg::RefreshDynamic() {
  if (!zq_) return;
  zq_->ReadDynamic();
  trigger_->setText(Text(ZQCommonTexts, zq_->Trigger() ? "active" : "inactive"));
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

void TZQMaintenanceDlg::done(int result) {
  timer_->stop();
  if (zq_ && !restored_) {
    restored_ = true;
    // The writers send only what differs from the instrument's values.
    WriteCurrent(rememberedCurrent_);
    WriteRelay(rememberedRelay_);
  }
  TCustomDeviceDialog::done(result);
}
