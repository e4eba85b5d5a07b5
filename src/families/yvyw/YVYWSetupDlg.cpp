#include "families/yvyw/YVYWSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "families/DeviceDialogRules.h"
#include "families/gui/SetupDlgParts.h"
#include "families/yvyw/EmissSlopeAppDlg.h"
#include "families/yvyw/YVYWdialogTexts.h"
#include "families/yvyw/YVYWsetupRules.h"
#include "families/yvyw/YWdevice.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"

namespace {

using R = TYVYWRecord;
using D = TCustomYVYWdevice;

QString Qs(const std::string& s) { return QString::fromStdString(s); }

constexpr int BaudRates[] = {9600, 19200, 38400};
// The range fields keep the dead band and this much more between them.
constexpr double RangeMargin = 10;

// Limits given in °C, in the dialog's unit.
TValueLimits TemperaturesIn(int unit, double minC, double maxC) {
  return {TemperatureInUnit(minC, UnitCelsius, unit), TemperatureInUnit(maxC, UnitCelsius, unit)};
}
TValueLimits DifferencesIn(int unit, double minC, double maxC) {
  return {DifferenceInUnit(minC, UnitCelsius, unit), DifferenceInUnit(maxC, UnitCelsius, unit)};
}

QLabel* UnitLabel(std::vector<QLabel*>& labels) {
  auto* l = new QLabel;
  labels.push_back(l);
  return l;
}

}  // namespace

// ---------------------------------------------------------------- building

TYVYWSetupDlg::TYVYWSetupDlg(QWidget* parent)
    : TCustomDeviceSetupDlg(YVYWSetupDlgTexts, "YV Setup File|*.dsyv", ".dsyv", YVYWSetupHelpTopic, parent),
      record_(R::Sizes) {
  auto* top = new QHBoxLayout;
  top->addWidget(BuildConstants());
  top->addWidget(BuildSensorData());
  auto* middle = new QHBoxLayout;
  middle->addWidget(BuildSignal());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildOutput());
  right->addWidget(BuildMaintenance());
  right->addStretch();
  middle->addLayout(right);
  auto* main = new QVBoxLayout(this);
  main->setSizeConstraint(QLayout::SetMinimumSize);
  main->addLayout(top);
  main->addLayout(middle);
  main->addLayout(Buttons());
}

QWidget* TYVYWSetupDlg::BuildConstants() {
  QGroupBox* g = Group("GroupConstants");
  auto* f = new QFormLayout(g);
  for (auto [key, label] : {std::pair{"LabelSerialNumber", &serial_}, {"LabelDeviceType", &type_},
                            {"LabelUpperLimit", &upperLimit_}, {"LabelLowerLimit", &lowerLimit_},
                            {"LabelFirmwareRev", &firmware_}, {"LabelCommMode", &commMode_}}) {
    *label = ValueLabel();
    f->addRow(Label(key), *label);
  }
  return g;
}

QWidget* TYVYWSetupDlg::BuildSensorData() {
  QGroupBox* g = Group("GroupSensorData");
  auto* f = new QFormLayout(g);
  for (auto [key, label] : {std::pair{"LabelTempTarget", &tempTarget_}, {"LabelTempIntern", &tempIntern_},
                            {"LabelTempWide", &tempWide_}, {"LabelAttenuation", &attenuation_},
                            {"LabelPercent", &percent_}, {"LabelCurrent", &current_}, {"LabelTrigger", &trigger_}}) {
    *label = ValueLabel();
    QLabel* caption = Label(key);
    if (label == &tempWide_) tempWideLabel_ = caption;
    if (label == &attenuation_) attenuationLabel_ = caption;
    f->addRow(caption, *label);
  }
  return g;
}

QWidget* TYVYWSetupDlg::BuildSignal() {
  QGroupBox* g = Group("GroupSignal");
  auto* v = new QVBoxLayout(g);
  signal_ = new QFormLayout;
  v->addLayout(signal_);
  emissivity_ = NewField("EditEmissivity", 2);
  apEmissivity_ = Button("ButtonApEmissivity");
  signal_->addRow(Label("LabelEmissivity"), FieldRow({emissivity_, apEmissivity_}));
  slope_ = NewField("EditSlope", 3);
  apSlope_ = Button("ButtonApSlope");
  signal_->addRow(Label("LabelSlope"), FieldRow({slope_, apSlope_}));
  mode_ = new QComboBox;
  mode_->setObjectName("ComboMode");
  signal_->addRow(Label("LabelMode"), mode_);
  avgTime_ = NewField("EditAvgTime", 1);
  signal_->addRow(Label("LabelAvgTime"), FieldRow({avgTime_, new QLabel("s")}));
  holdTime_ = NewField("EditHoldTime", 2);
  signal_->addRow(Label("LabelHoldTime"), FieldRow({holdTime_, new QLabel("s")}));
  threshold_ = NewField("EditThreshold", 1);
  signal_->addRow(Label("LabelThreshold"), FieldRow({threshold_, UnitLabel(unitLabels_)}));
  hysteresis_ = NewField("EditHysteresis", 1);
  signal_->addRow(Label("LabelHysteresis"), FieldRow({hysteresis_, UnitLabel(differenceUnitLabels_)}));
  decay_ = NewField("EditDecay", 1);
  decayUnit_ = new QLabel;
  signal_->addRow(Label("LabelDecay"), FieldRow({decay_, decayUnit_}));
  ambControl_ = new QComboBox;
  ambControl_->setObjectName("ComboAmbControl");
  signal_->addRow(Label("LabelAmbControl"), ambControl_);
  tempAmbient_ = NewField("EditTempAmbient", 1);
  signal_->addRow(Label("LabelTempAmbient"), FieldRow({tempAmbient_, UnitLabel(unitLabels_)}));

  attenuationGroup_ = Group("GroupAttenuation");
  auto* a = new QFormLayout(attenuationGroup_);
  relayAtt_ = NewField("EditRelayAtt", 0);
  a->addRow(Label("LabelRelayAtt"), FieldRow({relayAtt_, new QLabel("%")}));
  failsafeAtt_ = NewField("EditFailsafeAtt", 0);
  a->addRow(Label("LabelFailsafeAtt"), FieldRow({failsafeAtt_, new QLabel("%")}));
  v->addWidget(attenuationGroup_);
  v->addStretch();

  connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) ModeChosen();
  });
  connect(ambControl_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) UpdateRules();
  });
  connect(apEmissivity_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(true); }); });
  connect(apSlope_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(false); }); });
  holdTime_->OnValue = [this] {
    if (updating_) return;
    updating_ = true;
    holdTime_->SetValue(std::round(holdTime_->Value() * 100.0) / 100.0);
    updating_ = false;
  };
  return g;
}

QWidget* TYVYWSetupDlg::BuildOutput() {
  QGroupBox* g = Group("GroupOutput");
  output_ = new QFormLayout(g);
  unitChoice_ = Combo("ComboUnit");
  unitChoice_->setItemData(0, UnitCelsius);
  unitChoice_->setItemData(1, UnitFahrenheit);
  output_->addRow(Label("LabelUnit"), unitChoice_);
  upperRange_ = NewField("EditUpperRange", 1);
  output_->addRow(Label("LabelUpperRange"), FieldRow({upperRange_, UnitLabel(unitLabels_)}));
  lowerRange_ = NewField("EditLowerRange", 1);
  output_->addRow(Label("LabelLowerRange"), FieldRow({lowerRange_, UnitLabel(unitLabels_)}));
  outputRange_ = Combo("ComboOutputRange");
  output_->addRow(Label("LabelOutputRange"), outputRange_);
  alarmMode_ = new QComboBox;
  alarmMode_->setObjectName("ComboAlarmMode");
  output_->addRow(Label("LabelAlarmMode"), alarmMode_);
  upperAlarm_ = NewField("EditUpperAlarm", 1);
  output_->addRow(Label("LabelUpperAlarm"), FieldRow({upperAlarm_, UnitLabel(unitLabels_)}));
  lowerAlarm_ = NewField("EditLowerAlarm", 1);
  output_->addRow(Label("LabelLowerAlarm"), FieldRow({lowerAlarm_, UnitLabel(unitLabels_)}));
  deadBand_ = NewField("EditDeadBand", 0);
  output_->addRow(Label("LabelDeadBand"), FieldRow({deadBand_, UnitLabel(differenceUnitLabels_)}));

  connect(unitChoice_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) ShowGuarded([this] { SwitchUnit(unitChoice_->currentData().toInt()); });
  });
  connect(alarmMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) UpdateRules();
  });
  connect(outputRange_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) RefreshDynamic();
  });
  for (TFEdit* e : {upperRange_, lowerRange_, upperAlarm_, lowerAlarm_, deadBand_})
    e->OnValue = [this] {
      if (!updating_) ApplyLimits();
    };
  return g;
}

QWidget* TYVYWSetupDlg::BuildMaintenance() {
  QGroupBox* g = Group("GroupMaintenance");
  auto* f = new QFormLayout(g);
  pollAddr_ = new QComboBox;
  pollAddr_->setObjectName("ComboPollAddr");
  f->addRow(Label("LabelPollAddr"), pollAddr_);
  baudRate_ = Combo("ComboBaudRate");
  for (int i = 0; i < baudRate_->count(); ++i) baudRate_->setItemData(i, BaudRates[i]);
  f->addRow(Label("LabelBaudRate"), baudRate_);
  laser_ = Check("CheckLaser");
  laser_->setLayoutDirection(Qt::RightToLeft);
  panelLock_ = Check("CheckPanelLock");
  panelLock_->setLayoutDirection(Qt::RightToLeft);
  f->addRow(FieldRow({laser_, panelLock_}));
  return g;
}

// ---------------------------------------------------------------- the device

void TYVYWSetupDlg::SetDevice(TNexCustomDevice& device) {
  device_ = &dynamic_cast<TCustomYVYWdevice&>(device);
  ratio_ = dynamic_cast<TYWdevice*>(&device) != nullptr;
  SetSetupFileKind(device.DevFamily + " Setup File|*" + device.SetupFileExt, device.SetupFileExt);
  // What the other kind of instrument has stays out of sight.
  signal_->setRowVisible(slope_->parentWidget(), ratio_);
  attenuationGroup_->setVisible(ratio_);
  signal_->setRowVisible(ambControl_, !ratio_);
  signal_->setRowVisible(tempAmbient_->parentWidget(), !ratio_);
  for (QWidget* w : std::initializer_list<QWidget*>{tempWideLabel_, tempWide_, attenuationLabel_, attenuation_})
    w->setVisible(ratio_);
  SetSetupDevice(device, pollAddr_);
}

void TYVYWSetupDlg::LoadFromDevice() {
  if (!device_) return;
  TAsciiRecord r(R::Sizes);
  r.SetSection(TAsciiSection::Identity, device_->ReadIdentity());
  r.SetSection(TAsciiSection::Setup, device_->ReadSetup());
  r.SetSection(TAsciiSection::Dynamic, device_->ReadDynamic());
  ShowRecord(r);
  RefreshDynamic();
}

bool TYVYWSetupDlg::Present(const TAsciiField& field) const { return record_.Number(field) >= 0; }

QString TYVYWSetupDlg::Temperature(double v) const { return DeviceTemperatureText(device_, v, unit_); }

QString TYVYWSetupDlg::Choice(const char* key, int item) const {
  return Text(std::string(key) + "Item" + std::to_string(item));
}

int TYVYWSetupDlg::ModeCode() const { return SelectedCode(mode_, -1); }

void TYVYWSetupDlg::ShowIdentity() {
  serial_->setText(Qs(record_.Text(R::SerialNumber)));
  type_->setText(Qs(DeviceTypeDisplayText(device_ ? device_->DevFamily : "YV", record_.Text(R::Identifier))));
  upperLimit_->setText(Temperature(record_.Number(R::UpperLimit)));
  lowerLimit_->setText(Temperature(record_.Number(R::LowerLimit)));
  firmware_->setText(Qs(record_.Text(R::RevisionCode)));
  commMode_->setText(Text(record_.Number(R::TwoWireMode) != 0 ? "2Wire" : "4Wire"));
  for (QLabel* l : unitLabels_) l->setText(UnitText(unit_));
  for (QLabel* l : differenceUnitLabels_) l->setText(UnitText(unit_));
  decayUnit_->setText(QString(UnitText(unit_)) + "/s");
}

void TYVYWSetupDlg::ShowRecord(const TAsciiRecord& r) {
  record_ = r;
  unit_ = static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  updating_ = true;
  ShowIdentity();
  unitChoice_->setCurrentIndex(unit_ == UnitFahrenheit ? 1 : 0);
  // Open limits while the values come in; ApplyLimits sets the real ones.
  for (TFEdit* e : {emissivity_, slope_, avgTime_, holdTime_, threshold_, hysteresis_, decay_, relayAtt_,
                    failsafeAtt_, tempAmbient_, upperRange_, lowerRange_, upperAlarm_, lowerAlarm_, deadBand_})
    OpenFieldLimits(e);
  const std::pair<TFEdit*, TAsciiField> fields[] = {
      {emissivity_, R::Emissivity},      {slope_, R::Slope},           {avgTime_, R::AverageTime},
      {threshold_, R::HoldTreshold},     {hysteresis_, R::HoldHysteresis}, {decay_, R::DecayRate},
      {relayAtt_, R::RelayAtt},          {failsafeAtt_, R::FailsafeAtt}, {tempAmbient_, R::AmbientCorrection},
      {upperRange_, R::UpperRange},      {lowerRange_, R::LowerRange}, {upperAlarm_, R::UpperSetpoint},
      {lowerAlarm_, R::LowerSetpoint},   {deadBand_, R::DeadBand}};
  for (const auto& [edit, field] : fields) edit->SetValue(r.Number(field));
  const double peak = r.Number(R::PeakHoldTime);
  holdTime_->SetValue(peak > 0 ? peak : r.Number(R::ValleyHoldTime));

  mode_->clear();
  for (int code : YVYWModeCodes(r)) mode_->addItem(Choice("ComboMode", code), code);
  mode_->setCurrentIndex(mode_->findData(YVYWShownModeCode(r)));

  ambControl_->clear();
  ambControl_->addItem(Choice("ComboAmbControl", 0));
  if (Present(R::AmbientCorrection)) ambControl_->addItem(Choice("ComboAmbControl", 1));
  ambControl_->setCurrentIndex(r.Number(R::AmbientCorrection) > 0 ? 1 : 0);

  outputRange_->setCurrentIndex(r.Number(R::OutputMode) != 0 ? 1 : 0);
  alarmMode_->clear();
  for (int i = 0; i < YVYWRelayItemCount(r); ++i) alarmMode_->addItem(Choice("ComboAlarmMode", i));
  alarmMode_->setCurrentIndex(YVYWShownRelayItem(r));

  const int address = pollAddr_->findData(static_cast<int>(r.Number(R::VindrelAddress)));
  if (address >= 0) pollAddr_->setCurrentIndex(address);
  pollAddr_->setEnabled(r.Number(R::HasBusAddress) != 0);
  int baud = -1;
  for (int i = 0; i < baudRate_->count(); ++i)
    if (baudRate_->itemData(i).toInt() == static_cast<int>(r.Number(R::BaudRate))) baud = i;
  baudRate_->setCurrentIndex(baud);
  const auto laser = static_cast<D::TLaser>(r.Number(R::LaserCtrl));
  laser_->setVisible(laser != D::NoLaser);
  laser_->setEnabled(laser != D::LaserOverheat);
  laser_->setChecked(laser == D::LaserOn);
  panelLock_->setChecked(r.Number(R::PanelLock) != 0);
  updating_ = false;
  UpdateRules();
}

void TYVYWSetupDlg::ModeChosen() {
  // The hold time of the kind chosen, as the instrument has it.
  const int code = ModeCode();
  if (code == 2 || code == 5 || code == 8 || code == 11) {
    updating_ = true;
    holdTime_->SetValue(record_.Number(code < 8 ? R::PeakHoldTime : R::ValleyHoldTime));
    updating_ = false;
  }
  UpdateRules();
}

void TYVYWSetupDlg::UpdateRules() {
  const bool was = updating_;
  updating_ = true;
  const TYVYWModeFields m = YVYWModeFieldsOf(ModeCode());
  signal_->setRowVisible(avgTime_->parentWidget(), Present(R::AverageTime));
  signal_->setRowVisible(holdTime_->parentWidget(), Present(R::PeakHoldTime) || Present(R::ValleyHoldTime));
  signal_->setRowVisible(threshold_->parentWidget(), Present(R::HoldTreshold));
  signal_->setRowVisible(hysteresis_->parentWidget(), Present(R::HoldHysteresis));
  signal_->setRowVisible(decay_->parentWidget(), Present(R::DecayRate));
  avgTime_->setEnabled(m.AverageTime);
  holdTime_->setEnabled(m.HoldTime);
  threshold_->setEnabled(m.Threshold);
  hysteresis_->setEnabled(m.Threshold);
  decay_->setEnabled(m.Decay);
  for (QWidget* w : std::initializer_list<QWidget*>{emissivity_, apEmissivity_})
    w->setEnabled(Present(R::Emissivity));
  for (QWidget* w : std::initializer_list<QWidget*>{slope_, apSlope_}) w->setEnabled(Present(R::Slope));
  relayAtt_->setEnabled(Present(R::RelayAtt));
  failsafeAtt_->setEnabled(Present(R::FailsafeAtt));
  tempAmbient_->setEnabled(ambControl_->currentIndex() == 1);

  const int item = alarmMode_->currentIndex();
  upperAlarm_->setEnabled(item >= 2);
  deadBand_->setEnabled(item >= 2 && Present(R::DeadBand));
  lowerAlarm_->setEnabled(item >= 4 && Present(R::LowerSetpoint));
  updating_ = was;
  ApplyLimits();
}

void TYVYWSetupDlg::ApplyLimits() {
  const bool was = updating_;
  updating_ = true;
  const double lower = record_.Number(R::LowerLimit);
  const double upper = record_.Number(R::UpperLimit);
  LimitField(emissivity_, {YVYWEmissSlope.Emissivity.Min, YVYWEmissSlope.Emissivity.Max});
  LimitField(slope_, {YVYWEmissSlope.Transmissivity.Min, YVYWEmissSlope.Transmissivity.Max});
  LimitField(avgTime_, {0.1, 999.9});
  LimitField(holdTime_, {0.1, 299.9});
  LimitField(threshold_, {lower, upper});
  LimitField(hysteresis_, {DifferenceInUnit(1, UnitCelsius, unit_), upper});
  LimitField(decay_, DifferencesIn(unit_, 1, 5555));
  LimitField(tempAmbient_, TemperaturesIn(unit_, 1, 3000));
  LimitField(relayAtt_, {0, 99});
  LimitField(failsafeAtt_, {0, 99});
  LimitField(deadBand_, {0, 99});
  LimitRangeFields(lowerRange_, upperRange_, lower, upper,
                   (Present(R::DeadBand) ? deadBand_->Value() : 0) + RangeMargin);
  // With two setpoints the lower stays below the upper.
  const bool two = lowerAlarm_->isEnabled();
  for (int pass = 0; pass < 2; ++pass) {
    LimitField(upperAlarm_, {two ? std::max(lower, lowerAlarm_->Value()) : lower, upper});
    LimitField(lowerAlarm_, {lower, std::max(lower, upperAlarm_->Value())});
  }
  updating_ = was;
}

void TYVYWSetupDlg::SwitchUnit(int unit) {
  if (unit == unit_) return;
  TAsciiRecord c = Collected();
  YVYWConvertUnit(c, unit_, unit);
  ShowRecord(c);
  RefreshDynamic();
}

// ---------------------------------------------------------------- live values

void TYVYWSetupDlg::RefreshDynamic() {
  if (!device_) return;
  // The values the device holds: these instruments are read afresh at every
  // request, and a refresh comes after each reading; reading here would keep
  // the line busy with the dialog's own requests.
  TAsciiRecord live(R::Sizes);
  live.SetSection(TAsciiSection::Dynamic, device_->Section(TAsciiSection::Dynamic));
  const int deviceUnit = device_->GetUnitCode() == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  auto shown = [&](const TAsciiField& f) {
    const double v = live.Number(f);
    // Error codes stay what they are.
    return IsInstrumentErrorCode(v) ? v : TemperatureInUnit(v, deviceUnit, unit_);
  };
  const double target = shown(R::TempTarget);
  tempTarget_->setText(Temperature(target));
  tempIntern_->setText(Temperature(shown(R::TempIntern)));
  tempWide_->setText(Temperature(shown(R::TempWide)));
  attenuation_->setText(Qs(FormatFixed(live.Number(R::Attenuation), 0) + " %"));
  const double lower = lowerRange_->Value(), upper = upperRange_->Value();
  percent_->setText(Qs(YVYWPercentText(target, lower, upper)));
  current_->setText(Qs(YVYWCurrentText(target, lower, upper, outputRange_->currentIndex() == 1)));
  trigger_->setText(Text(live.Number(R::Trigger) != 0 ? "active" : "inactive"));
}

// ---------------------------------------------------------------- storing back

TAsciiRecord TYVYWSetupDlg::Collected() const {
  TAsciiRecord r = record_;
  // Sets what the instrument has; an absent setting stays absent.
  auto store = [&r](const TAsciiField& f, double v) {
    if (r.Number(f) >= 0) r.SetNumber(f, v);
  };
  store(R::Emissivity, emissivity_->Value());
  if (ratio_) {
    store(R::Slope, slope_->Value());
    store(R::RelayAtt, std::round(relayAtt_->Value()));
    store(R::FailsafeAtt, std::round(failsafeAtt_->Value()));
  } else {
    store(R::AmbientCorrection, ambControl_->currentIndex() == 1 ? tempAmbient_->Value() : 0);
  }
  const int code = ModeCode();
  if (code >= 0)
    YVYWStoreMode(r, code, {avgTime_->Value(), holdTime_->Value(), threshold_->Value(), decay_->Value()});
  r.SetNumber(R::UpperRange, upperRange_->Value());
  r.SetNumber(R::LowerRange, lowerRange_->Value());
  r.SetNumber(R::OutputMode, outputRange_->currentIndex() == 1 ? 1 : 0);
  if (alarmMode_->currentIndex() >= 0)
    YVYWStoreRelay(r, alarmMode_->currentIndex(), {upperAlarm_->Value(), lowerAlarm_->Value(), deadBand_->Value()});
  r.SetNumber(R::TempUnit, unit_);
  if (pollAddr_->isEnabled() && pollAddr_->currentIndex() >= 0)
    r.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  if (baudRate_->currentIndex() >= 0) r.SetNumber(R::BaudRate, baudRate_->currentData().toInt());
  if (!laser_->isHidden() && laser_->isEnabled()) r.SetNumber(R::LaserCtrl, laser_->isChecked() ? D::LaserOn : D::LaserOff);
  r.SetNumber(R::PanelLock, panelLock_->isChecked() ? 1 : 0);
  return r;
}

void TYVYWSetupDlg::ApplyToDevice() {
  if (!device_) return;
  const std::vector<uint8_t> setup = Collected().CopySection(TAsciiSection::Setup);
  record_.SetSection(TAsciiSection::Setup, setup);
  device_->WriteSetup(setup);
}

void TYVYWSetupDlg::OpenApproximation(bool emissivity) {
  if (!device_) return;
  TEmissSlopeAppDlg dialog(emissivity ? TEmissSlopeAppDlg::Emissivity : TEmissSlopeAppDlg::Slope, this);
  if (!dialog.RunFrom(*this)) return;
  TFEdit* field = emissivity ? emissivity_ : slope_;
  field->SetDecimals(3);
  field->SetValue(device_->Number(emissivity ? R::Emissivity : R::Slope));
}

// ---------------------------------------------------------------- setup files

bool TYVYWSetupDlg::WriteSetupFile(const std::string& fileName) {
  return device_ && device_->SaveSetupBlock(fileName, Collected().CopySection(TAsciiSection::Setup));
}

bool TYVYWSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!device_) return false;
  TAsciiRecord file = record_;
  if (!ReadSetupBlock(*device_, fileName, file)) return false;
  // The model limits follow the file's unit; the polling address stays.
  TAsciiRecord identity = record_;
  YVYWConvertUnit(identity, unit_, static_cast<int>(file.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius);
  file.SetSection(TAsciiSection::Identity, identity.CopySection(TAsciiSection::Identity));
  file.SetNumber(R::VindrelAddress, Collected().Number(R::VindrelAddress));
  ShowRecord(file);
  RefreshDynamic();
  return true;
}
