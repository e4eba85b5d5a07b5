#include "families/qj/QJSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiUnitChoice.h"
#include "families/gui/AsciiEmissTransmDlg.h"
#include "families/gui/SetupDlgParts.h"
#include "families/qj/QJEmissTransmDlg.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"
#include "families/qj/QJsetupRules.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

using R = TQJRecord;

QString Qs(const std::string& s) { return QString::fromStdString(s); }

constexpr int TableRows = 8;
constexpr int EmissivityColumn = 0;
constexpr int SetpointColumn = 1;
constexpr int JumperBlinks = 6;
constexpr int JumperBlinkMs = 300;

// The jumper block of the electronics: three positions, n bridged (1..3),
// 4 for none.
QPixmap JumperPixmap(int n) {
  QPixmap pixmap(120, 40);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 3; ++i) {
    const int x = 15 + 40 * i;
    p.setBrush(Qt::darkGray);
    p.drawEllipse(QPoint(x, 12), 4, 4);
    p.drawEllipse(QPoint(x, 28), 4, 4);
    if (i + 1 == n) {
      p.setBrush(QColor(200, 30, 30));
      p.drawRoundedRect(QRect(x - 7, 5, 14, 30), 3, 3);
    }
  }
  return pixmap;
}

// Table cells: digits and the decimal separator; setpoints may be negative.
class TTableCellValidator : public QValidator {
public:
  TTableCellValidator(bool signedColumn, QObject* parent) : QValidator(parent), signed_(signedColumn) {}
  State validate(QString& input, int&) const override {
    return TableEntryTextAllowed(input.toStdString(), signed_) ? Acceptable : Invalid;
  }

private:
  const bool signed_;
};

class TTableDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      edit->setValidator(new TTableCellValidator(index.column() == SetpointColumn, edit));
    return w;
  }
};

double CellNumber(const QTableWidget* t, int row, int column) {
  const QTableWidgetItem* item = t->item(row, column);
  double v = 0;
  if (item) TextToFloat(item->text().toStdString(), v);
  return v;
}

}  // namespace

const TQJSetupFamily QJSetupFamily{QJSetupDlgTexts, QJCommonTexts, "QJ Setup File|*.dsqj", ".dsqj", QJSetupHelpTopic,
                                  QJEmissTransm, QJAlarmModeCodes, QJTriggerModeCodes, {-200, 200}, 0, true};

// ---------------------------------------------------------------- building

TQJSetupDlg::TQJSetupDlg(QWidget* parent) : TQJSetupDlg(QJSetupFamily, parent) {}

TQJSetupDlg::~TQJSetupDlg() {
  if (qj_ && family_.UnitAtOnce) qj_->OnReadTempDataAgainFinished = nullptr;
}

TQJSetupDlg::TQJSetupDlg(const TQJSetupFamily& family, QWidget* parent)
    : TCustomDeviceSetupDlg(family.Texts, family.Filter, family.Extension, family.HelpTopic, parent),
      family_(family),
      record_(R::Sizes) {
  QWidget* constants = BuildConstants();
  QWidget* live = BuildSensorData();
  pages_ = LayOutPages(constants, live,
                       {{"PageSignal", BuildSignalPage()}, {"PageOutput", BuildOutputPage()},
                        {"PageAdvanced", BuildAdvancedPage()}});

  blink_ = new QTimer(this);
  blink_->setInterval(JumperBlinkMs);
  connect(blink_, &QTimer::timeout, this, [this] {
    ++blinkCount_;
    const bool shown = blinkCount_ % 2 == 0;
    jumper_->setPixmap(JumperPixmap(shown ? Jumper() : 4));
    if (blinkCount_ >= JumperBlinks) blink_->stop();
  });
  flash_ = new QTimer(this);
  flash_->setSingleShot(true);
  connect(flash_, &QTimer::timeout, this, [this] { FlashPicture(); });
}

QWidget* TQJSetupDlg::BuildConstants() {
  return ValueGroup("GroupConstants", {{"LabelSerialNumber", &serial_}, {"LabelDeviceType", &type_},
                    {"LabelUpperLimit", &upperLimit_}, {"LabelLowerLimit", &lowerLimit_},
                    {"LabelMinSpan", &minSpan_}, {"LabelFirmwareRev", &firmware_}});
}

QWidget* TQJSetupDlg::BuildSensorData() {
  return ValueGroup("GroupSensorData", {{"LabelTempTarget", &tempTarget_}, {"LabelHeadTemp", &headTemp_},
                    {"LabelBoxTemp", &boxTemp_}, {"LabelPercent", &percent_}, {"LabelTrigger", &trigger_}});
}

QWidget* TQJSetupDlg::BuildSignalPage() {
  auto* page = new QWidget;
  auto* f = new QFormLayout(page);
  signalForm_ = f;

  emissMode_ = Combo("ComboEmissMode");
  f->addRow(Label("LabelEmissMode"), emissMode_);
  emissivity_ = NewField("EditEmissivity", 3);
  QPushButton* apEmissivity = Button("ButtonApEmissivity");
  emissivityRow_ = FieldRow({Label("LabelEmissivity"), emissivity_, apEmissivity});
  f->addRow(emissivityRow_);
  extInput_ = new QWidget;
  auto* ext = new QVBoxLayout(extInput_);
  ext->setContentsMargins(0, 0, 0, 0);
  for (const char* key : {"LabelExtInput0", "LabelExtInput1", "LabelExtInput2"}) ext->addWidget(Label(key));
  f->addRow(extInput_);
  table_ = new QTableWidget(TableRows, 2);
  table_->setObjectName("TableEmissivity");
  table_->setItemDelegate(new TTableDelegate(table_));
  table_->setHorizontalHeaderLabels(
      {Text(family_.CommonTexts, "Emissivity") + " ", Text(family_.CommonTexts, "SetPoint") + " "});
  QStringList rows;
  for (int i = 0; i < TableRows; ++i) rows << QString::number(i) + " ";
  table_->setVerticalHeaderLabels(rows);
  table_->setMinimumHeight(table_->verticalHeader()->length() + table_->horizontalHeader()->height() + 4);
  f->addRow(table_);

  transmissivity_ = NewField("EditTransmissivity", 3);
  QPushButton* apTransmissivity = Button("ButtonApTransmissivity");
  f->addRow(FieldRow({Label("LabelTransmissivity"), transmissivity_, apTransmissivity}));

  ambControl_ = Combo("ComboAmbControl");
  f->addRow(Label("LabelAmbControl"), ambControl_);
  tempAmbient_ = NewField("EditTempAmbient", 1);
  ambientRow_ = FieldRow({Label("LabelTempAmbient"), tempAmbient_});
  f->addRow(ambientRow_);
  analog0_ = ValueLabel();
  analog5_ = ValueLabel();
  analogRow_ = FieldRow({Label("LabelAnalog0"), analog0_, Label("LabelAnalog5"), analog5_});
  f->addRow(analogRow_);

  postProc_ = Combo("ComboPostProc");
  f->addRow(Label("LabelPostProc"), postProc_);
  time_ = NewField("EditTime", 3);
  timeLabel_ = new QLabel;
  timeRow_ = FieldRow({timeLabel_, time_});
  f->addRow(timeRow_);
  hysteresis_ = NewField("EditHysteresis", 1);
  threshold_ = NewField("EditThreshold", 1);
  hysteresisRow_ = FieldRow({Label("LabelHysteresis"), hysteresis_, Label("LabelThreshold"), threshold_});
  f->addRow(hysteresisRow_);
  advTime_ = NewField("EditAdvTime", 1);
  advTimeRow_ = FieldRow({Label("LabelAdvTime"), advTime_});
  f->addRow(advTimeRow_);

  triggerMode_ = Combo("ComboTriggerMode");
  triggerRow_ = FieldRow({Label("LabelTriggerMode"), triggerMode_});
  f->addRow(triggerRow_);

  for (QComboBox* c : {emissMode_, ambControl_, postProc_}) {
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!updating_) UpdateRules();
    });
  }
  connect(apEmissivity, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(true); }); });
  connect(apTransmissivity, &QPushButton::clicked, this,
          [this] { ShowGuarded([this] { OpenApproximation(false); }); });
  time_->OnValue = [this] {
    if (updating_ || postProc_->currentIndex() != ppAverage) return;
    updating_ = true;
    time_->SetValue(RoundedToStep(time_->Value(), AverageTimeStep));
    updating_ = false;
  };
  return page;
}

QWidget* TQJSetupDlg::BuildOutputPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  unitChoice_ = Combo("ComboUnit");
  v->addWidget(FieldRow({Label("LabelUnit"), unitChoice_}));

  QGroupBox* target = Group("GroupTargetOutput");
  auto* t = new QFormLayout(target);
  outputMode_ = Combo("ComboOutputMode");
  t->addRow(outputMode_);
  upperRange_ = NewField("EditUpperRange", 1);
  lowerRange_ = NewField("EditLowerRange", 1);
  upperRangeUnit_ = new QLabel;
  lowerRangeUnit_ = new QLabel;
  rangeRows_ = new QWidget;
  auto* ranges = new QFormLayout(rangeRows_);
  ranges->setContentsMargins(0, 0, 0, 0);
  ranges->addRow(Label("LabelUpperRange"), FieldRow({upperRange_, upperRangeUnit_}));
  ranges->addRow(Label("LabelLowerRange"), FieldRow({lowerRange_, lowerRangeUnit_}));
  t->addRow(rangeRows_);
  jumper_ = new QLabel;
  t->addRow(jumper_, Label("LabelJumperNote"));
  v->addWidget(target);

  QGroupBox* second = Group("GroupSecondOutput");
  auto* s = new QFormLayout(second);
  alarmMode_ = Combo("ComboAlarmMode");
  alarmModeLabel_ = new QLabel;
  s->addRow(alarmModeLabel_, alarmMode_);
  alarm_ = NewField("EditAlarm", 1);
  alarmRow_ = FieldRow({Label("LabelAlarm"), alarm_});
  s->addRow(alarmRow_);
  v->addWidget(second);
  v->addStretch();

  if (family_.UnitAtOnce) {
    // Every pick counts, also of the unit already shown.
    connect(unitChoice_, &QComboBox::activated, this, [this] {
      if (!updating_) ShowGuarded([this] { PickUnit(Code(unitChoice_)); });
    });
  } else {
    connect(unitChoice_, &QComboBox::currentIndexChanged, this, [this] {
      if (!updating_) ShowGuarded([this] { SwitchUnit(Code(unitChoice_)); });
    });
  }
  connect(outputMode_, &QComboBox::currentIndexChanged, this, [this] {
    if (updating_) return;
    UpdateRules();
    if (family_.OutputPicture) {
      if (!flashing_) {
        flashing_ = true;
        FlashPicture();
      }
      return;
    }
    BlinkJumper();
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

QWidget* TQJSetupDlg::BuildAdvancedPage() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  pollAddr_ = new QComboBox;
  pollAddr_->setObjectName("ComboPollAddr");
  QCheckBox* lock = Check("CheckPanelLock");
  panelLock_ = lock;
  v->addWidget(FieldRow({Label("LabelPollAddr"), pollAddr_, lock}));

  QGroupBox* head = Group("GroupHead");
  headGroup_ = head;
  head->setVisible(family_.HeadParameters);
  auto* h = new QGridLayout(head);
  for (int i = 0; i < 4; ++i) {
    static constexpr const char* labels[4] = {"LabelHead1", "LabelHead2", "LabelHead3", "LabelHead4"};
    auto* spin = new TMySpinEdit;
    spin->setObjectName(QString("SpinHead%1").arg(i + 1));
    spin->Model().SetMax(65535);
    spin->Model().SetHexMode(true);
    head_[static_cast<size_t>(i)] = spin;
    h->addWidget(Label(labels[i]), 0, i);
    h->addWidget(spin, 1, i);
  }
  QLabel* note = Label("LabelHeadNote");
  note->setWordWrap(true);
  h->addWidget(note, 2, 0, 1, 4);
  head_[0]->OnChange = [this] { UpdateRules(); };
  v->addWidget(head);

  QGroupBox* adjust = Group("GroupAdjust");
  auto* a = new QHBoxLayout(adjust);
  gain_ = NewField("EditGain", 4);
  gain_->SetMin(0.8);
  gain_->SetMax(1.2);
  offset_ = NewField("EditOffset", family_.OffsetDecimals);
  offset_->SetMin(family_.OffsetLimits.Min);
  offset_->SetMax(family_.OffsetLimits.Max);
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

void TQJSetupDlg::SetDevice(TNexCustomDevice& device) {
  qj_ = &dynamic_cast<TCustomQJdevice&>(device);
  record_ = TAsciiRecord(qj_->Family().Sizes);
  if (family_.UnitAtOnce) {
    // The model limits read again in the new unit.
    qj_->OnReadTempDataAgainFinished = [this](TNexCustomDevice*) {
      for (const TAsciiField& f : {R::UpperLimit, R::LowerLimit, R::MinSpan}) record_.SetNumber(f, qj_->Number(f));
      ShowIdentity();
      ApplyLimits();
    };
  }
  SetSetupDevice(device, pollAddr_);
}

void TQJSetupDlg::LoadFromDevice() {
  if (!qj_) return;
  TAsciiRecord r(qj_->Family().Sizes);
  r.SetSection(TAsciiSection::Identity, qj_->ReadIdentity());
  r.SetSection(TAsciiSection::Setup, qj_->ReadSetup());
  r.SetSection(TAsciiSection::Dynamic, qj_->ReadDynamic());
  record_ = r;
  unit_ = static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  ShowIdentity();
  ShowSetup(r);
  RefreshDynamic();
}

QString TQJSetupDlg::Temperature(double v) const { return DeviceTemperatureText(qj_, v, unit_); }

void TQJSetupDlg::ShowIdentity() {
  serial_->setText(Qs(record_.Text(R::SerialNumber)));
  type_->setText(Qs(DeviceTypeDisplayText(qj_ ? qj_->DevFamily : "QJ", record_.Text(R::Identifier))));
  firmware_->setText(Qs(FormatFixed(record_.Number(R::RevisionCode), 6, 15)));
  upperLimit_->setText(Temperature(record_.Number(R::UpperLimit)));
  lowerLimit_->setText(Temperature(record_.Number(R::LowerLimit)));
  minSpan_->setText(Qs(FormatFixed(record_.Number(R::MinSpan), 1) + " " + UnitText(unit_)));
  analog0_->setText(Temperature(record_.Number(R::LowerLimit)));
  analog5_->setText(Temperature(record_.Number(R::UpperLimit)));
}

void TQJSetupDlg::FillChoice(QComboBox* combo, const char* key, std::span<const uint8_t> codes, int leftOut,
                             int selected) {
  FillCodedChoice(combo, DialogItems(LngFile(), Texts, key), codes, leftOut, selected);
}

int TQJSetupDlg::Code(const QComboBox* combo) const { return combo->currentData().toInt(); }

void TQJSetupDlg::ShowSetup(const TAsciiRecord& r) {
  const int unit = static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  SwitchUnit(unit);
  updating_ = true;
  // Wide limits while the values come in; ApplyLimits sets the real ones.
  for (TFEdit* e : {tempAmbient_, hysteresis_, threshold_, upperRange_, lowerRange_, alarm_, time_, advTime_})
    OpenFieldLimits(e);
  const int emiss = static_cast<int>(r.Number(R::ExtEmissivityInp));
  const int amb = static_cast<int>(r.Number(R::AmbientControl));
  // Full lists: UpdateRules leaves out what the choices exclude.
  FillChoice(emissMode_, "ComboEmissMode", QJEmissModeCodes, -1, emiss);
  FillChoice(ambControl_, "ComboAmbControl", QJAmbControlCodes, -1, amb);
  emissivity_->SetValue(r.Number(R::Emissivity));
  transmissivity_->SetValue(r.Number(R::Transmissivity));
  tempAmbient_->SetValue(r.Number(R::AmbientCorrection));

  THoldFields hold;
  hold.AverageTime = r.Number(R::AverageTime);
  hold.PeakHoldTime = r.Number(R::PeakHoldTime);
  hold.ValleyHoldTime = r.Number(R::ValleyHoldTime);
  hold.HoldHysteresis = r.Number(R::HoldHysteresis);
  hold.AdvHoldAvgTime = r.Number(R::AdvHoldAvgTime);
  hold.HoldThreshold = r.Number(R::HoldThreshold);
  const TPostProcessingView view = PostProcessingOf(hold);
  postProc_->setCurrentIndex(view.Index);
  time_->SetValue(view.Time);
  hysteresis_->SetValue(view.Hysteresis);
  threshold_->SetValue(view.Threshold);
  advTime_->SetValue(view.AdvTime);

  FillChoice(triggerMode_, "ComboTriggerMode", family_.TriggerModeCodes, -1,
             static_cast<int>(r.Number(R::TriggerMode)));
  FillChoice(unitChoice_, "ComboUnit", QJUnitCodes, -1, unit_);
  FillChoice(outputMode_, "ComboOutputMode", QJOutputModeCodes, -1, static_cast<int>(r.Number(R::OutputMode)));
  upperRange_->SetValue(r.Number(R::UpperRange));
  lowerRange_->SetValue(r.Number(R::LowerRange));
  FillChoice(alarmMode_, "ComboAlarmMode", family_.AlarmModeCodes, -1, static_cast<int>(r.Number(R::RelayControl)));
  alarm_->SetValue(r.Number(R::UpperSetpoint));

  for (int i = 0; i < TableRows; ++i) {
    table_->setItem(i, EmissivityColumn, new QTableWidgetItem(Qs(FormatFixed(r.Number(R::EmissivityTable, i), 3))));
    table_->setItem(i, SetpointColumn, new QTableWidgetItem(Qs(FormatFixed(r.Number(R::SetpointTable, i), 1))));
  }

  const int address = static_cast<int>(r.Number(R::VindrelAddress));
  const int index = pollAddr_->findData(address);
  if (index >= 0) pollAddr_->setCurrentIndex(index);
  static_cast<QCheckBox*>(panelLock_)->setChecked(r.Number(R::PanelLock) != 0);
  if (family_.HeadParameters)
    for (int i = 0; i < 4; ++i) head_[static_cast<size_t>(i)]->SetPosition(r.Number(R::HeadCaliRdWr, i));
  gain_->SetValue(r.Number(R::DeviceAdjGain));
  offset_->SetValue(r.Number(OffsetField()));
  ShowVariantSetup(r);
  updating_ = false;
  ApplyLimits();
  UpdateRules();
  ShowOutputPicture();
}

void TQJSetupDlg::SwitchUnit(int unit) {
  if (unit == unit_) return;
  const int from = unit_;
  unit_ = unit;
  for (const TAsciiField& f : {R::UpperLimit, R::LowerLimit})
    record_.SetNumber(f, TemperatureInUnit(record_.Number(f), from, unit));
  record_.SetNumber(R::MinSpan, DifferenceInUnit(record_.Number(R::MinSpan), from, unit));
  record_.SetNumber(R::TempUnit, unit);
  const bool was = updating_;
  updating_ = true;
  for (TFEdit* e : {tempAmbient_, threshold_, upperRange_, lowerRange_, alarm_})
    ShowUnlimited(e, TemperatureInUnit(e->Value(), from, unit));
  const double h = DifferenceInUnit(hysteresis_->Value(), from, unit);
  hysteresis_->SetMax(1e9);
  hysteresis_->SetValue(h);
  for (int i = 0; i < TableRows; ++i)
    if (QTableWidgetItem* item = table_->item(i, SetpointColumn))
      item->setText(Qs(FormatFixed(TemperatureInUnit(CellNumber(table_, i, SetpointColumn), from, unit), 1)));
  FillChoice(unitChoice_, "ComboUnit", QJUnitCodes, -1, unit);
  updating_ = was;
  ShowIdentity();
  if (!updating_) {
    ApplyLimits();
    RefreshDynamic();
  }
}

void TQJSetupDlg::ApplyLimits() {
  const bool was = updating_;
  updating_ = true;
  const double lower = record_.Number(R::LowerLimit);
  const double upper = record_.Number(R::UpperLimit);
  for (TFEdit* e : {alarm_, tempAmbient_, threshold_}) LimitField(e, {lower, upper});
  LimitField(time_, {0.1, 999.0});
  LimitField(hysteresis_, {0.1, 100.0});
  LimitField(advTime_, {0.1, 999.9});
  LimitField(emissivity_, {EmissivityLimits.Min, EmissivityLimits.Max});
  LimitField(transmissivity_, {TransmissivityLimits.Min, TransmissivityLimits.Max});
  LimitField(gain_, {0.8, 1.2});
  LimitField(offset_, family_.OffsetLimits);
  LimitRangeFields(lowerRange_, upperRange_, lower, upper, record_.Number(R::MinSpan));
  updating_ = was;
}

void TQJSetupDlg::UpdateRules() {
  const bool was = updating_;
  updating_ = true;
  const TQJSetupView v = QJSetupViewOf({Code(emissMode_), Code(ambControl_), postProc_->currentIndex(),
                                        Code(outputMode_), Code(alarmMode_), static_cast<int>(head_[0]->Position())});
  FillChoice(emissMode_, "ComboEmissMode", QJEmissModeCodes, v.LeftOutEmissMode, Code(emissMode_));
  FillChoice(ambControl_, "ComboAmbControl", QJAmbControlCodes, v.LeftOutAmbControl, Code(ambControl_));
  emissivityRow_->setVisible(v.Emissivity);
  extInput_->setVisible(v.ExternalInput);
  table_->setVisible(v.Table);
  triggerRow_->setVisible(v.TriggerMode);
  ambientRow_->setVisible(v.AmbientValue);
  analogRow_->setVisible(v.AnalogRange);

  timeRow_->setVisible(v.Hold.Time);
  timeLabel_->setText(Text(family_.CommonTexts, v.AverageTimeLabel ? "AvgTime" : "HoldTime"));
  time_->SetDecimals(v.AverageTimeLabel ? 3 : 1);
  hysteresisRow_->setVisible(v.Hold.Hysteresis);
  advTimeRow_->setVisible(v.Hold.AdvTime);

  rangeRows_->setVisible(v.Ranges);
  lowerRangeUnit_->setText(v.LowerRangeUnit);
  upperRangeUnit_->setText(v.UpperRangeUnit);

  alarmRow_->setVisible(v.AlarmLimit);
  alarmModeLabel_->setText(Text(family_.CommonTexts, v.SecondTempOutputLabel ? "SecondTempOutput" : "AlarmOutput"));
  for (int i = 0; i < TableRows; ++i)
    if (QTableWidgetItem* item = table_->item(i, SetpointColumn)) {
      item->setFlags(v.Setpoints ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags);
      item->setToolTip(v.Setpoints ? QString() : Text("SetpointOffHint"));
    }

  head_[2]->setEnabled(v.HeadWords34);
  head_[3]->setEnabled(v.HeadWords34);
  apply_->setEnabled(gain_->Value() != TAsciiRecord::Stored(R::DeviceAdjGain, record_.Number(R::DeviceAdjGain)) ||
                     TAsciiRecord::Stored(OffsetField(), OffsetValue()) != record_.Number(OffsetField()));
  updating_ = was;
}

int TQJSetupDlg::Jumper() const {
  TQJSetupChoices c;
  c.OutputMode = Code(outputMode_);
  return QJSetupViewOf(c).Jumper;
}

void TQJSetupDlg::ShowOutputPicture() {
  jumper_->setPixmap(family_.OutputPicture ? family_.OutputPicture(Code(outputMode_), flashing_ && flashPhase_)
                                           : JumperPixmap(Jumper()));
}

void TQJSetupDlg::FlashPicture() {
  flashPhase_ = !flashPhase_;
  ShowOutputPicture();
  flash_->start(flashPhase_ ? FlashOnMs : FlashOffMs);
}

void TQJSetupDlg::BlinkJumper() {
  blinkCount_ = 0;
  jumper_->setPixmap(JumperPixmap(4));
  blink_->start();
}

void TQJSetupDlg::PickUnit(int unit) {
  if (!qj_) return;
  // The dialog's values become its setup, so that the conversion takes them.
  record_.SetSection(TAsciiSection::Setup, SetupSection());
  ChooseUnit(*qj_, record_, *family_.UnitAtOnce, unit);
  unit_ = unit;
  ShowIdentity();
  ShowSetup(record_);
  RefreshDynamic();
}

const TAsciiField& TQJSetupDlg::OffsetField() const {
  return qj_ ? qj_->Variant().DeviceAdjOffset : R::DeviceAdjOffset;
}

double TQJSetupDlg::OffsetValue() const {
  // A whole-number offset field is rounded; a real one goes as it stands.
  return family_.OffsetDecimals == 0 ? std::round(offset_->Value()) : offset_->Value();
}

// ---------------------------------------------------------------- live values

void TQJSetupDlg::RefreshDynamic() {
  if (!qj_) return;
  TAsciiRecord live(qj_->Family().Sizes);
  live.SetSection(TAsciiSection::Dynamic, qj_->ReadDynamic());
  live.SetSection(TAsciiSection::Setup, qj_->ReadSetup());
  const int deviceUnit = static_cast<int>(live.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  auto shown = [&](const TAsciiField& f) { return LiveTemperatureInUnit(live.Number(f), deviceUnit, unit_); };
  const double target = shown(R::TempTarget);
  tempTarget_->setText(Temperature(target));
  headTemp_->setText(Temperature(shown(R::HeadAmbient)));
  boxTemp_->setText(Temperature(shown(R::BoxTemp)));
  percent_->setText(Qs(FormatFixed(PercentOfRange(target, lowerRange_->Value(), upperRange_->Value()), 2)));
  trigger_->setText(Text(family_.CommonTexts, live.Number(R::Trigger) != 0 ? "active" : "inactive"));
}

// ---------------------------------------------------------------- writing

std::vector<uint8_t> TQJSetupDlg::SetupSection() const {
  TAsciiRecord r = record_;
  r.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  r.SetNumber(R::PanelLock, static_cast<QCheckBox*>(panelLock_)->isChecked() ? 1 : 0);
  for (int i = 0; i < TableRows; ++i) {
    r.SetNumber(R::EmissivityTable, CellNumber(table_, i, EmissivityColumn), i);
    r.SetNumber(R::SetpointTable, CellNumber(table_, i, SetpointColumn), i);
  }
  r.SetNumber(R::DeviceAdjGain, gain_->Value());
  r.SetNumber(OffsetField(), OffsetValue());
  r.SetNumber(R::ExtEmissivityInp, Code(emissMode_));
  r.SetNumber(R::Emissivity, emissivity_->Value());
  r.SetNumber(R::Transmissivity, transmissivity_->Value());
  r.SetNumber(R::AmbientControl, Code(ambControl_));
  r.SetNumber(R::AmbientCorrection, tempAmbient_->Value());
  TPostProcessingView view;
  view.Index = postProc_->currentIndex();
  view.Time = time_->Value();
  view.Hysteresis = hysteresis_->Value();
  view.AdvTime = advTime_->Value();
  view.Threshold = threshold_->Value();
  const THoldFields hold = HoldFieldsOf(view);
  r.SetNumber(R::AverageTime, hold.AverageTime);
  r.SetNumber(R::PeakHoldTime, hold.PeakHoldTime);
  r.SetNumber(R::ValleyHoldTime, hold.ValleyHoldTime);
  r.SetNumber(R::HoldHysteresis, hold.HoldHysteresis);
  r.SetNumber(R::AdvHoldAvgTime, hold.AdvHoldAvgTime);
  r.SetNumber(R::HoldThreshold, hold.HoldThreshold);
  r.SetNumber(R::TriggerMode, Code(triggerMode_));
  r.SetNumber(R::TempUnit, unit_);
  r.SetNumber(R::UpperRange, upperRange_->Value());
  r.SetNumber(R::LowerRange, lowerRange_->Value());
  r.SetNumber(R::RelayControl, Code(alarmMode_));
  r.SetNumber(R::UpperSetpoint, alarm_->Value());
  r.SetNumber(R::OutputMode, Code(outputMode_));
  if (family_.HeadParameters)
    for (int i = 0; i < 4; ++i)
      r.SetNumber(R::HeadCaliRdWr, std::round(head_[static_cast<size_t>(i)]->Position()), i);
  ApplyVariantSetup(r);
  return r.CopySection(TAsciiSection::Setup);
}

void TQJSetupDlg::ApplyToDevice() {
  if (!qj_) return;
  const std::vector<uint8_t> setup = SetupSection();
  record_.SetSection(TAsciiSection::Setup, setup);
  qj_->WriteSetup(setup);
}

void TQJSetupDlg::ApplyAdjustment() {
  record_.SetNumber(R::DeviceAdjGain, gain_->Value());
  record_.SetNumber(OffsetField(), OffsetValue());
  apply_->setEnabled(false);
  ApplyToDevice();
}

void TQJSetupDlg::FactoryDefault() {
  if (!qj_) return;
  // Returns once the instrument has been read again.
  qj_->ResetToDefaults();
  LoadFromDevice();
}

void TQJSetupDlg::OpenApproximation(bool emissivity) {
  if (!qj_) return;
  TAsciiEmissTransmDlg dialog(family_.Approximation,
                              emissivity ? TAsciiEmissTransmDlg::Emissivity : TAsciiEmissTransmDlg::Transmissivity, this);
  if (!dialog.RunFrom(*this)) return;
  TFEdit* field = emissivity ? emissivity_ : transmissivity_;
  field->SetValue(emissivity ? qj_->Emissivity() : qj_->Transmissivity());
}

// ---------------------------------------------------------------- setup files

bool TQJSetupDlg::WriteSetupFile(const std::string& fileName) {
  return qj_ && qj_->SaveSetupBlock(fileName, SetupSection());
}

bool TQJSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!qj_) return false;
  TAsciiRecord file = record_;
  if (!ReadSetupBlock(*qj_, fileName, file)) return false;
  file.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  ShowSetup(file);
  return true;
}
