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

// The instruments take the output with the field's decimals.
double Rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

TOutputMaintenanceDlg::TOutputMaintenanceDlg(const TFamily& family, QWidget* parent)
    : TCustomDeviceDialog(family.Texts, parent),
      commonTexts_(family.CommonTexts),
      currentByUnit_(family.CurrentByUnit),
      output_(family.Output),
      underRangeValue_(family.Output.UnderRange) {
  QGroupBox* current = Group("GroupCurrent");
  auto* c = new QVBoxLayout(current);
  currentUnit_ = Radio("RadioCurrentUnit");
  underRange_ = Radio("RadioUnderRange");
  overRange_ = Radio("RadioOverRange");
  customRadio_ = Radio("RadioCustom");
  custom_ = new TMySpinEdit;
  custom_->setObjectName("SpinCurrent");
  custom_->SetCaption(output_.Unit);
  custom_->Model().SetDezimal(output_.Decimals);
  custom_->Model().SetStep(output_.Step);
  custom_->Model().SetMax(output_.Max);
  custom_->Model().SetMin(output_.Min);
  custom_->SetPosition(output_.Default);
  custom_->setEnabled(false);
  underRange_->setVisible(underRangeValue_.has_value());
  overRange_->setVisible(output_.OverRange.has_value());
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
  relay->setVisible(output_.Relay);
  trigger->setVisible(output_.Trigger);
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

  connect(currentUnit_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(false);
    WriteForcedCurrent(currentByUnit_);
  });
  connect(underRange_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(false);
    if (underRangeValue_) WriteForcedCurrent(*underRangeValue_);
  });
  connect(overRange_, &QRadioButton::clicked, this, [this] {
    custom_->setEnabled(false);
    if (output_.OverRange) WriteForcedCurrent(*output_.OverRange);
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
  } else if (underRangeValue_ && mA == *underRangeValue_) {
    underRange_->setChecked(true);
  } else if (output_.OverRange && mA == *output_.OverRange) {
    overRange_->setChecked(true);
  } else {
    customRadio_->setChecked(true);
    custom_->setEnabled(true);
    custom_->SetPosition(mA);
  }
  relayUnit_->setChecked(true);
  RefreshDynamic();
}

void TOutputMaintenanceDlg::SetUnderRange(std::optional<double> value) {
  underRangeValue_ = value;
  underRange_->setVisible(value.has_value());
}

void TOutputMaintenanceDlg::RefreshDynamic() {
  if (!linked_ || !output_.Trigger) return;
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
  WriteForcedCurrent(Rounded(custom_->Position(), output_.Decimals));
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
