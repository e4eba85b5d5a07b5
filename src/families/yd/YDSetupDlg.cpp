#include "families/yd/YDSetupDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "bus/DeviceSetupFile.h"
#include "families/ascii/AsciiUnitChoice.h"
#include "families/gui/AsciiEmissTransmDlg.h"
#include "families/gui/SetupDlgParts.h"
#include "families/yd/YDEmissTransmDlg.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDdialogTexts.h"
#include "families/yd/YDsetupRules.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"

namespace {

using R = TYDRecord;
using Y = TYDdevice;

QString Qs(const std::string& s) { return QString::fromStdString(s); }

TFEdit* Edit(const char* name, int decimals, const TValueLimits& limits) {
  auto* e = new TFEdit;
  e->setObjectName(name);
  e->SetDecimals(decimals);
  e->SetMin(limits.Min);
  e->SetMax(limits.Max);
  e->setMaximumWidth(90);
  return e;
}

int UnitOf(const TAsciiRecord& r) {
  return static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
}

constexpr int UnitCodes[] = {UnitCelsius, UnitFahrenheit};

}  // namespace

TYDSetupDlg::TYDSetupDlg(QWidget* parent)
    : TCustomDeviceSetupDlg(YDSetupDlgTexts, "YD Setup File|*.dsyd", ".dsyd", YDSetupHelpTopic, parent),
      record_(R::Sizes) {
  QGroupBox* constants = Group("GroupConstants");
  auto* c = new QFormLayout(constants);
  for (auto [key, label] : {std::pair{"LabelSerialNumber", &serial_}, {"LabelDeviceType", &type_},
                            {"LabelUpperLimit", &upperLimit_}, {"LabelLowerLimit", &lowerLimit_},
                            {"LabelMinSpan", &minSpan_}, {"LabelFirmwareRev", &firmware_}}) {
    *label = ValueLabel();
    c->addRow(Label(key), *label);
  }
  QGroupBox* data = Group("GroupSensorData");
  auto* d = new QFormLayout(data);
  for (auto [key, label] : {std::pair{"LabelTempTarget", &tempTarget_}, {"LabelHeadTemp", &tempIntern_},
                            {"LabelPercent", &percent_}}) {
    *label = ValueLabel();
    d->addRow(Label(key), *label);
  }
  auto* top = new QHBoxLayout;
  top->addWidget(constants);
  top->addWidget(data);
  auto* pages = new QTabWidget;
  pages->addTab(BuildSignalPage(), Text("PageSignal"));
  pages->addTab(BuildOutputPage(), Text("PageOutput"));
  pages->addTab(BuildAdvancedPage(), Text("PageAdvanced"));
  auto* main = new QVBoxLayout(this);
  main->setSizeConstraint(QLayout::SetMinimumSize);
  main->addLayout(top);
  main->addWidget(pages);
  main->addLayout(Buttons());
}

TYDSetupDlg::~TYDSetupDlg() {
  if (yd_) yd_->OnReadTempDataAgainFinished = nullptr;
}

QWidget* TYDSetupDlg::BuildSignalPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  emissivity_ = Edit("EditEmissivity", 3, {EmissivityLimits.Min, EmissivityLimits.Max});
  transmissivity_ = Edit("EditTransmissivity", 3, {TransmissivityLimits.Min, TransmissivityLimits.Max});
  QPushButton* apEmissivity = Button("ButtonApEmissivity");
  QPushButton* apTransmissivity = Button("ButtonApTransmissivity");
  f->addRow(FieldRow({Label("LabelEmissivity"), emissivity_, apEmissivity}));
  f->addRow(FieldRow({Label("LabelTransmissivity"), transmissivity_, apTransmissivity}));
  postProc_ = Combo("ComboPostProc");
  f->addRow(Label("LabelPostProc"), postProc_);
  time_ = Edit("EditTime", 3, YDTimeLimits);
  timeLabel_ = new QLabel;
  timeRow_ = FieldRow({timeLabel_, time_});
  f->addRow(timeRow_);
  connect(postProc_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) UpdateRules();
  });
  time_->OnValue = [this] {
    if (updating_) return;
    updating_ = true;
    time_->SetValue(YDRoundedTime(time_->Value()));
    updating_ = false;
  };
  connect(apEmissivity, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(true); }); });
  connect(apTransmissivity, &QPushButton::clicked, this,
          [this] { ShowGuarded([this] { OpenApproximation(false); }); });
  return page;
}

QWidget* TYDSetupDlg::BuildOutputPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  unitChoice_ = Combo("ComboUnit");
  for (int i = 0; i < unitChoice_->count(); ++i) unitChoice_->setItemData(i, UnitCodes[i]);
  v->addWidget(FieldRow({Label("LabelUnit"), unitChoice_}));

  QGroupBox* target = Group("GroupTargetOutput");
  targetGroup_ = target;
  auto* t = new QFormLayout(target);
  upperRange_ = Edit("EditUpperRange", 1, {-1e9, 1e9});
  lowerRange_ = Edit("EditLowerRange", 1, {-1e9, 1e9});
  t->addRow(Label("LabelUpperRange"), upperRange_);
  t->addRow(Label("LabelLowerRange"), lowerRange_);
  outputKind_ = ValueLabel();
  outputKind_->setObjectName("LabelOutputKind");
  t->addRow(outputKind_);
  v->addWidget(target);

  QGroupBox* second = Group("GroupSecondOutput");
  auto* s = new QFormLayout(second);
  alarmMode_ = Combo("ComboAlarmMode");
  for (int i = 0; i < alarmMode_->count() && i < static_cast<int>(YDAlarmModeCodes.size()); ++i)
    alarmMode_->setItemData(i, YDAlarmModeCodes[static_cast<size_t>(i)]);
  s->addRow(new QLabel(Text(YDCommonTexts, "AlarmOutput")), alarmMode_);
  alarm_ = Edit("EditAlarm", 1, {-1e9, 1e9});
  alarmRow_ = FieldRow({Label("LabelAlarm"), alarm_});
  s->addRow(alarmRow_);
  deadBand_ = Edit("EditDeadBand", 0, YDDeadBandLimits);
  s->addRow(Label("LabelDeadBand"), deadBand_);
  v->addWidget(second);
  v->addStretch();

  // Every pick counts, also of the unit already shown.
  connect(unitChoice_, &QComboBox::activated, this, [this] {
    if (!updating_) ShowGuarded([this] { PickUnit(unitChoice_->currentData().toInt()); });
  });
  connect(alarmMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (!updating_) UpdateRules();
  });
  for (TFEdit* e : {upperRange_, lowerRange_})
    e->OnValue = [this] {
      if (!updating_) ApplyLimits();
    };
  return page;
}

QWidget* TYDSetupDlg::BuildAdvancedPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  QGroupBox* adjust = Group("GroupAdjust");
  auto* a = new QHBoxLayout(adjust);
  gain_ = Edit("EditGain", 4, YDGainLimits);
  offset_ = Edit("EditOffset", 1, YDOffsetLimits);
  QPushButton* apply = Button("ButtonApply");
  apply_ = apply;
  for (QWidget* w : std::initializer_list<QWidget*>{Label("LabelGain"), gain_, Label("LabelOffset"), offset_, apply})
    a->addWidget(w);
  v->addWidget(adjust);
  for (TFEdit* e : {gain_, offset_})
    e->OnValue = [this] {
      if (!updating_) UpdateRules();
    };
  connect(apply, &QPushButton::clicked, this, [this] { ShowGuarded([this] { ApplyAdjustment(); }); });
  QPushButton* factory = Button("ButtonFactoryDefault");
  connect(factory, &QPushButton::clicked, this, [this] { ShowGuarded([this] { FactoryDefault(); }); });
  v->addWidget(FieldRow({factory}));
  v->addStretch();
  return page;
}

// ---------------------------------------------------------------- the device

void TYDSetupDlg::SetDevice(TNexCustomDevice& device) {
  yd_ = &dynamic_cast<TYDdevice&>(device);
  // The model limits read again in the new unit.
  yd_->OnReadTempDataAgainFinished = [this](TNexCustomDevice*) {
    for (const TAsciiField& f : {R::UpperLimit, R::LowerLimit, R::MinSpan}) record_.SetNumber(f, yd_->Number(f));
    ShowIdentity();
    ApplyLimits();
  };
  setWindowTitle(Qs(DeviceDialogCaption(Text(Texts.Section).toStdString(), device)));
  TCustomDeviceSetupDlg::SetDevice(device);
  FollowDynamicData();
}

void TYDSetupDlg::LoadFromDevice() {
  if (!yd_) return;
  TAsciiRecord r(R::Sizes);
  r.SetSection(TAsciiSection::Identity, yd_->ReadIdentity());
  r.SetSection(TAsciiSection::Setup, yd_->ReadSetup());
  r.SetSection(TAsciiSection::Dynamic, yd_->ReadDynamic());
  record_ = r;
  ShowIdentity();
  ShowSetup(r);
  RefreshDynamic();
}

int TYDSetupDlg::Unit() const { return UnitOf(record_); }

QString TYDSetupDlg::Temperature(double v) const { return DeviceTemperatureText(yd_, v, Unit()); }

void TYDSetupDlg::ShowIdentity() {
  serial_->setText(Qs(record_.Text(R::SerialNumber)));
  type_->setText(Qs(DeviceTypeDisplayText("YD", record_.Text(R::Identifier))));
  firmware_->setText(Qs(FormatFixed(record_.Number(R::RevisionCode), 6, 15)));
  upperLimit_->setText(Temperature(record_.Number(R::UpperLimit)));
  lowerLimit_->setText(Temperature(record_.Number(R::LowerLimit)));
  minSpan_->setText(Qs(FormatFixed(record_.Number(R::MinSpan), 1) + " " + UnitText(Unit())));
}

void TYDSetupDlg::ShowSetup(const TAsciiRecord& r) {
  updating_ = true;
  emissivity_->SetValue(r.Number(R::Emissivity));
  transmissivity_->SetValue(r.Number(R::Transmissivity));
  const double average = r.Number(R::AverageTime), peak = r.Number(R::PeakHoldTime);
  const double valley = r.Number(R::ValleyHoldTime);
  const int mode = YDPostProcessingOf(average, peak, valley);
  postProc_->setCurrentIndex(mode);
  time_->SetValue(mode == ydAverage ? average : mode == ydPeakHold ? peak : mode == ydValleyHold ? valley : 1.0);
  unitChoice_->setCurrentIndex(unitChoice_->findData(UnitOf(r)));
  for (TFEdit* e : {upperRange_, lowerRange_, alarm_}) OpenFieldLimits(e);
  upperRange_->SetValue(r.Number(R::UpperRange));
  lowerRange_->SetValue(r.Number(R::LowerRange));
  outputKind_->setText(YDOutputKindText(static_cast<int>(r.Number(R::OutputMode))));
  targetGroup_->setVisible(YDShowsOutputGroup(r.Text(R::Identifier)));
  const int alarm = alarmMode_->findData(static_cast<int>(r.Number(R::RelayControl)));
  alarmMode_->setCurrentIndex(alarm >= 0 ? alarm : 0);
  alarm_->SetValue(r.Number(R::Setpoint));
  deadBand_->SetValue(r.Number(R::DeadBand));
  gain_->SetValue(r.Number(R::DeviceAdjGain));
  offset_->SetValue(r.Number(R::DeviceAdjOffset));
  updating_ = false;
  ApplyLimits();
  UpdateRules();
}

void TYDSetupDlg::ApplyLimits() {
  const bool was = updating_;
  updating_ = true;
  const double lower = record_.Number(R::LowerLimit), upper = record_.Number(R::UpperLimit);
  auto limit = [](TFEdit* e, const TValueLimits& l) {
    if (l.Min > e->Model().Max()) {
      e->SetMax(l.Max);
      e->SetMin(l.Min);
    } else {
      e->SetMin(l.Min);
      e->SetMax(l.Max);
    }
    e->setToolTip(Qs(LimitsHint(l)));
  };
  limit(alarm_, {lower, upper});
  for (int pass = 0; pass < 2; ++pass) {
    const TRangeLimits r =
        RangeLimits(lower, upper, record_.Number(R::MinSpan), lowerRange_->Value(), upperRange_->Value());
    limit(lowerRange_, r.Lower);
    limit(upperRange_, r.Upper);
  }
  updating_ = was;
}

void TYDSetupDlg::UpdateRules() {
  const int mode = postProc_->currentIndex();
  timeRow_->setVisible(mode != ydWithout);
  timeLabel_->setText(Text(YDCommonTexts, mode == ydAverage ? "AvgTime" : "HoldTime"));
  alarmRow_->setVisible(YDShowsAlarmLimit(alarmMode_->currentData().toInt()));
  apply_->setEnabled(YDAdjustedGain(gain_->Value()) != TAsciiRecord::Stored(R::DeviceAdjGain, record_.Number(R::DeviceAdjGain)) ||
                     YDAdjustedOffset(offset_->Value()) !=
                         TAsciiRecord::Stored(R::DeviceAdjOffset, record_.Number(R::DeviceAdjOffset)));
}

void TYDSetupDlg::PickUnit(int unit) {
  if (!yd_) return;
  record_.SetSection(TAsciiSection::Setup, YDSetupSection(record_, Values()));
  ChooseUnit(*yd_, record_, YDUnitFields(), unit);
  ShowIdentity();
  ShowSetup(record_);
  RefreshDynamic();
}

// ---------------------------------------------------------------- live values

void TYDSetupDlg::RefreshDynamic() {
  if (!yd_) return;
  TAsciiRecord live(R::Sizes);
  live.SetSection(TAsciiSection::Dynamic, yd_->ReadDynamic());
  live.SetSection(TAsciiSection::Setup, yd_->ReadSetup());
  const int deviceUnit = UnitOf(live);
  auto shown = [&](const TAsciiField& f) {
    const double v = live.Number(f);
    return IsInstrumentErrorCode(v) ? v : TemperatureInUnit(v, deviceUnit, Unit());
  };
  const double target = shown(R::TempTarget);
  tempTarget_->setText(Temperature(target));
  tempIntern_->setText(Temperature(shown(R::TempIntern)));
  percent_->setText(Qs(FormatFixed(PercentOfRange(target, lowerRange_->Value(), upperRange_->Value()), 2)));
}

// ---------------------------------------------------------------- writing

TYDSetupValues TYDSetupDlg::Values() const {
  TYDSetupValues v;
  v.Unit = Unit();
  v.UpperRange = upperRange_->Value();
  v.LowerRange = lowerRange_->Value();
  v.Emissivity = emissivity_->Value();
  v.Transmissivity = transmissivity_->Value();
  v.Gain = gain_->Value();
  v.Offset = offset_->Value();
  v.PostProcessing = postProc_->currentIndex();
  v.Time = YDRoundedTime(time_->Value());
  v.RelayMode = alarmMode_->currentData().toInt();
  v.Alarm = alarm_->Value();
  v.DeadBand = std::round(deadBand_->Value());
  return v;
}

void TYDSetupDlg::ApplyToDevice() {
  if (!yd_) return;
  const TYDSetupValues v = Values();
  record_.SetSection(TAsciiSection::Setup, YDSetupSection(record_, v));
  YDApplySetup(*yd_, record_, v);
}

void TYDSetupDlg::ApplyAdjustment() {
  record_.SetNumber(R::DeviceAdjGain, YDAdjustedGain(gain_->Value()));
  record_.SetNumber(R::DeviceAdjOffset, YDAdjustedOffset(offset_->Value()));
  apply_->setEnabled(false);
  ApplyToDevice();
}

void TYDSetupDlg::FactoryDefault() {
  if (!yd_) return;
  yd_->ResetToDefaults();
  LoadFromDevice();
}

void TYDSetupDlg::OpenApproximation(bool emissivity) {
  if (!yd_) return;
  TYDEmissTransmDlg dialog(emissivity ? TAsciiEmissTransmDlg::Emissivity : TAsciiEmissTransmDlg::Transmissivity, this);
  if (!dialog.RunFrom(*this)) return;
  (emissivity ? emissivity_ : transmissivity_)->SetValue(emissivity ? yd_->Emissivity() : yd_->Transmissivity());
}

// ---------------------------------------------------------------- setup files

bool TYDSetupDlg::WriteSetupFile(const std::string& fileName) {
  return yd_ && yd_->SaveSetupBlock(fileName, YDSetupSection(record_, Values()));
}

bool TYDSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!yd_) return false;
  TAsciiRecord file = record_;
  if (!ReadSetupBlock(*yd_, fileName, file)) return false;
  // The file's setup is shown in its own unit (OK writes that unit first):
  // the model limits follow it.
  TAsciiRecord shown = record_;
  ConvertShownUnit(shown, YDUnitFields(), UnitOf(file));
  shown.SetSection(TAsciiSection::Setup, file.CopySection(TAsciiSection::Setup));
  record_ = shown;
  ShowIdentity();
  ShowSetup(record_);
  return true;
}
