#include "families/gui/OutputMaintenanceDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "families/DeviceDialogRules.h"
#include "views/controls/MySpinEdit.h"

namespace {

constexpr double UnderRangeCurrent = 2.0;
constexpr double OverRangeCurrent = 21.0;

// The instruments take the current with two decimals.
double Rounded(double mA) { return std::round(mA * 100.0) / 100.0; }

}  // namespace

TOutputMaintenanceDlg::TOutputMaintenanceDlg(const TFamily& family, QWidget* parent)
    : TCustomDeviceDialog(family.Texts, parent), commonTexts_(family.CommonTexts), currentByUnit_(family.CurrentByUnit) {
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

  const std::pair<QRadioButton*, double> currents[] = {
      {currentUnit_, currentByUnit_}, {underRange_, UnderRangeCurrent}, {overRange_, OverRangeCurrent}};
  for (const auto& [button, mA] : currents)
    connect(button, &QRadioButton::clicked, this, [this, mA = mA] {
      custom_->setEnabled(false);
      WriteForcedCurrent(mA);
    });
  connect(customRadio_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(true);
    WriteCustomCurrent();
  });
  connect(relayOn_, &QRadioButton::clicked, this, [this, mode = family.RelayOn] { WriteRelay(mode); });
  connect(relayOff_, &QRadioButton::clicked, this, [this, mode = family.RelayOff] { WriteRelay(mode); });
  connect(relayUnit_, &QRadioButton::clicked, this, [this] { WriteRelay(rememberedRelay_); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [this, topic = family.HelpTopic] { ShowHelp(topic); });
}

void TOutputMaintenanceDlg::Link(TNexCustomDevice& device, double current, int relay) {
  rememberedCurrent_ = current;
  rememberedRelay_ = relay;
  linked_ = true;
  setWindowTitle(QString::fromStdString(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceDialog::SetDevice(device);
  FollowDynamicData();
}

void TOutputMaintenanceDlg::ShowOutput(double mA, double minimum) {
  custom_->Model().SetMin(minimum);
  if (mA == currentByUnit_) {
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

void TOutputMaintenanceDlg::RefreshDynamic() {
  if (!linked_) return;
  trigger_->setText(Text(commonTexts_, ReadTrigger() ? "active" : "inactive"));
}

void TOutputMaintenanceDlg::WriteForcedCurrent(double mA) {
  writing_ = true;
  WriteCurrent(mA);
  writing_ = false;
}

void TOutputMaintenanceDlg::WriteCustomCurrent() {
  // A write that is still on its way is not entered again: try once it is done.
  if (writing_) {
    timer_->start();
    return;
  }
  WriteForcedCurrent(Rounded(custom_->Position()));
}

void TOutputMaintenanceDlg::done(int result) {
  timer_->stop();
  if (linked_ && !restored_) {
    restored_ = true;
    // The writers send only what differs from the instrument's values; a
    // failed one does not keep the other from going back.
    WriteForcedCurrent(rememberedCurrent_);
    WriteRelay(rememberedRelay_);
  }
  TCustomDeviceDialog::done(result);
}
