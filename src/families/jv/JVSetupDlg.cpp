#include "families/jv/JVSetupDlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "bus/DeviceSetupFile.h"
#include "bus/NexComSocket.h"
#include "families/gui/SetupDlgParts.h"
#include "families/jv/JVEmissTransmDlg.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVdialogTexts.h"
#include "recording/FormatProfile.h"
#include "recording/ValueToStr.h"
#include "views/controls/FEdit.h"

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

constexpr double Wide = 1e9;
constexpr TValueLimits TimeLimits{0, 1200};
constexpr TValueLimits FactorLimits{0, 1};

TFEdit* NewEdit(const char* name, int decimals) {
  auto* e = new TFEdit;
  e->setObjectName(name);
  e->SetDecimals(decimals);
  e->setMinimumWidth(80);
  e->setMaximumWidth(100);
  return e;
}

void Select(QComboBox* c, int item) { c->setCurrentIndex(item < c->count() ? item : 0); }

}  // namespace

// ---------------------------------------------------------------- building

TJVSetupDlg::TJVSetupDlg(QWidget* parent)
    : TCustomDeviceSetupDlg(JVSetupDlgTexts, "JV Setup File|*.dsjv", ".dsjv", JVSetupHelpTopic, parent) {
  auto* grid = new QGridLayout;
  grid->addWidget(BuildConstants(), 0, 0);
  grid->addWidget(BuildSensorData(), 0, 1);
  grid->addWidget(BuildIdentification(), 1, 0);
  grid->addWidget(BuildSignal(), 1, 1);
  grid->addWidget(BuildHoldAndAlarm(), 2, 0, 1, 2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(Buttons());
}

QWidget* TJVSetupDlg::BuildConstants() {
  QGroupBox* g = Group("GroupConstants");
  auto* f = new QFormLayout(g);
  for (auto [key, label] : {std::pair{"LabelDeviceID", &deviceId_}, {"LabelDeviceType", &deviceType_},
                            {"LabelUnitDate", &unitDate_}, {"LabelUpperLimit", &upperLimit_},
                            {"LabelLowerLimit", &lowerLimit_}, {"LabelMinSpan", &minSpan_},
                            {"LabelFirmwareRev", &firmware_}, {"LabelUniversalRev", &universal_},
                            {"LabelSpecificRev", &specific_}}) {
    *label = ValueLabel();
    (*label)->setObjectName(QString(key).replace("Label", "Value"));
    f->addRow(Label(key), *label);
  }
  return g;
}

QWidget* TJVSetupDlg::BuildSensorData() {
  QGroupBox* g = Group("GroupSensorData");
  auto* f = new QFormLayout(g);
  for (auto [key, label] : {std::pair{"LabelTempTarget", &tempTarget_}, {"LabelTempIntern", &tempIntern_},
                            {"LabelCurrent", &current_}, {"LabelPercent", &percent_},
                            {"LabelAlarmStatus", &alarmStatus_}, {"LabelHoldStatus", &holdStatus_}}) {
    *label = ValueLabel();
    (*label)->setObjectName(QString(key).replace("Label", "Value"));
    f->addRow(Label(key), *label);
  }
  return g;
}

QWidget* TJVSetupDlg::BuildIdentification() {
  QGroupBox* g = Group("GroupIdentification");
  auto* f = new QFormLayout(g);
  pollAddr_ = new QComboBox;
  pollAddr_->setObjectName("ComboPollAddr");
  f->addRow(Label("LabelPollAddr"), pollAddr_);
  for (auto [key, name, edit, length] :
       {std::tuple{"LabelTag", "EditTag", &tag_, JVTagLength},
        {"LabelDescriptor", "EditDescriptor", &descriptor_, JVDescriptorLength},
        {"LabelMessage", "EditMessage", &message_, JVMessageLength}}) {
    QLineEdit* e = *edit = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(static_cast<int>(length));
    connect(e, &QLineEdit::textEdited, this, [e](const QString& text) {
      const QString clean = Qs(JVDeviceText(text.toStdString()));
      if (clean == text) return;
      const int caret = e->cursorPosition() - static_cast<int>(text.size() - clean.size());
      e->setText(clean);
      e->setCursorPosition(std::max(0, caret));
    });
    f->addRow(Label(key), e);
    if (edit == &descriptor_) {
      date_ = new QLineEdit;
      date_->setObjectName("EditDate");
      date_->setInputMask("99/99/99;_");
      date_->installEventFilter(this);
      f->addRow(Label("LabelDate"), date_);
    }
  }
  return g;
}

QWidget* TJVSetupDlg::BuildSignal() {
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);

  QGroupBox* signal = Group("GroupSignal");
  auto* f = new QFormLayout(signal);
  // Three decimals: what the approximation finds is written as shown.
  emissivity_ = NewEdit("EditEmissivity", 3);
  transmissivity_ = NewEdit("EditTransmissivity", 3);
  for (auto [label, edit, button, emiss] :
       {std::tuple{"LabelEmissivity", emissivity_, "ButtonApEmissivity", true},
        {"LabelTransmissivity", transmissivity_, "ButtonApTransmissivity", false}}) {
    QPushButton* ap = Button(button);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(ap);
    f->addRow(Label(label), row);
    connect(ap, &QPushButton::clicked, this, [this, e = emiss] { ShowGuarded([&] { OpenApproximation(e); }); });
  }
  averageTime_ = NewEdit("EditAverageTime", 3);
  f->addRow(Label("LabelAverageTime"), averageTime_);
  failSafe_ = Combo("ComboFailSafeMode");
  f->addRow(Label("LabelFailSafeMode"), failSafe_);
  v->addWidget(signal);

  QGroupBox* ambient = Group("GroupAmbient");
  auto* a = new QFormLayout(ambient);
  ambient_ = Combo("ComboAmbientControl");
  a->addRow(Label("LabelAmbientControl"), ambient_);
  ambientValue_ = NewEdit("EditAmbientValue", 1);
  a->addRow(Label("LabelAmbientValue"), UnitRow(ambientValue_));
  v->addWidget(ambient);
  v->addStretch();
  return box;
}

QWidget* TJVSetupDlg::BuildHoldAndAlarm() {
  auto* box = new QWidget;
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);

  QGroupBox* hold = Group("GroupHold");
  auto* fh = new QFormLayout(hold);
  holdMode_ = new QComboBox;
  holdMode_->setObjectName("ComboHoldMode");
  fh->addRow(Label("LabelHoldMode"), holdMode_);
  holdTime_ = NewEdit("EditHoldTime", 3);
  fh->addRow(Label("LabelHoldTime"), holdTime_);
  holdTrigger_ = NewEdit("EditHoldTrigger", 1);
  fh->addRow(Label("LabelHoldTrigger"), UnitRow(holdTrigger_));
  hysteresis_ = NewEdit("EditHoldHysteresis", 1);
  fh->addRow(Label("LabelHoldHysteresis"), UnitRow(hysteresis_));
  h->addWidget(hold);

  QGroupBox* output = Group("GroupOutput");
  auto* fo = new QFormLayout(output);
  unitChoice_ = Combo("ComboUnit");
  fo->addRow(Label("LabelUnit"), unitChoice_);
  upperRange_ = NewEdit("EditUpperRange", 1);
  fo->addRow(Label("LabelUpperRange"), UnitRow(upperRange_));
  lowerRange_ = NewEdit("EditLowerRange", 1);
  fo->addRow(Label("LabelLowerRange"), UnitRow(lowerRange_));
  h->addWidget(output);

  QGroupBox* alarm = Group("GroupAlarm");
  auto* fa = new QFormLayout(alarm);
  alarmMode_ = new QComboBox;
  alarmMode_->setObjectName("ComboAlarmMode");
  fa->addRow(Label("LabelAlarmMode"), alarmMode_);
  alarmUpper_ = NewEdit("EditAlarmUpper", 1);
  fa->addRow(Label("LabelAlarmUpper"), UnitRow(alarmUpper_));
  alarmLower_ = NewEdit("EditAlarmLower", 1);
  fa->addRow(Label("LabelAlarmLower"), UnitRow(alarmLower_));
  h->addWidget(alarm);
  AddItems(holdMode_, "ComboHoldMode", JVHoldModeItems(0));
  AddItems(alarmMode_, "ComboAlarmMode", JVAlarmModeItems(0));

  connect(holdMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) UpdateRules();
  });
  connect(ambient_, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    ApplyRangeLimits();
    UpdateRules();
  });
  connect(alarmMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    ApplyAlarmLimits(true);
    UpdateRules();
  });
  connect(unitChoice_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!loading_ && item >= 0) SwitchUnit(JVUnitCodes[static_cast<size_t>(item)]);
  });
  for (TFEdit* e : {averageTime_, holdTime_})
    e->OnValue = [this, e] {
      if (loading_) return;
      loading_ = true;
      e->SetValue(RoundedToStep(e->Value(), AverageTimeStep));
      loading_ = false;
    };
  for (TFEdit* e : {upperRange_, lowerRange_})
    e->OnValue = [this] {
      if (!loading_) ApplyRangeLimits();
    };
  for (TFEdit* e : {alarmUpper_, alarmLower_})
    e->OnValue = [this] {
      if (!loading_) ApplyAlarmLimits(false);
    };
  return box;
}

QLayout* TJVSetupDlg::UnitRow(TFEdit* e) {
  auto* row = new QHBoxLayout;
  auto* unit = new QLabel;
  unitLabels_.push_back(unit);
  row->addWidget(e);
  row->addWidget(unit);
  return row;
}

void TJVSetupDlg::AddItems(QComboBox* combo, const char* key, int count) {
  const std::vector<std::string> items = DialogItems(LngFile(), Texts, key);
  const bool was = loading_;
  loading_ = true;
  while (combo->count() < count && static_cast<size_t>(combo->count()) < items.size())
    combo->addItem(Qs(items[static_cast<size_t>(combo->count())]));
  loading_ = was;
}

// ---------------------------------------------------------------- the device

void TJVSetupDlg::SetDevice(TNexCustomDevice& device) {
  jv_ = &dynamic_cast<TJVdevice&>(device);
  setWindowTitle(Qs(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceSetupDlg::SetDevice(device);
  FollowDynamicData();
}

void TJVSetupDlg::LoadFromDevice() {
  if (!jv_) return;
  // Each property reads its command once (the first read initialises).
  jv_->DeviceID();
  identity_ = jv_->Identity();
  for (auto read : {&TJVdevice::DevTag, &TJVdevice::DevMessage, &TJVdevice::DevDescriptor})
    (jv_->*read)();
  for (auto read : {&TJVdevice::PVupperRange, &TJVdevice::PVdampingValue, &TJVdevice::Emissivity,
                    &TJVdevice::Transmissivity, &TJVdevice::HoldTime, &TJVdevice::AlarmUpperLimit,
                    &TJVdevice::AmbientValue, &TJVdevice::HoldTriggerTemp, &TJVdevice::HoldHysterese})
    (jv_->*read)();
  jv_->FailSafeMode();
  jv_->DevDate();
  setup_ = jv_->Setup();
  jv_->TempTarget();

  AddItems(alarmMode_, "ComboAlarmMode", JVAlarmModeItems(identity_.DevRev));
  AddItems(holdMode_, "ComboHoldMode", JVHoldModeItems(identity_.DevRev));
  std::vector<int> others;
  if (TNexComSocket* line = jv_->ComSocket())
    for (int i = 0; i < line->DeviceCount(); ++i)
      if (auto* other = dynamic_cast<TJVdevice*>(line->Devices(i)); other && other != jv_)
        others.push_back(other->Setup().PollAddr);
  const bool was = loading_;
  loading_ = true;
  pollAddr_->clear();
  for (int a : JVPollingAddresses(jv_->DevAddrMode != 0, setup_.PollAddr, others))
    pollAddr_->addItem(QString::number(a), a);
  loading_ = was;

  const TJVSetupFields fields = JVFieldsOf(setup_);
  unit_ = fields.Unit;
  ShowIdentity();
  ShowFields(fields);
  RefreshDynamic();
}

double TJVSetupDlg::FromDevice(double v) const {
  return IsInstrumentErrorCode(v) ? v : TemperatureInUnit(v, setup_.UnitCode, unit_);
}

QString TJVSetupDlg::Temperature(double v) const { return Qs(FormatFixed(v, 1) + " " + UnitText(unit_)); }

void TJVSetupDlg::ShowIdentity() {
  deviceId_->setText(QString::number(identity_.DeviceID));
  deviceType_->setText(Qs(DeviceTypeDisplayText(jv_ ? jv_->DevFamily : "JV", identity_.UnitDescriptor)));
  unitDate_->setText(Qs(JVDateText(identity_.UnitDate)));
  upperLimit_->setText(Temperature(FromDevice(identity_.PVupperLimit)));
  lowerLimit_->setText(Temperature(FromDevice(identity_.PVlowerLimit)));
  minSpan_->setText(Temperature(DifferenceInUnit(identity_.PVminSpan, setup_.UnitCode, unit_)));
  firmware_->setText(QString::number(identity_.SoftwareRev));
  universal_->setText(QString::number(identity_.UniversalRev));
  specific_->setText(QString::number(identity_.DevRev));
}

void TJVSetupDlg::ShowFields(const TJVSetupFields& f) {
  const bool was = loading_;
  loading_ = true;
  unit_ = f.Unit;
  Select(unitChoice_, JVItemOfCode(JVUnitCodes, static_cast<uint8_t>(f.Unit)));
  const int address = pollAddr_->findData(f.PollAddr);
  if (address >= 0) pollAddr_->setCurrentIndex(address);
  tag_->setText(Qs(f.Tag));
  descriptor_->setText(Qs(f.Descriptor));
  message_->setText(Qs(f.Message));
  date_->setText(Qs(JVDateText(f.Date)));
  for (auto [edit, value] : {std::pair{emissivity_, f.Emissivity}, {transmissivity_, f.Transmissivity},
                             {averageTime_, f.AverageTime}, {ambientValue_, f.AmbientValue},
                             {holdTime_, f.HoldTime}, {holdTrigger_, f.HoldTrigger}, {hysteresis_, f.HoldHysteresis},
                             {upperRange_, f.UpperRange}, {lowerRange_, f.LowerRange},
                             {alarmUpper_, f.AlarmUpper}, {alarmLower_, f.AlarmLower}})
    ShowUnlimited(edit, value);
  Select(failSafe_, f.FailSafeItem);
  Select(ambient_, f.AmbientItem);
  Select(holdMode_, f.HoldItem);
  Select(alarmMode_, f.AlarmItem);
  LimitField(emissivity_, FactorLimits);
  LimitField(transmissivity_, FactorLimits);
  LimitField(averageTime_, TimeLimits);
  LimitField(holdTime_, TimeLimits);
  LimitField(hysteresis_, {0, Wide});
  ApplyRangeLimits();
  ApplyAlarmLimits(true);
  loading_ = was;
  UpdateRules();
}

TJVSetupFields TJVSetupDlg::Fields() const {
  TJVSetupFields f;
  f.PollAddr = pollAddr_->currentData().toInt();
  f.Tag = tag_->text().toStdString();
  f.Descriptor = descriptor_->text().toStdString();
  f.Message = message_->text().toStdString();
  if (!JVParseDate(date_->text().toStdString(), f.Date)) f.Date = setup_.DevDate;
  f.Emissivity = emissivity_->Value();
  f.Transmissivity = transmissivity_->Value();
  f.AverageTime = averageTime_->Value();
  f.FailSafeItem = failSafe_->currentIndex();
  f.AmbientItem = ambient_->currentIndex();
  f.AmbientValue = ambientValue_->Value();
  f.HoldItem = holdMode_->currentIndex();
  f.HoldTime = holdTime_->Value();
  f.HoldTrigger = holdTrigger_->Value();
  f.HoldHysteresis = hysteresis_->Value();
  f.Unit = unit_;
  f.UpperRange = upperRange_->Value();
  f.LowerRange = lowerRange_->Value();
  f.AlarmItem = alarmMode_->currentIndex();
  f.AlarmUpper = alarmUpper_->Value();
  f.AlarmLower = alarmLower_->Value();
  return f;
}

void TJVSetupDlg::SwitchUnit(int unit) {
  if (unit == unit_) return;
  TJVSetupFields f = Fields();
  JVFieldsToUnit(f, unit);
  ShowFields(f);
  ShowIdentity();
  RefreshDynamic();
}

void TJVSetupDlg::ApplyRangeLimits() {
  const bool was = loading_;
  loading_ = true;
  const TValueLimits sensor{FromDevice(identity_.PVlowerLimit), FromDevice(identity_.PVupperLimit)};
  LimitField(holdTrigger_, sensor);
  // An ambient temperature the instrument does not use is kept as it is:
  // moving it into bounds would write it.
  LimitField(ambientValue_, ambient_->currentIndex() == 1 ? sensor : TValueLimits{-Wide, Wide});
  LimitRangeFields(lowerRange_, upperRange_, sensor.Min, sensor.Max,
                   DifferenceInUnit(identity_.PVminSpan, setup_.UnitCode, unit_));
  loading_ = was;
}

void TJVSetupDlg::ApplyAlarmLimits(bool moveValues) {
  const bool was = loading_;
  loading_ = true;
  const TValueLimits sensor{FromDevice(identity_.PVlowerLimit), FromDevice(identity_.PVupperLimit)};
  const TJVAlarmLimits l =
      JVAlarmLimitsOf(alarmMode_->currentIndex(), unit_, sensor, alarmUpper_->Value(), alarmLower_->Value());
  if (moveValues) {
    ShowUnlimited(alarmUpper_, l.UpperValue);
    ShowUnlimited(alarmLower_, l.LowerValue);
  }
  LimitField(alarmUpper_, l.Upper);
  LimitField(alarmLower_, l.Lower);
  loading_ = was;
}

void TJVSetupDlg::UpdateRules() {
  const TJVSetupEnabling e = JVSetupEnablingOf(identity_.SoftwareRev, identity_.DevRev, holdMode_->currentIndex(),
                                               ambient_->currentIndex(), alarmMode_->currentIndex());
  for (QWidget* w : std::initializer_list<QWidget*>{descriptor_, date_, message_}) w->setEnabled(e.Texts);
  failSafe_->setEnabled(e.FailSafe);
  holdTime_->setEnabled(e.HoldTime);
  holdTrigger_->setEnabled(e.HoldTrigger);
  hysteresis_->setEnabled(e.HoldTrigger);
  ambientValue_->setEnabled(e.AmbientValue);
  alarmUpper_->setEnabled(e.AlarmLimits);
  alarmLower_->setEnabled(e.AlarmLimits);
  for (QLabel* l : unitLabels_) l->setText(UnitText(unit_));
}

bool TJVSetupDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == date_ && event->type() == QEvent::FocusOut && !CheckDate())
    ShowException(Text(JVMessageTexts, "InvalidDate").replace("#", date_->text()).toStdString());
  return TCustomDeviceSetupDlg::eventFilter(watched, event);
}

bool TJVSetupDlg::CheckDate() {
  double date = 0;
  if (JVParseDate(date_->text().toStdString(), date)) return true;
  date_->setFocus();
  return false;
}

// ---------------------------------------------------------------- live values

void TJVSetupDlg::RefreshDynamic() {
  if (!jv_) return;
  dynamic_ = jv_->Dynamic();
  tempTarget_->setText(Temperature(FromDevice(dynamic_.TempTarget)));
  tempIntern_->setText(Temperature(FromDevice(dynamic_.TempIntern)));
  current_->setText(Qs(FormatFixed(dynamic_.Current, 2) + " mA"));
  percent_->setText(Qs(FormatFixed(dynamic_.Percent, 2) + " %"));
  alarmStatus_->setText(Qs(JVAlarmStatusText(dynamic_.Alarmstatus)));
  holdStatus_->setText(Qs(JVHoldStatusText(dynamic_.HoldStatus, identity_.SoftwareRev)));
}

// ---------------------------------------------------------------- writing

TJVSetup TJVSetupDlg::ShownSetup() const { return JVSetupOf(Fields(), setup_); }

void TJVSetupDlg::ApplyToDevice() {
  if (!jv_) return;
  if (!CheckDate()) throw std::runtime_error(Text(JVMessageTexts, "InvalidDate").replace("#", date_->text()).toStdString());
  jv_->WriteSetup(ShownSetup());
}

void TJVSetupDlg::OpenApproximation(bool emissivity) {
  if (!jv_) return;
  TEmissTransmDlg dialog(emissivity ? TEmissTransmDlg::Emissivity : TEmissTransmDlg::Transmissivity, this);
  if (!dialog.RunFrom(*this)) return;
  TFEdit* field = emissivity ? emissivity_ : transmissivity_;
  field->SetValue(emissivity ? jv_->Emissivity() : jv_->Transmissivity());
}

// ---------------------------------------------------------------- setup files

bool TJVSetupDlg::WriteSetupFile(const std::string& fileName) {
  return jv_ && CheckDate() && jv_->SaveSetupBlock(fileName, ShownSetup());
}

bool TJVSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!jv_) return false;
  TJVRecords file = jv_->Records();
  TSetupFileHeader header;
  if (jv_->LoadSetupFile(fileName, file, &header) != TSetupFileResult::OK) return false;
  // A missing or cut setup block would show what OK then writes.
  if (header.BlockSize[1] != TJVSetup::Size) return false;
  TJVSetupFields f = JVFieldsOf(file.Setup);
  const TJVSetupFields shown = Fields();
  f.PollAddr = shown.PollAddr;
  f.Tag = shown.Tag;
  ShowFields(f);
  ShowIdentity();
  RefreshDynamic();
  return true;
}
