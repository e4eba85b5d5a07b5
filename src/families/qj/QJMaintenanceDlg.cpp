#include "families/qj/QJMaintenanceDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "families/DeviceDialogRules.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"
#include "views/controls/MySpinEdit.h"

namespace {

using Q = TQJdevice;

constexpr float UnderRangeCurrent = 2.0f;
constexpr float OverRangeCurrent = 21.0f;

// The instrument takes the current with two decimals.
float Rounded(double mA) { return static_cast<float>(std::round(mA * 100.0) / 100.0); }

}  // namespace

TQJMaintenanceDlg::TQJMaintenanceDlg(QWidget* parent) : TCustomDeviceDialog(QJMaintenanceDlgTexts, parent) {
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
  connect(timer_, &QTimer::timeout, this, [this] { WriteCustomCurrent(); });
  custom_->OnChange = [this] {
    if (customRadio_->isChecked()) timer_->start();
  };

  const std::pair<QRadioButton*, float> currents[] = {
      {currentUnit_, Q::OutputCurrentByUnit}, {underRange_, UnderRangeCurrent}, {overRange_, OverRangeCurrent}};
  for (const auto& [button, mA] : currents)
    connect(button, &QRadioButton::clicked, this, [this, mA = mA] {
      custom_->setEnabled(false);
      WriteCurrent(mA);
    });
  connect(customRadio_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(true);
    WriteCustomCurrent();
  });
  auto relayMode = [this](int mode) {
    if (qj_) ShowGuarded([&] { qj_->SetRelayMode(static_cast<Q::TRelayMode>(mode)); });
  };
  connect(relayOn_, &QRadioButton::clicked, this, [relayMode] { relayMode(Q::rm_on); });
  connect(relayOff_, &QRadioButton::clicked, this, [relayMode] { relayMode(Q::rm_off); });
  connect(relayUnit_, &QRadioButton::clicked, this, [this, relayMode] { relayMode(rememberedRelay_); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(QJMaintenanceHelpTopic); });
}

void TQJMaintenanceDlg::SetDevice(TNexCustomDevice& device) {
  qj_ = &dynamic_cast<TQJdevice&>(device);
  rememberedCurrent_ = qj_->OutputCurrent();
  rememberedRelay_ = qj_->RelayMode();
  setWindowTitle(QString::fromStdString(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceDialog::SetDevice(device);
  FollowDynamicData();
}

void TQJMaintenanceDlg::LoadFromDevice() {
  if (!qj_) return;
  custom_->Model().SetMin(qj_->OutputMode() == Q::om_0to20 ? 0 : 4);
  const float mA = qj_->OutputCurrent();
  if (mA == Q::OutputCurrentByUnit)
    currentUnit_->setChecked(true);
  else if (mA == UnderRangeCurrent)
    underRange_->setChecked(true);
  else if (mA == OverRangeCurrent)
    overRange_->setChecked(true);
  else {
    customRadio_->setChecked(true);
    custom_->setEnabled(true);
    custom_->SetPosition(mA);
  }
  relayUnit_->setChecked(true);
  RefreshDynamic();
}

void TQJMaintenanceDlg::RefreshDynamic() {
  if (!qj_) return;
  qj_->ReadDynamic();
  trigger_->setText(Text(QJCommonTexts, qj_->Trigger() ? "active" : "inactive"));
}

void TQJMaintenanceDlg::WriteCurrent(float mA) {
  if (!qj_) return;
  writing_ = true;
  ShowGuarded([&] { qj_->SetOutputCurrent(mA); });
  writing_ = false;
}

void TQJMaintenanceDlg::WriteCustomCurrent() {
  // A write that is still on its way is not entered again: try once it is done.
  if (writing_) {
    timer_->start();
    return;
  }
  WriteCurrent(Rounded(custom_->Position()));
}

void TQJMaintenanceDlg::done(int result) {
  timer_->stop();
  if (qj_ && !restored_) {
    restored_ = true;
    // The setters write only what differs from the instrument's value; a
    // failed one does not keep the other from going back.
    WriteCurrent(rememberedCurrent_);
    ShowGuarded([this] { qj_->SetRelayMode(static_cast<Q::TRelayMode>(rememberedRelay_)); });
  }
  TCustomDeviceDialog::done(result);
}
