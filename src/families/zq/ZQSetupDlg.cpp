#include "families/zq/ZQSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "app/gui/LngTexts.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/SetupDlgParts.h"
#include "families/zq/ZQEmissTransmDlg.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"

namespace {

using R = TZQRecord;
using Z = TZQdevice;

QString Qs(const std::string& s) { return QString::fromStdString(s); }

int UnitOf(const TAsciiRecord& r) {
  return static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
}

constexpr uint8_t EmissModes[] = {Z::em_Int, Z::em_Ext};
constexpr uint8_t AmbControls[] = {Z::ac_int, Z::ac_ext, Z::ac_AnalogInp};
constexpr uint8_t Units[] = {UnitCelsius, UnitFahrenheit};
constexpr uint8_t OutputModes[] = {Z::om_0to20, Z::om_4to20};
constexpr uint8_t Lasers[] = {Z::LaserOff, Z::LaserOn, Z::LaserOverTrigger};
constexpr uint8_t TempRanges[] = {Z::trStandard, Z::trExtended};
constexpr uint8_t WireModes[] = {2, 4};

// Field limits in °C (the dialog converts them into its unit).
constexpr TValueLimits AverageTimeLimits{0.1, 999.9};
constexpr TValueLimits HoldTimeLimits{0.1, 299.9};
constexpr TValueLimits HysteresisLimits{0.1, 100.0};
constexpr TValueLimits AdvAvgTimeLimits{0.1, 999.9};
constexpr TValueLimits DecayLimits{1, 3000};
constexpr TValueLimits DeadBandLimits{1, 99};
constexpr TValueLimits TintAlarmLimits{-10, 65};
// The threshold stays this far inside the model limits.
constexpr double ThresholdMargin = 0.1;

}  // namespace

// ---------------------------------------------------------------- building

TZQSetupDlg::TZQSetupDlg(QWidget* parent)
    : TCustomDeviceSetupDlg(ZQSetupDlgTexts, "ZQ Setup File|*.dszq", ".dszq", ZQSetupHelpTopic, parent),
      record_(R::Sizes),
      focus_(std::make_unique<TZQFocusSlider>(0, 0, 0, "")) {
  QWidget* constants = BuildConstants();
  QWidget* live = BuildSensorData();
  pages_ = LayOutPages(constants, live,
                       {{"PageSignal", BuildSignalPage()}, {"PageOutput", BuildOutputPage()},
                        {"PageFocus", BuildFocusPage()}, {"PageAdvanced", BuildAdvancedPage()}});

  focusTimer_ = new QTimer(this);
  focusTimer_->setSingleShot(true);
  focusTimer_->setInterval(TZQFocusSlider::RereadDelayMs);
  connect(focusTimer_, &QTimer::timeout, this, [this] { FocusTimerExpired(); });
}

TZQSetupDlg::~TZQSetupDlg() { StopFollowingFocus(); }

QWidget* TZQSetupDlg::BuildConstants() {
  return ValueGroup("GroupConstants", {{"LabelSerialNumber", &serial_}, {"LabelDeviceType", &type_},
                    {"LabelUpperLimit", &upperLimit_}, {"LabelLowerLimit", &lowerLimit_},
                    {"LabelMinSpan", &minSpan_}, {"LabelFirmwareRev", &firmware_}});
}

QWidget* TZQSetupDlg::BuildSensorData() {
  return ValueGroup("GroupSensorData", {{"LabelTempTarget", &tempTarget_}, {"LabelTempIntern", &tempIntern_},
                    {"LabelPercent", &percent_}, {"LabelTrigger", &trigger_}});
}

QWidget* TZQSetupDlg::BuildSignalPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  // A label that follows the dialog's temperature unit.
  auto unitLabel = [this](const QString& suffix = {}) {
    auto* l = new QLabel;
    l->setProperty("unitSuffix", suffix);
    unitLabels_.push_back(l);
    return l;
  };

  transmissivity_ = NewField("EditTransmissivity", 3);
  QPushButton* apTransmissivity = Button("ButtonApTransmissivity");
  f->addRow(FieldRow({Label("LabelTransmissivity"), transmissivity_, apTransmissivity}));

  emissMode_ = Combo("ComboEmissMode");
  f->addRow(Label("LabelEmissMode"), emissMode_);
  emissivity_ = NewField("EditEmissivity", 3);
  QPushButton* apEmissivity = Button("ButtonApEmissivity");
  emissivityRow_ = FieldRow({Label("LabelEmissivity"), emissivity_, apEmissivity});
  f->addRow(emissivityRow_);
  extInput_ = new QWidget;
  auto* ext = new QVBoxLayout(extInput_);
  ext->setContentsMargins(0, 0, 0, 0);
  for (const char* key : {"LabelEmissInputRange", "LabelExtInput0", "LabelExtInput1", "LabelExtInput2"})
    ext->addWidget(Label(key));
  f->addRow(extInput_);

  ambControl_ = Combo("ComboAmbControl");
  f->addRow(Label("LabelAmbControl"), ambControl_);
  tempAmbient_ = NewField("EditTempAmbient", 1);
  ambientRow_ = FieldRow({Label("LabelTempAmbient"), tempAmbient_, unitLabel()});
  f->addRow(ambientRow_);
  ambLo_ = NewField("EditAmbCtrlLo", 1);
  ambHi_ = NewField("EditAmbCtrlHi", 1);
  analogRow_ = FieldRow({Label("LabelAmbInputRange"), Label("LabelAnalog0"), ambLo_, unitLabel(),
                         Label("LabelAnalog5"), ambHi_, unitLabel()});
  f->addRow(analogRow_);

  postProc_ = Combo("ComboPostProc");
  f->addRow(Label("LabelPostProc"), postProc_);
  time_ = NewField("EditTime", 1);
  timeLabel_ = new QLabel;
  timeRow_ = FieldRow({timeLabel_, time_, new QLabel("s")});
  f->addRow(timeRow_);
  hysteresis_ = NewField("EditHysteresis", 1);
  threshold_ = NewField("EditThreshold", 1);
  hysteresisRow_ =
      FieldRow({Label("LabelHysteresis"), hysteresis_, Label("LabelThreshold"), threshold_, unitLabel()});
  f->addRow(hysteresisRow_);
  useTrigger_ = Check("CheckUseTrigger");
  useTriggerRow_ = FieldRow({useTrigger_});
  f->addRow(useTriggerRow_);
  decayCheck_ = Check("CheckDecay");
  decay_ = NewField("EditDecay", 1);
  decayUnit_ = unitLabel("/s");
  decayRow_ = FieldRow({decayCheck_, decay_, decayUnit_});
  f->addRow(decayRow_);
  advCheck_ = Check("CheckAdvAvg");
  advTime_ = NewField("EditAdvAvgTime", 3);
  advRow_ = FieldRow({advCheck_, advTime_, new QLabel("s")});
  f->addRow(advRow_);

  connect(apEmissivity, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(true); }); });
  connect(apTransmissivity, &QPushButton::clicked, this,
          [this] { ShowGuarded([this] { OpenApproximation(false); }); });
  connect(emissMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_)
      TriggerChoice(ZQChooseEmissMode(triggerUse_, static_cast<Z::TEmissMode>(SelectedCode(emissMode_))));
  });
  connect(ambControl_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_)
      TriggerChoice(ZQChooseAmbControl(triggerUse_, static_cast<Z::TAmbControl>(SelectedCode(ambControl_))));
  });
  connect(postProc_, &QComboBox::currentIndexChanged, this, [this](int item) {
    if (!updating_) TriggerChoice(ZQChoosePostProcessing(triggerUse_, item));
  });
  connect(useTrigger_, &QCheckBox::toggled, this, [this](bool on) {
    if (updating_) return;
    if (!on) {
      time_->SetValue(1);
      triggerUse_.UseTrigger = false;
      UpdateRules();
      return;
    }
    TZQTriggerUse wanted = triggerUse_;
    wanted.UseTrigger = true;
    const TZQTriggerChoice choice = ZQChoosePostProcessing(wanted, postProc_->currentIndex());
    TriggerChoice(choice.WarningKey ? TZQTriggerChoice{triggerUse_, choice.WarningKey} : choice);
  });
  // "Decay" and the advanced average exclude each other.
  for (auto [check, other] : {std::pair{decayCheck_, advCheck_}, {advCheck_, decayCheck_}}) {
    connect(check, &QCheckBox::toggled, this, [this, other = other](bool on) {
      if (updating_) return;
      if (on) {
        const bool blocked = other->blockSignals(true);
        other->setChecked(false);
        other->blockSignals(blocked);
      }
      UpdateRules();
    });
  }
  // Average times are multiples of 0.025 s.
  time_->OnValue = [this] {
    if (!updating_ && postProc_->currentIndex() == zpAverage)
      time_->SetValue(RoundedToStep(time_->Value(), AverageTimeStep));
  };
  advTime_->OnValue = [this] {
    if (!updating_) advTime_->SetValue(RoundedToStep(advTime_->Value(), AverageTimeStep));
  };
  return page;
}

QWidget* TZQSetupDlg::BuildOutputPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto unitLabel = [this] {
    auto* l = new QLabel;
    unitLabels_.push_back(l);
    return l;
  };
  unitChoice_ = Combo("ComboUnit");
  v->addWidget(FieldRow({Label("LabelUnit"), unitChoice_}));

  QGroupBox* current = Group("GroupCurrentOutput");
  auto* c = new QFormLayout(current);
  outputMode_ = Combo("ComboOutputMode");
  c->addRow(outputMode_);
  upperRange_ = NewField("EditUpperRange", 1);
  lowerRange_ = NewField("EditLowerRange", 1);
  lowerRangeUnit_ = new QLabel;
  c->addRow(Label("LabelUpperRange"), FieldRow({upperRange_, unitLabel(), Label("LabelUpperRangeMA")}));
  c->addRow(Label("LabelLowerRange"), FieldRow({lowerRange_, unitLabel(), lowerRangeUnit_}));
  v->addWidget(current);

  QGroupBox* alarm = Group("GroupAlarmOutput");
  auto* a = new QFormLayout(alarm);
  alarmMode_ = Combo("ComboAlarmMode");
  alarmModeLabel_ = new QLabel;
  a->addRow(alarmModeLabel_, alarmMode_);
  setpoints_ = Combo("ComboSetpoints");
  setpointsRow_ = FieldRow({setpoints_});
  a->addRow(setpointsRow_);
  upperAlarm_ = NewField("EditUpperAlarm", 1);
  upperAlarmRow_ = FieldRow({Label("LabelUpperAlarm"), upperAlarm_, unitLabel()});
  a->addRow(upperAlarmRow_);
  deadBand_ = NewField("EditDeadBand", 0);
  deadBandRow_ = FieldRow({Label("LabelDeadBand"), deadBand_, unitLabel()});
  a->addRow(deadBandRow_);
  lowerAlarm_ = NewField("EditLowerAlarm", 1);
  lowerAlarmRow_ = FieldRow({Label("LabelLowerAlarm"), lowerAlarm_, unitLabel()});
  a->addRow(lowerAlarmRow_);
  tintAlarm_ = NewField("EditTintAlarm", 1);
  tintAlarmRow_ = FieldRow({Label("LabelTintAlarm"), tintAlarm_, unitLabel()});
  a->addRow(tintAlarmRow_);
  v->addWidget(alarm);
  v->addStretch();

  connect(unitChoice_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) ShowGuarded([this] { SwitchUnit(SelectedCode(unitChoice_, unit_)); });
  });
  for (QComboBox* combo : {outputMode_, alarmMode_, setpoints_})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
      if (!updating_) UpdateRules();
    });
  for (TFEdit* e : {upperRange_, lowerRange_})
    e->OnValue = [this] {
      if (!updating_) ApplyLimits();
    };
  return page;
}

QWidget* TZQSetupDlg::BuildFocusPage() {
  focusPage_ = new QWidget;
  auto* v = new QVBoxLayout(focusPage_);
  // The position rides above the thumb.
  auto* track = new QWidget;
  focusText_ = ValueLabel();
  focusText_->setParent(track);
  track->setMinimumHeight(focusText_->sizeHint().height());
  slider_ = new QSlider(Qt::Horizontal);
  slider_->setObjectName("SliderFocus");
  slider_->setTickPosition(QSlider::TicksBelow);
  focusMin_ = ValueLabel();
  focusMax_ = ValueLabel();
  auto* ends = new QHBoxLayout;
  ends->addWidget(focusMin_);
  ends->addStretch();
  ends->addWidget(focusMax_);
  v->addWidget(track);
  v->addWidget(slider_);
  v->addLayout(ends);
  v->addStretch();
  connect(slider_, &QSlider::valueChanged, this, [this] { MoveFocusText(); });
  connect(slider_, &QSlider::sliderReleased, this, [this] { FocusReleased(slider_->value()); });
  return focusPage_;
}

QWidget* TZQSetupDlg::BuildAdvancedPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  laser_ = Combo("ComboLaser");
  laserRow_ = FieldRow({Label("LabelLaser"), laser_});
  v->addWidget(laserRow_);
  panelLock_ = Check("CheckPanelLock");
  video_ = Check("CheckVideo");
  v->addWidget(FieldRow({panelLock_}));
  v->addWidget(FieldRow({video_}));
  QPushButton* factory = Button("ButtonFactoryDefault");
  connect(factory, &QPushButton::clicked, this, [this] { ShowGuarded([this] { FactoryDefault(); }); });
  v->addWidget(FieldRow({factory}));

  // Not offered: the range read from the instrument goes back unchanged.
  QGroupBox* range = Group("GroupTempRange");
  auto* r = new QHBoxLayout(range);
  tempRange_ = Combo("ComboTempRange");
  r->addWidget(tempRange_);
  range->setVisible(false);
  v->addWidget(range);

  QGroupBox* interface = Group("GroupInterface");
  auto* i = new QFormLayout(interface);
  pollAddr_ = new QComboBox;
  pollAddr_->setObjectName("ComboPollAddr");
  i->addRow(Label("LabelPollAddr"), pollAddr_);
  baudRate_ = Combo("ComboBaudRate");
  i->addRow(Label("LabelBaudRate"), baudRate_);
  rs485_ = Combo("ComboRS485");
  i->addRow(Label("LabelRS485"), rs485_);
  v->addWidget(interface);
  v->addStretch();
  return page;
}

// ---------------------------------------------------------------- the device

void TZQSetupDlg::SetDevice(TNexCustomDevice& device) {
  zq_ = &dynamic_cast<TZQdevice&>(device);
  zqRef_ = device.weak_from_this();
  SetSetupDevice(device, pollAddr_);
}

void TZQSetupDlg::LoadFromDevice() {
  if (!zq_) return;
  TAsciiRecord r(R::Sizes);
  r.SetSection(TAsciiSection::Identity, zq_->ReadIdentity());
  r.SetSection(TAsciiSection::Setup, zq_->ReadSetup());
  r.SetSection(TAsciiSection::Dynamic, zq_->ReadDynamic());
  record_ = r;
  unit_ = UnitOf(r);
  ShowRecord();
  ShowFocus();
  RefreshDynamic();
}

QString TZQSetupDlg::Temperature(double v) const { return Qs(FormatFixed(v, 1) + " " + UnitText(unit_)); }

QString TZQSetupDlg::Choice(const char* key, int item) const {
  const std::vector<std::string> items = DialogItems(LngFile(), Texts, key);
  return item >= 0 && static_cast<size_t>(item) < items.size() ? Qs(items[static_cast<size_t>(item)]) : QString();
}

void TZQSetupDlg::ShowIdentity() {
  serial_->setText(Qs(record_.Text(R::SerialNumber)));
  type_->setText(Qs(DeviceTypeDisplayText(zq_ ? zq_->DevFamily : "ZQ", record_.Text(R::Identifier))));
  firmware_->setText(Qs(FormatFixed(record_.Number(R::RevisionCode), 6, 15)));
  upperLimit_->setText(Temperature(record_.Number(R::UpperLimit)));
  lowerLimit_->setText(Temperature(record_.Number(R::LowerLimit)));
  minSpan_->setText(Temperature(record_.Number(R::MinSpan)));
}

void TZQSetupDlg::ShowRecord() {
  const TAsciiRecord& r = record_;
  ShowIdentity();
  updating_ = true;
  auto items = [this](const char* key) { return DialogItems(LngFile(), Texts, key); };
  ShowUnlimited(transmissivity_, r.Number(R::Transmissivity));
  FillCodedChoice(emissMode_, items("ComboEmissMode"), EmissModes, -1, static_cast<int>(r.Number(R::ExtEmissivityInp)));
  ShowUnlimited(emissivity_, r.Number(R::Emissivity));
  FillCodedChoice(ambControl_, items("ComboAmbControl"), AmbControls, -1,
                  static_cast<int>(r.Number(R::AmbientControl)));
  ShowUnlimited(tempAmbient_, r.Number(R::AmbientCorrection));
  ShowUnlimited(ambLo_, r.Number(R::AmbientControlLo));
  ShowUnlimited(ambHi_, r.Number(R::AmbientControlHi));

  TZQHoldFields hold;
  hold.AverageTime = r.Number(R::AverageTime);
  hold.PeakHoldTime = r.Number(R::PeakHoldTime);
  hold.ValleyHoldTime = r.Number(R::ValleyHoldTime);
  hold.HoldHysteresis = r.Number(R::HoldHysteresis);
  hold.HoldThreshold = r.Number(R::HoldThreshold);
  hold.AdvHoldAvgTime = r.Number(R::AdvHoldAvgTime);
  hold.DecayRate = r.Number(R::DecayRate);
  const TZQPostProcessingView pp = ZQPostProcessingOf(hold);
  postProc_->setCurrentIndex(pp.Index);
  time_->SetDecimals(pp.Index == zpAverage ? 3 : 1);
  ShowUnlimited(time_, pp.Time);
  useTrigger_->setChecked(pp.UseTrigger);
  ShowUnlimited(hysteresis_, pp.Hysteresis);
  ShowUnlimited(threshold_, pp.Threshold);
  decayCheck_->setChecked(pp.Decay);
  ShowUnlimited(decay_, pp.DecayRate);
  advCheck_->setChecked(pp.AdvAvg);
  ShowUnlimited(advTime_, pp.AdvAvgTime);

  FillCodedChoice(unitChoice_, items("ComboUnit"), Units, -1, unit_);
  FillCodedChoice(outputMode_, items("ComboOutputMode"), OutputModes, -1, static_cast<int>(r.Number(R::OutputMode)));
  ShowUnlimited(upperRange_, r.Number(R::UpperRange));
  ShowUnlimited(lowerRange_, r.Number(R::LowerRange));
  const TZQAlarmView alarm = ZQAlarmOf(r);
  alarmMode_->setCurrentIndex(alarm.Item.value_or(-1));
  setpoints_->setCurrentIndex(alarm.TwoSetpoints ? 1 : 0);
  ShowUnlimited(upperAlarm_, alarm.Upper);
  ShowUnlimited(lowerAlarm_, alarm.Lower);
  ShowUnlimited(deadBand_, alarm.DeadBand);
  ShowUnlimited(tintAlarm_, alarm.TintUpper);

  const auto laser = static_cast<Z::TLaser>(r.Number(R::LaserCtrl));
  laserRow_->setVisible(laser != Z::NoLaser);
  FillCodedChoice(laser_, items("ComboLaser"), Lasers, -1, laser);
  panelLock_->setChecked(r.Number(R::PanelLock) != 0);
  const auto video = static_cast<Z::TVideo>(r.Number(R::VideoControl));
  video_->setVisible(video != Z::NoVideo);
  video_->setChecked(video == Z::vOn);
  FillCodedChoice(tempRange_, items("ComboTempRange"), TempRanges, -1, static_cast<int>(r.Number(R::TempRange)));
  const int address = pollAddr_->findData(static_cast<int>(r.Number(R::VindrelAddress)));
  if (address >= 0) pollAddr_->setCurrentIndex(address);
  baudRate_->setCurrentIndex(ZQBaudItemOf(static_cast<int>(r.Number(R::BaudRate))).value_or(-1));
  FillCodedChoice(rs485_, items("ComboRS485"), WireModes, -1, static_cast<int>(r.Number(R::CommunicationMode)),
                  true);
  updating_ = false;
  triggerUse_ = TriggerUse();
  UpdateRules();
}

void TZQSetupDlg::ShowFocus() {
  // The slider waits for the instrument: what it shows stays.
  if (focusFollowed_) return;
  focus_ = std::make_unique<TZQFocusSlider>(record_.Number(R::FocusRange, 0), record_.Number(R::FocusRange, 1),
                                            record_.Number(R::FocusControl), record_.Text(R::FocusUnit));
  pages_->setTabVisible(pages_->indexOf(focusPage_), focus_->Visible());
  const bool blocked = slider_->blockSignals(true);
  slider_->setRange(focus_->Min(), focus_->Max());
  slider_->setTickInterval(focus_->TickInterval());
  slider_->setValue(focus_->Position());
  slider_->blockSignals(blocked);
  slider_->setEnabled(focus_->Enabled());
  focusMin_->setText(Qs(focus_->Text(focus_->Min())));
  focusMax_->setText(Qs(focus_->Text(focus_->Max())));
  MoveFocusText();
}

void TZQSetupDlg::MoveFocusText() {
  focusText_->setText(Qs(focus_->Text(slider_->value())));
  focusText_->adjustSize();
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.orientation = Qt::Horizontal;
  option.minimum = slider_->minimum();
  option.maximum = slider_->maximum();
  option.sliderPosition = slider_->value();
  const QRect thumb = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
  const int x = slider_->x() + thumb.center().x() - focusText_->width() / 2;
  const int room = std::max(0, focusText_->parentWidget()->width() - focusText_->width());
  focusText_->move(std::clamp(x - focusText_->parentWidget()->x(), 0, room), 0);
}

void TZQSetupDlg::resizeEvent(QResizeEvent* event) {
  TCustomDeviceSetupDlg::resizeEvent(event);
  MoveFocusText();
}

TZQTriggerUse TZQSetupDlg::TriggerUse() const {
  TZQTriggerUse u;
  u.PostProcessing = postProc_->currentIndex();
  u.UseTrigger = useTrigger_->isChecked();
  u.EmissMode = static_cast<Z::TEmissMode>(SelectedCode(emissMode_));
  u.AmbControl = static_cast<Z::TAmbControl>(SelectedCode(ambControl_));
  return u;
}

void TZQSetupDlg::ShowTriggerUse(const TZQTriggerUse& u) {
  const bool was = updating_;
  updating_ = true;
  postProc_->setCurrentIndex(u.PostProcessing);
  useTrigger_->setChecked(u.UseTrigger);
  emissMode_->setCurrentIndex(emissMode_->findData(u.EmissMode));
  ambControl_->setCurrentIndex(ambControl_->findData(u.AmbControl));
  updating_ = was;
}

void TZQSetupDlg::TriggerChoice(const TZQTriggerChoice& choice) {
  // The lists go back before the box shows, so that it is shown over what
  // stays.
  ShowTriggerUse(choice.State);
  triggerUse_ = choice.State;
  UpdateRules();
  if (choice.WarningKey)
    ShowLngMessage(LngFile(), Qs(*choice.WarningKey), Qs(ZQTriggerWarningText(*choice.WarningKey)), mbOK,
                   "Warning");
}

TZQPostProcessingView TZQSetupDlg::PostProcessingShown() const {
  TZQPostProcessingView v;
  v.Index = postProc_->currentIndex();
  v.Time = time_->Value();
  v.UseTrigger = useTrigger_->isChecked();
  v.Hysteresis = hysteresis_->Value();
  v.Threshold = threshold_->Value();
  v.Decay = decayCheck_->isChecked();
  v.DecayRate = decay_->Value();
  v.AdvAvg = advCheck_->isChecked();
  v.AdvAvgTime = advTime_->Value();
  return v;
}

TZQAlarmView TZQSetupDlg::AlarmShown() const {
  TZQAlarmView v;
  if (alarmMode_->currentIndex() >= 0) v.Item = alarmMode_->currentIndex();
  v.TwoSetpoints = setpoints_->currentIndex() == 1;
  v.Upper = upperAlarm_->Value();
  v.Lower = lowerAlarm_->Value();
  v.DeadBand = deadBand_->Value();
  v.TintUpper = tintAlarm_->Value();
  return v;
}

void TZQSetupDlg::UpdateRules() {
  const bool was = updating_;
  updating_ = true;
  const int emiss = SelectedCode(emissMode_);
  const int amb = SelectedCode(ambControl_);
  emissivityRow_->setVisible(emiss == Z::em_Int);
  extInput_->setVisible(emiss == Z::em_Ext);
  ambientRow_->setVisible(amb == Z::ac_ext);
  analogRow_->setVisible(amb == Z::ac_AnalogInp);

  const TZQPostProcessingView pp = PostProcessingShown();
  const TZQPostProcessingFields shown = ZQPostProcessingFields(pp);
  timeRow_->setVisible(shown.Time);
  timeLabel_->setText(Text(ZQCommonTexts, pp.Index == zpAverage ? "AvgTime" : "HoldTime"));
  time_->SetDecimals(pp.Index == zpAverage ? 3 : 1);
  time_->setEnabled(shown.TimeEnabled);
  hysteresisRow_->setVisible(shown.HysteresisAndThreshold);
  for (QWidget* w : {useTriggerRow_, decayRow_, advRow_}) w->setVisible(shown.Options);
  decay_->setEnabled(decayCheck_->isChecked());
  advTime_->setEnabled(advCheck_->isChecked());

  const TZQAlarmFields alarm = ZQAlarmFields(AlarmShown(), record_.Number(R::RevisionCode));
  alarmModeLabel_->setText(Text(ZQCommonTexts, "AlarmOutput"));
  for (QWidget* w : {setpointsRow_, upperAlarmRow_, deadBandRow_}) w->setVisible(alarm.Setpoints);
  lowerAlarmRow_->setVisible(alarm.Lower);
  tintAlarmRow_->setVisible(alarm.TintUpper);
  lowerRangeUnit_->setText(Text(SelectedCode(outputMode_) == Z::om_4to20 ? "Range4mA" : "Range0mA"));
  for (QLabel* l : unitLabels_) l->setText(QString(UnitText(unit_)) + l->property("unitSuffix").toString());
  updating_ = was;
  ApplyLimits();
}

void TZQSetupDlg::ApplyLimits() {
  const bool was = updating_;
  updating_ = true;
  const double lower = record_.Number(R::LowerLimit);
  const double upper = record_.Number(R::UpperLimit);
  const TValueLimits ext{record_.Number(R::ExtLowerLimit), record_.Number(R::ExtUpperLimit)};
  auto temperatures = [this](const TValueLimits& l) {
    return TValueLimits{TemperatureInUnit(l.Min, UnitCelsius, unit_), TemperatureInUnit(l.Max, UnitCelsius, unit_)};
  };
  auto differences = [this](const TValueLimits& l) {
    return TValueLimits{DifferenceInUnit(l.Min, UnitCelsius, unit_), DifferenceInUnit(l.Max, UnitCelsius, unit_)};
  };
  LimitField(transmissivity_, {ZQEmissTransm.Transmissivity.Min, ZQEmissTransm.Transmissivity.Max});
  LimitField(emissivity_, {ZQEmissTransm.Emissivity.Min, ZQEmissTransm.Emissivity.Max});
  for (TFEdit* e : {tempAmbient_, ambLo_, ambHi_}) LimitField(e, ext);
  TValueLimits time = postProc_->currentIndex() == zpAverage ? AverageTimeLimits : HoldTimeLimits;
  // A hold that the trigger ends shows its time as it is stored.
  if (postProc_->currentIndex() > zpAverage && useTrigger_->isChecked()) time.Max = TriggeredHoldTime;
  LimitField(time_, time);
  LimitField(hysteresis_, HysteresisLimits);
  LimitField(threshold_, {lower + ThresholdMargin, upper - ThresholdMargin});
  LimitField(advTime_, AdvAvgTimeLimits);
  LimitField(decay_, differences(DecayLimits));
  LimitRangeFields(lowerRange_, upperRange_, lower, upper, record_.Number(R::MinSpan));
  for (TFEdit* e : {upperAlarm_, lowerAlarm_}) LimitField(e, {lower, upper});
  LimitField(deadBand_, differences(DeadBandLimits));
  LimitField(tintAlarm_, temperatures(TintAlarmLimits));
  updating_ = was;
}

void TZQSetupDlg::SwitchUnit(int unit) {
  if (unit == unit_) return;
  StoreFields(record_);
  ZQConvertUnit(record_, unit);
  unit_ = unit;
  ShowRecord();
  RefreshDynamic();
}

// ---------------------------------------------------------------- live values

void TZQSetupDlg::RefreshDynamic() {
  // While "Factory Default" runs the device is being read again by its writer.
  if (!zq_ || factoryDefault_) return;
  TAsciiRecord live(R::Sizes);
  live.SetSection(TAsciiSection::Dynamic, zq_->ReadDynamic());
  live.SetSection(TAsciiSection::Setup, zq_->ReadSetup());
  const int deviceUnit = UnitOf(live);
  auto shown = [&](const TAsciiField& f) {
    const double inUnit = LiveTemperatureInUnit(live.Number(f), deviceUnit, unit_);
    return std::pair{inUnit, DeviceTemperatureText(zq_, inUnit, unit_)};
  };
  const auto [target, targetText] = shown(R::TempTarget);
  tempTarget_->setText(targetText);
  tempIntern_->setText(shown(R::TempIntern).second);
  percent_->setText(Qs(FormatFixed(PercentOfRange(target, lowerRange_->Value(), upperRange_->Value()), 2)));
  trigger_->setText(Text(ZQCommonTexts, live.Number(R::Trigger) != 0 ? "active" : "inactive"));
}

// ---------------------------------------------------------------- writing

void TZQSetupDlg::StoreFields(TAsciiRecord& r) const {
  if (pollAddr_->currentIndex() >= 0) r.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  r.SetNumber(R::TempUnit, unit_);
  r.SetNumber(R::Transmissivity, transmissivity_->Value());
  const int emiss = SelectedCode(emissMode_, static_cast<int>(r.Number(R::ExtEmissivityInp)));
  r.SetNumber(R::ExtEmissivityInp, emiss);
  r.SetNumber(R::Emissivity, emissivity_->Value());
  const int amb = SelectedCode(ambControl_, static_cast<int>(r.Number(R::AmbientControl)));
  r.SetNumber(R::AmbientControl, amb);
  // Hidden fields keep the instrument's values (their limits may have
  // clamped what they show).
  if (amb == Z::ac_ext) r.SetNumber(R::AmbientCorrection, tempAmbient_->Value());
  if (amb == Z::ac_AnalogInp) {
    r.SetNumber(R::AmbientControlLo, ambLo_->Value());
    r.SetNumber(R::AmbientControlHi, ambHi_->Value());
  }
  const TZQHoldFields hold = ZQHoldFieldsOf(PostProcessingShown());
  r.SetNumber(R::AverageTime, hold.AverageTime);
  r.SetNumber(R::PeakHoldTime, hold.PeakHoldTime);
  r.SetNumber(R::ValleyHoldTime, hold.ValleyHoldTime);
  r.SetNumber(R::HoldHysteresis, hold.HoldHysteresis);
  r.SetNumber(R::HoldThreshold, hold.HoldThreshold);
  r.SetNumber(R::AdvHoldAvgTime, hold.AdvHoldAvgTime);
  r.SetNumber(R::DecayRate, hold.DecayRate);
  r.SetNumber(R::OutputMode, SelectedCode(outputMode_, static_cast<int>(r.Number(R::OutputMode))));
  r.SetNumber(R::UpperRange, upperRange_->Value());
  r.SetNumber(R::LowerRange, lowerRange_->Value());
  ZQStoreAlarm(AlarmShown(), r);
  // What the instrument lacks it reports, and it is never written.
  if (static_cast<Z::TLaser>(r.Number(R::LaserCtrl)) != Z::NoLaser)
    r.SetNumber(R::LaserCtrl, SelectedCode(laser_, static_cast<int>(r.Number(R::LaserCtrl))));
  r.SetNumber(R::PanelLock, panelLock_->isChecked() ? 1 : 0);
  if (static_cast<Z::TVideo>(r.Number(R::VideoControl)) != Z::NoVideo)
    r.SetNumber(R::VideoControl, video_->isChecked() ? Z::vOn : Z::vOff);
  r.SetNumber(R::TempRange, SelectedCode(tempRange_, static_cast<int>(r.Number(R::TempRange))));
  if (baudRate_->currentIndex() >= 0)
    r.SetNumber(R::BaudRate, ZQBaudRates()[static_cast<size_t>(baudRate_->currentIndex())]);
  r.SetNumber(R::CommunicationMode, SelectedCode(rs485_, static_cast<int>(r.Number(R::CommunicationMode))));
}

std::vector<uint8_t> TZQSetupDlg::SetupSection() const {
  TAsciiRecord r = record_;
  StoreFields(r);
  return r.CopySection(TAsciiSection::Setup);
}

void TZQSetupDlg::ApplyToDevice() {
  if (!zq_) return;
  const std::vector<uint8_t> setup = SetupSection();
  record_.SetSection(TAsciiSection::Setup, setup);
  zq_->WriteSetup(setup);
  // The instrument does not send its limits again after a unit change.
  zq_->SetModelLimits(record_);
}

void TZQSetupDlg::FactoryDefault() {
  if (!zq_ || factoryDefault_) return;
  StopFollowingFocus();
  // The dialog waits with the instrument; a close asked for meanwhile
  // follows once it has been read again.
  factoryDefault_ = true;
  setEnabled(false);
  struct TBack {
    TZQSetupDlg& d;
    ~TBack() {
      d.factoryDefault_ = false;
      d.setEnabled(true);
    }
  };
  {
    TBack back{*this};
    zq_->ResetToDefaults();
    LoadFromDevice();
  }
  if (closeAfterFactoryDefault_ >= 0) done(std::exchange(closeAfterFactoryDefault_, -1));
}

void TZQSetupDlg::done(int result) {
  if (factoryDefault_) {
    closeAfterFactoryDefault_ = result;
    return;
  }
  StopFollowingFocus();
  TCustomDeviceSetupDlg::done(result);
}

void TZQSetupDlg::OpenApproximation(bool emissivity) {
  if (!zq_) return;
  TZQEmissTransmDlg dialog(emissivity ? TZQEmissTransmDlg::Emissivity : TZQEmissTransmDlg::Transmissivity, this);
  if (!dialog.RunFrom(*this)) return;
  TFEdit* field = emissivity ? emissivity_ : transmissivity_;
  field->SetValue(emissivity ? zq_->Emissivity() : zq_->Transmissivity());
}

// ---------------------------------------------------------------- focus

void TZQSetupDlg::FocusReleased(int position) {
  if (!zq_ || !focus_->Visible() || focusFollowed_) return;
  record_.SetNumber(R::FocusControl, focus_->Release(position));
  slider_->setEnabled(false);
  ShowGuarded([this] { ApplyToDevice(); });
  QPointer<TZQSetupDlg> self(this);
  zq_->OnFocusControlFinished = [self](TNexCustomDevice*) {
    if (self) self->FocusRead();
  };
  focusFollowed_ = true;
  focusTimer_->start();
}

void TZQSetupDlg::FocusTimerExpired() {
  if (focusFollowed_ && zq_) ShowGuarded([this] { zq_->ReadFocusAgain(); });
}

void TZQSetupDlg::FocusRead() {
  if (!focusFollowed_ || !zq_) return;
  const double focus = zq_->Number(R::FocusControl);
  if (!focus_->FocusRead(focus)) {
    // The motor still runs.
    focusTimer_->start();
    return;
  }
  StopFollowingFocus();
  record_.SetNumber(R::FocusControl, focus);
  slider_->setValue(focus_->Position());
  slider_->setEnabled(true);
}

void TZQSetupDlg::StopFollowingFocus() {
  focusTimer_->stop();
  if (!focusFollowed_) return;
  focusFollowed_ = false;
  if (auto device = zqRef_.lock()) zq_->OnFocusControlFinished = nullptr;
}

// ---------------------------------------------------------------- setup files

bool TZQSetupDlg::WriteSetupFile(const std::string& fileName) {
  return zq_ && zq_->SaveSetupBlock(fileName, SetupSection());
}

bool TZQSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!zq_) return false;
  TAsciiRecord loaded(R::Sizes);
  if (!ReadSetupBlock(*zq_, fileName, loaded)) return false;
  // The model limits go into the unit of the file's setup.
  TAsciiRecord r = record_;
  ZQConvertUnit(r, UnitOf(loaded));
  r.SetSection(TAsciiSection::Setup, loaded.CopySection(TAsciiSection::Setup));
  if (pollAddr_->currentIndex() >= 0) r.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  record_ = r;
  unit_ = UnitOf(r);
  ShowRecord();
  ShowFocus();
  RefreshDynamic();
  return true;
}
