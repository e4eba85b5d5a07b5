#include "families/jv/JVfixCurrentDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "families/jv/JVdevice.h"
#include "families/jv/JVdialogTexts.h"
#include "families/jv/JVsetupRules.h"
#include "views/controls/FEdit.h"

namespace {

constexpr const char* RadioKeys[] = {"Radio4mA", "Radio5mA", "Radio12mA", "Radio18mA", "Radio20mA", "RadioCustom"};
constexpr size_t CustomRadio = 5;

}  // namespace

TJVfixCurrentDlg::TJVfixCurrentDlg(QWidget* parent) : TCustomDeviceDialog(FixCurrentDlgTexts, parent) {
  auto* main = new QVBoxLayout(this);
  for (size_t i = 0; i < radios_.size(); ++i) {
    radios_[i] = Radio(RadioKeys[i]);
    main->addWidget(radios_[i]);
  }
  custom_ = new TFEdit;
  custom_->setObjectName("EditCustomCurrent");
  custom_->SetDecimals(2);
  custom_->SetMin(JVCustomCurrentLimits.Min);
  custom_->SetMax(JVCustomCurrentLimits.Max);
  custom_->SetValue(JVCustomCurrentLimits.Min);
  auto* form = new QFormLayout;
  form->addRow(Label("LabelCustomCurrent"), custom_);
  main->addLayout(form);
  status_ = ValueLabel();
  status_->setObjectName("LabelStatus");
  main->addWidget(status_);
  apply_ = Button("ButtonApply");
  unlock_ = Button("ButtonUnlock");
  cancel_ = Button("ButtonCancel");
  QPushButton* help = Button("ButtonHelp");
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {apply_, unlock_, cancel_, help}) buttons->addWidget(b);
  main->addLayout(buttons);

  radios_[0]->setChecked(true);
  for (QRadioButton* r : radios_) connect(r, &QRadioButton::toggled, this, [this] { UpdateButtons(); });
  connect(apply_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { Apply(); }); });
  connect(unlock_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { Unlock(); }); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] { ShowHelp(FixCurrentHelpTopic); });
  UpdateButtons();
}

TJVfixCurrentDlg::~TJVfixCurrentDlg() {
  Release();
  // The radio buttons go after this object: their last toggles find no handler.
  for (QRadioButton* r : radios_) r->disconnect(this);
}

void TJVfixCurrentDlg::SetDevice(TNexCustomDevice& device) {
  jv_ = &dynamic_cast<TJVdevice&>(device);
  TCustomDeviceDialog::SetDevice(device);
}

void TJVfixCurrentDlg::LoadFromDevice() { UpdateButtons(); }

double TJVfixCurrentDlg::ChosenCurrent() const {
  for (size_t i = 0; i < JVLoopCurrentPresets.size(); ++i)
    if (radios_[i]->isChecked()) return JVLoopCurrentPresets[i];
  return custom_->Value();
}

QString TJVfixCurrentDlg::StatusText() const { return status_->text(); }

void TJVfixCurrentDlg::UpdateButtons() {
  const TJVLoopCurrentButtons b = JVLoopCurrentButtonsOf(fixed_, radios_[CustomRadio]->isChecked());
  apply_->setEnabled(b.Apply);
  unlock_->setEnabled(b.Unlock);
  cancel_->setEnabled(b.Cancel);
  custom_->setEnabled(b.CustomEdit);
}

void TJVfixCurrentDlg::Apply() {
  if (!jv_) return;
  const double mA = ChosenCurrent();
  jv_->SetFixOutCurrent(static_cast<float>(mA));
  fixed_ = true;
  status_->setText(QString::fromStdString(
      JVAppliedText(mA, jv_->Caption(), Text("MaTo").toStdString(), Text("Applied").toStdString())));
  UpdateButtons();
}

void TJVfixCurrentDlg::Unlock() {
  if (!jv_) return;
  jv_->SetFixOutCurrent(0);
  fixed_ = false;
  status_->clear();
  UpdateButtons();
}

void TJVfixCurrentDlg::Release() {
  if (!fixed_) return;
  ShowGuarded([this] { Unlock(); });
  // A release that failed is not tried again on every close path.
  fixed_ = false;
}

void TJVfixCurrentDlg::done(int result) {
  // Cancel is disabled while fixed; Esc and the close button still come here.
  Release();
  TCustomDeviceDialog::done(result);
}
