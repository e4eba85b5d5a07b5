#include "families/zkv/ZKVSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <cmath>

#include "app/ProgramRestart.h"
#include "app/gui/LngTexts.h"
#include "families/gui/SetupDlgParts.h"
#include "families/qj/QJdialogTexts.h"
#include "families/qj/QJsetupRules.h"
#include "families/zkv/ZKVCertificateDlg.h"
#include "families/zkv/ZKVEmissTransmDlg.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVdialogTexts.h"
#include "families/zkv/ZKVsetupModel.h"
#include "recording/FormatProfile.h"
#include "recording/ValueToStr.h"
#include "views/controls/FEdit.h"

namespace {

using Z = TZKVdevice;
using R = TZKVRecord;

constexpr uint8_t EmissModes[] = {Z::em_Int, Z::em_Ext, Z::em_Dig};
constexpr uint8_t AmbControls[] = {Z::ac_int, Z::ac_ext, Z::ac_AnalogInp};
constexpr int BaudRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr int RelayModes[] = {Z::rm_NormallyOpen, Z::rm_NormallyClosed};
constexpr int TableRows = ZKVTableEntries;
constexpr int SetpointColumn = 1;
constexpr TValueLimits AverageTimeLimits{0.1, 999.0}, HysteresisLimits{0.1, 100.0}, AdvTimeLimits{0.1, 999.9},
    GainLimits{0.8, 1.2}, OffsetLimits{-200, 200};

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Table cells: digits and the decimal separator; setpoints may be negative.
class TCellValidator : public QValidator {
public:
  TCellValidator(bool signedColumn, QObject* parent) : QValidator(parent), signed_(signedColumn) {}
  State validate(QString& input, int&) const override {
    return TableEntryTextAllowed(input.toStdString(), signed_) ? Acceptable : Invalid;
  }

private:
  const bool signed_;
};

class TCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      edit->setValidator(new TCellValidator(index.column() == SetpointColumn, edit));
    return w;
  }
};

double CellNumber(const QTableWidget* t, int row, int column) {
  const QTableWidgetItem* item = t->item(row, column);
  double v = 0;
  if (item) TextToFloat(item->text().toStdString(), v);
  return v;
}

void SetCell(QTableWidget* t, int row, int column, const std::string& text) {
  if (!t->item(row, column)) t->setItem(row, column, new QTableWidgetItem);
  t->item(row, column)->setText(Q(text));
}

template <class T>
void SelectCode(QComboBox* combo, const T& codes, int code) {
  const auto it = std::find(std::begin(codes), std::end(codes), code);
  const bool blocked = combo->blockSignals(true);
  combo->setCurrentIndex(it == std::end(codes) ? -1 : static_cast<int>(it - std::begin(codes)));
  combo->blockSignals(blocked);
}

template <class T>
int CodeOf(const QComboBox* combo, const T& codes, int fallback) {
  const int i = combo->currentIndex();
  return i >= 0 && i < static_cast<int>(std::size(codes)) ? codes[i] : fallback;
}

}  // namespace

// ---------------------------------------------------------------- building

TZKVSetupDlg::TZKVSetupDlg(QWidget* parent)
    : TCustomDeviceSetupDlg(ZKVSetupDlgTexts, "ZKV Setup File|*.dszkv", ".dszkv", ZKVSetupHelpTopic, parent),
      record_(R::Sizes) {
  QWidget* selection = BuildHeadSelection();
  QWidget* data = BuildHeadData();
  LayOutPages(selection, data,
              {{"PageHeads", BuildHeadPage()}, {"PageBox", BuildBoxPage()}, {"PageOrder", BuildOrderPage()}});
}

QWidget* TZKVSetupDlg::BuildHeadSelection() {
  QGroupBox* g = Group("GroupHeadSelection");
  auto* grid = new QGridLayout(g);
  for (int p = 0; p < ZKVMaxHeads; ++p) {
    const std::string key = "ButtonHead" + std::to_string(p + 1);
    QPushButton* b = Button(key.c_str());
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setEnabled(false);
    grid->addWidget(b, p / 4, p % 4);
    panels_[static_cast<size_t>(p)] = b;
    connect(b, &QPushButton::clicked, this, [this, p] {
      const std::vector<int> panels = ZKVHeadPanels(ZKVHeadAddresses(record_));
      if (panels[static_cast<size_t>(p)] >= 0) SelectHead(panels[static_cast<size_t>(p)]);
    });
  }
  return g;
}

QWidget* TZKVSetupDlg::BuildHeadData() {
  return ValueGroup("GroupHeadData",
                    {{"LabelTempTarget", &tempTarget_}, {"LabelHeadTemp", &headTemp_}, {"LabelPercent", &percent_}});
}

QWidget* TZKVSetupDlg::BuildHeadPage() {
  auto* page = new QWidget;
  auto* columns = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(ValueGroup("GroupHeadConstants",
                             {{"LabelHeadSerial", &headSerial_}, {"LabelHeadType", &headType_},
                              {"LabelUpperLimit", &upperLimit_}, {"LabelLowerLimit", &lowerLimit_},
                              {"LabelHeadFirmware", &headFirmware_}}));
  QGroupBox* adjust = Group("GroupAdjust");
  auto* a = new QFormLayout(adjust);
  gain_ = NewField("EditGain", 4);
  offset_ = NewField("EditOffset", 0);
  applyAdjust_ = Button("ButtonApply");
  a->addRow(Label("LabelGain"), gain_);
  a->addRow(Label("LabelOffset"), offset_);
  a->addRow(applyAdjust_);
  left->addWidget(adjust);
  certificate_ = Button("ButtonCertificate");
  left->addWidget(certificate_);
  left->addStretch();
  columns->addLayout(left);
  columns->addWidget(BuildHeadParameter(), 1);

  for (TFEdit* e : {gain_, offset_})
    e->OnValue = [this] { UpdateAdjustButton(); };
  connect(applyAdjust_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { ApplyAdjustment(); }); });
  connect(certificate_, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenCertificate(); }); });
  return page;
}

QWidget* TZKVSetupDlg::BuildHeadParameter() {
  QGroupBox* g = Group("GroupHeadParameter");
  auto* f = new QFormLayout(g);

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
  table_->setItemDelegate(new TCellDelegate(table_));
  table_->setHorizontalHeaderLabels({Text(QJCommonTexts, "Emissivity") + " ", Text(QJCommonTexts, "SetPoint") + " "});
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

  laser_ = Combo("ComboLaser");
  laserRow_ = FieldRow({Label("LabelLaser"), laser_});
  f->addRow(laserRow_);
  alarmMode_ = Combo("ComboAlarmMode");
  alarm_ = NewField("EditAlarm", 1);
  alarmRow_ = FieldRow({Label("LabelAlarm"), alarm_});
  f->addRow(Label("LabelAlarmMode"), alarmMode_);
  f->addRow(alarmRow_);

  for (QComboBox* c : {emissMode_, ambControl_, postProc_, alarmMode_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] {
      if (!updating_) UpdateRules();
    });
  connect(apEmissivity, &QPushButton::clicked, this, [this] { ShowGuarded([this] { OpenApproximation(true); }); });
  connect(apTransmissivity, &QPushButton::clicked, this,
          [this] { ShowGuarded([this] { OpenApproximation(false); }); });
  time_->OnValue = [this] {
    if (updating_ || postProc_->currentIndex() != ppAverage) return;
    updating_ = true;
    time_->SetValue(RoundedToStep(time_->Value(), AverageTimeStep));
    updating_ = false;
  };
  return g;
}

QWidget* TZKVSetupDlg::BuildBoxPage() {
  auto* page = new QWidget;
  auto* columns = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  left->addWidget(ValueGroup("GroupBoxConstants", {{"LabelSerialNumber", &boxSerial_}, {"LabelDeviceType", &boxType_},
                                                   {"LabelMinSpan", &minSpan_}, {"LabelFirmwareRev", &boxFirmware_}}));
  left->addWidget(ValueGroup("GroupBoxData", {{"LabelBoxTemp", &boxTemp_}, {"LabelTrigger", &trigger_}}));
  QGroupBox* parameter = Group("GroupBoxParameter");
  auto* f = new QFormLayout(parameter);
  unitChoice_ = Combo("ComboUnit");
  pollAddr_ = new QComboBox;
  pollAddr_->setObjectName("ComboPollAddr");
  baudRate_ = Combo("ComboBaudRate");
  relayMode_ = Combo("ComboRelayMode");
  panelLock_ = Check("CheckPanelLock");
  QPushButton* factory = Button("ButtonFactoryDefault");
  f->addRow(Label("LabelUnit"), unitChoice_);
  f->addRow(Label("LabelPollAddr"), pollAddr_);
  f->addRow(Label("LabelBaudRate"), baudRate_);
  f->addRow(Label("LabelRelayMode"), relayMode_);
  f->addRow(panelLock_);
  f->addRow(factory);
  left->addWidget(parameter);
  left->addStretch();
  columns->addLayout(left);
  auto* outputs = new QGridLayout;
  for (int o = 0; o < ZKVOutputs; ++o) outputs->addWidget(BuildOutput(o), o / 2, o % 2);
  auto* right = new QVBoxLayout;
  right->addLayout(outputs);
  right->addStretch();
  columns->addLayout(right, 1);

  connect(unitChoice_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!updating_ && i >= 0) SwitchUnit(i == 1 ? UnitFahrenheit : UnitCelsius);
  });
  connect(factory, &QPushButton::clicked, this, [this] { FactoryDefault(); });
  return page;
}

QWidget* TZKVSetupDlg::BuildOutput(int o) {
  TOutputFields& out = outputs_[static_cast<size_t>(o)];
  const std::string group = "GroupOutput" + std::to_string(o + 1);
  QGroupBox* g = Group(group.c_str());
  auto* f = new QFormLayout(g);
  out.Group = g;
  out.Source = new QComboBox;
  out.Source->setObjectName("ComboSource" + QString::number(o + 1));
  // Named after its items, which depend on the box (see ShowOutputs).
  out.Mode = Combo("ComboOutputC");
  out.Upper = NewField(("EditUpperRange" + std::to_string(o + 1)).c_str(), 1);
  out.Lower = NewField(("EditLowerRange" + std::to_string(o + 1)).c_str(), 1);
  for (TFEdit* e : {out.Upper, out.Lower}) e->setMinimumWidth(70);
  out.UpperUnit = ValueLabel();
  out.LowerUnit = ValueLabel();
  QLabel* upperTemp = ValueLabel();
  QLabel* lowerTemp = ValueLabel();
  unitLabels_.push_back(upperTemp);
  unitLabels_.push_back(lowerTemp);
  out.Ranges = new QWidget;
  auto* r = new QFormLayout(out.Ranges);
  r->setContentsMargins(0, 0, 0, 0);
  r->addRow(Label("LabelUpperRange"), FieldRow({out.Upper, upperTemp, out.UpperUnit}));
  r->addRow(Label("LabelLowerRange"), FieldRow({out.Lower, lowerTemp, out.LowerUnit}));
  f->addRow(Label("LabelSource"), out.Source);
  f->addRow(Label("LabelOutputMode"), out.Mode);
  f->addRow(out.Ranges);

  for (QComboBox* c : {out.Source, out.Mode})
    connect(c, &QComboBox::currentIndexChanged, this, [this, o] {
      if (!updating_) UpdateOutput(o);
    });
  for (TFEdit* e : {out.Upper, out.Lower})
    e->OnValue = [this, o] {
      if (!updating_) UpdateOutput(o);
    };
  return g;
}

QWidget* TZKVSetupDlg::BuildOrderPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(Label("LabelConnectedHeads"));
  orderTable_ = new QTableWidget(0, 2);
  orderTable_->setObjectName("TableHeads");
  orderTable_->setHorizontalHeaderLabels({Text("ColumnAddress"), Text("ColumnSerial")});
  orderTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
  orderTable_->setSelectionMode(QAbstractItemView::SingleSelection);
  orderTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  orderTable_->verticalHeader()->hide();
  orderTable_->horizontalHeader()->setStretchLastSection(true);
  up_ = Button("ButtonUp");
  down_ = Button("ButtonDown");
  applyOrder_ = Button("ButtonApplyOrder");
  auto* row = new QHBoxLayout;
  row->addWidget(orderTable_, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {up_, down_, applyOrder_}) buttons->addWidget(b);
  buttons->addStretch();
  row->addLayout(buttons);
  l->addLayout(row);
  connect(up_, &QPushButton::clicked, this, [this] { MoveSelectedHead(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveSelectedHead(1); });
  connect(applyOrder_, &QPushButton::clicked, this, [this] { ApplyHeadOrder(); });
  return page;
}

// ---------------------------------------------------------------- filling

void TZKVSetupDlg::SetDevice(TNexCustomDevice& device) {
  zkv_ = &dynamic_cast<TZKVdevice&>(device);
  SetSetupDevice(device, pollAddr_);
}

void TZKVSetupDlg::LoadFromDevice() {
  if (!zkv_) return;
  zkv_->ReadIdentity();
  zkv_->ReadSetup();
  zkv_->ReadDynamic();
  record_ = zkv_->RecordCopy();
  unit_ = record_.Number(R::TempUnit) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  head_ = std::clamp(head_, 0, std::max(0, zkv_->HeadCount() - 1));
  order_ = ZKVHeadAddresses(record_);
  ShowRecord();
  ShowOrder();
  RefreshDynamic();
  // Rows of the first layout that the record leaves hidden give their room back.
  adjustSize();
}

int TZKVSetupDlg::OutputCount() const {
  const int em = static_cast<int>(record_.Number(R::ExtensionModule));
  return em > 2 ? 4 : em > 0 ? 2 : 0;
}

bool TZKVSetupDlg::HeadHasLaser(int head) const {
  const std::string id = record_.Text(R::HeadUnitID, head);
  return id.find("7V") != std::string::npos || id.find("9V") != std::string::npos;
}

QString TZKVSetupDlg::HeadCaption(int address) const {
  if (address >= 1 && address <= ZKVMaxHeads) return Text("ButtonHead" + std::to_string(address));
  return QString::number(address);
}

// An instrument's error code shows as its text, without unit.
QString TZKVSetupDlg::Temperature(double v) const {
  if (const char* error = InstrumentErrorText(v)) return error;
  return Q(FormatFixed(v, 1) + " " + UnitText(unit_));
}

void TZKVSetupDlg::ShowRecord() {
  updating_ = true;
  SelectCode(unitChoice_, std::array<int, 2>{UnitCelsius, UnitFahrenheit}, unit_);
  for (QLabel* l : unitLabels_) l->setText(UnitText(unit_));
  updating_ = false;
  ShowBox();
  ShowOutputs();
  ShowHead();
}

void TZKVSetupDlg::ShowHead() {
  updating_ = true;
  const int h = head_;
  const std::vector<int> panels = ZKVHeadPanels(ZKVHeadAddresses(record_));
  for (int p = 0; p < ZKVMaxHeads; ++p) {
    QPushButton* b = panels_[static_cast<size_t>(p)];
    b->setEnabled(panels[static_cast<size_t>(p)] >= 0);
    b->setChecked(panels[static_cast<size_t>(p)] == h);
  }
  const auto n = [&](const TAsciiField& f, int element = -1) { return record_.Number(f, element < 0 ? h : element); };
  headSerial_->setText(Q(record_.Text(R::HeadSerialNumber, h)));
  headType_->setText(Q(record_.Text(R::HeadUnitID, h)));
  upperLimit_->setText(Temperature(n(R::UpperLimit)));
  lowerLimit_->setText(Temperature(n(R::LowerLimit)));
  headFirmware_->setText(Q(FormatFixed(n(R::HeadFirmwareRev), 4, 15)));
  analog0_->setText(Temperature(n(R::LowerLimit)));
  analog5_->setText(Temperature(n(R::UpperLimit)));

  SelectCode(emissMode_, EmissModes, static_cast<int>(n(R::ExtEmissivityInp)));
  SelectCode(ambControl_, AmbControls, static_cast<int>(n(R::AmbientControl)));
  ShowUnlimited(emissivity_, n(R::Emissivity));
  ShowUnlimited(transmissivity_, n(R::Transmissivity));
  ShowUnlimited(tempAmbient_, n(R::AmbientCorrection));
  const TPostProcessingView hold = PostProcessingOf({n(R::AverageTime), n(R::PeakHoldTime), n(R::ValleyHoldTime),
                                                     n(R::HoldHysteresis), n(R::AdvHoldAvgTime), n(R::HoldThreshold)});
  postProc_->setCurrentIndex(hold.Index);
  ShowUnlimited(time_, hold.Time);
  ShowUnlimited(hysteresis_, hold.Hysteresis);
  ShowUnlimited(threshold_, hold.Threshold);
  ShowUnlimited(advTime_, hold.AdvTime);
  triggerMode_->setCurrentIndex(std::clamp(static_cast<int>(n(R::TriggerMode)), 0, 1));
  laser_->setCurrentIndex(std::clamp(static_cast<int>(n(R::Laser)), 0, 2));
  alarmMode_->setCurrentIndex(std::clamp(static_cast<int>(n(R::HeadAlarmMode)), 0, 2));
  ShowUnlimited(alarm_, n(R::UpperSetpoint));
  ShowUnlimited(gain_, n(R::DeviceAdjGain));
  ShowUnlimited(offset_, std::round(n(R::DeviceAdjOffset)));
  for (int i = 0; i < TableRows; ++i) {
    const int el = R::TableElement(h, i);
    SetCell(table_, i, 0, FormatFixed(record_.Number(R::EmissivityTable, el), 3));
    SetCell(table_, i, SetpointColumn, FormatFixed(record_.Number(R::SetpointTable, el), 1));
  }
  certificate_->setEnabled(zkv_ && zkv_->HasCalibration(h));
  updating_ = false;
  UpdateRules();
  ApplyLimits();
  UpdateAdjustButton();
}

void TZKVSetupDlg::ShowBox() {
  updating_ = true;
  boxSerial_->setText(Q(record_.Text(R::SerialNumber)));
  boxType_->setText(Q(record_.Text(R::Identifier)));
  minSpan_->setText(Q(FormatFixed(record_.Number(R::MinSpan), 1)));
  boxFirmware_->setText(Q(FormatFixed(record_.Number(R::RevisionCode), 6, 15)));
  const int address = static_cast<int>(record_.Number(R::VindrelAddress));
  pollAddr_->setCurrentIndex(pollAddr_->findData(address));
  SelectCode(baudRate_, BaudRates, static_cast<int>(record_.Number(R::Baudrate)));
  SelectCode(relayMode_, RelayModes, static_cast<int>(record_.Number(R::RelayControl)));
  panelLock_->setChecked(record_.Number(R::PanelLock) != 0);
  updating_ = false;
}

void TZKVSetupDlg::ShowOutputs() {
  updating_ = true;
  const int outputs = OutputCount();
  const std::vector<int> heads = ZKVHeadAddresses(record_);
  for (int o = 0; o < ZKVOutputs; ++o) {
    TOutputFields& out = outputs_[static_cast<size_t>(o)];
    out.Group->setVisible(o < outputs);
    if (o >= outputs) continue;
    const char* key = ZKVOutputItemsKey(outputs, o);
    out.Mode->setObjectName(key);
    out.Mode->clear();
    for (const std::string& item : DialogItems(LngFile(), Texts, key)) out.Mode->addItem(Q(item));
    out.Source->clear();
    for (int a : heads) out.Source->addItem(HeadCaption(a), a);
    const TZKVOutputChoice c = ZKVOutputChoiceOf(outputs, o, static_cast<int>(record_.Number(R::OutputMode(o))),
                                                 record_.Text(R::OutputCurrent(o)));
    out.Mode->setCurrentIndex(c.Item);
    const int source = out.Source->findData(c.Head);
    out.Source->setCurrentIndex(source >= 0 ? source : 0);
    ShowUnlimited(out.Upper, record_.Number(R::UpperRange(o)));
    ShowUnlimited(out.Lower, record_.Number(R::LowerRange(o)));
  }
  updating_ = false;
  for (int o = 0; o < outputs; ++o) UpdateOutput(o);
}

void TZKVSetupDlg::ShowOrder() {
  const std::vector<int> heads = ZKVHeadAddresses(record_);
  orderTable_->setRowCount(static_cast<int>(order_.size()));
  for (size_t row = 0; row < order_.size(); ++row) {
    const auto it = std::find(heads.begin(), heads.end(), order_[row]);
    const int head = it == heads.end() ? -1 : static_cast<int>(it - heads.begin());
    const int r = static_cast<int>(row);
    SetCell(orderTable_, r, 0, std::to_string(order_[row]));
    SetCell(orderTable_, r, 1, head >= 0 ? record_.Text(R::HeadSerialNumber, head) : std::string());
  }
}

// ---------------------------------------------------------------- rules and limits

void TZKVSetupDlg::UpdateRules() {
  TQJSetupChoices choices;
  choices.EmissMode = CodeOf(emissMode_, EmissModes, Z::em_Int);
  choices.AmbControl = CodeOf(ambControl_, AmbControls, Z::ac_int);
  choices.PostProcessing = std::max(0, postProc_->currentIndex());
  const TQJSetupView v = QJSetupViewOf(choices);
  updating_ = true;
  FillCodedChoice(emissMode_, DialogItems(LngFile(), Texts, "ComboEmissMode"), EmissModes, v.LeftOutEmissMode,
                  choices.EmissMode);
  FillCodedChoice(ambControl_, DialogItems(LngFile(), Texts, "ComboAmbControl"), AmbControls, v.LeftOutAmbControl,
                  choices.AmbControl);
  updating_ = false;
  emissivityRow_->setVisible(v.Emissivity);
  extInput_->setVisible(v.ExternalInput);
  table_->setVisible(v.Table);
  triggerRow_->setVisible(v.TriggerMode);
  ambientRow_->setVisible(v.AmbientValue);
  analogRow_->setVisible(v.AnalogRange);
  timeRow_->setVisible(v.Hold.Time);
  hysteresisRow_->setVisible(v.Hold.Hysteresis);
  advTimeRow_->setVisible(v.Hold.AdvTime);
  timeLabel_->setText(Text(QJCommonTexts, v.AverageTimeLabel ? "AvgTime" : "HoldTime"));
  laserRow_->setVisible(HeadHasLaser(head_));
  const bool alarm = alarmMode_->currentIndex() > 0;
  alarmRow_->setVisible(alarm);
  // The table's setpoints act only with an alarm mode.
  for (int i = 0; i < TableRows; ++i)
    if (QTableWidgetItem* item = table_->item(i, SetpointColumn)) {
      item->setFlags(alarm ? item->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                           : item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
      item->setToolTip(alarm ? QString() : Text("SetpointOffHint"));
    }
}

void TZKVSetupDlg::ApplyLimits() {
  const TValueLimits model{record_.Number(R::LowerLimit, head_), record_.Number(R::UpperLimit, head_)};
  LimitField(emissivity_, {EmissivityLimits.Min, EmissivityLimits.Max});
  LimitField(transmissivity_, {TransmissivityLimits.Min, TransmissivityLimits.Max});
  for (TFEdit* e : {tempAmbient_, threshold_, alarm_}) LimitField(e, model);
  LimitField(time_, AverageTimeLimits);
  LimitField(hysteresis_, {DifferenceInUnit(HysteresisLimits.Min, UnitCelsius, unit_),
                           DifferenceInUnit(HysteresisLimits.Max, UnitCelsius, unit_)});
  LimitField(advTime_, AdvTimeLimits);
  LimitField(gain_, GainLimits);
  LimitField(offset_, OffsetLimits);
}

void TZKVSetupDlg::UpdateOutput(int o) {
  const int outputs = OutputCount();
  if (o >= outputs) return;
  TOutputFields& out = outputs_[static_cast<size_t>(o)];
  const std::span<const TZKVOutputItem> items = ZKVOutputItems(outputs, o);
  const int item = out.Mode->currentIndex();
  const bool valid = item >= 0 && item < static_cast<int>(items.size());
  const TZKVRangeLabels labels = ZKVRangeLabels(valid ? items[static_cast<size_t>(item)].Mode : Z::om_disable);
  out.Ranges->setVisible(labels.Lower != nullptr);
  out.Source->setEnabled(valid && items[static_cast<size_t>(item)].Signal != 0);
  if (!labels.Lower) return;
  out.LowerUnit->setText(Text(labels.Lower));
  out.UpperUnit->setText(Text(labels.Upper));
  const std::vector<int> heads = ZKVHeadAddresses(record_);
  const auto source = std::find(heads.begin(), heads.end(), out.Source->currentData().toInt());
  const int head = source == heads.end() ? 0 : static_cast<int>(source - heads.begin());
  const TValueLimits l = ZKVOutputRangeLimits(record_, head);
  LimitRangeFields(out.Lower, out.Upper, l.Min, l.Max, record_.Number(R::MinSpan));
}

// ---------------------------------------------------------------- storing

void TZKVSetupDlg::StoreFields(TAsciiRecord& r) const {
  StoreBox(r);
  StoreHead(r);
}

void TZKVSetupDlg::StoreHead(TAsciiRecord& r) const {
  const int h = head_;
  if (h < 0 || h >= static_cast<int>(ZKVHeadAddresses(r).size())) return;
  auto set = [&](const TAsciiField& f, double v) { r.SetNumber(f, v, h); };
  set(R::ExtEmissivityInp, CodeOf(emissMode_, EmissModes, static_cast<int>(r.Number(R::ExtEmissivityInp, h))));
  set(R::Emissivity, emissivity_->Value());
  set(R::Transmissivity, transmissivity_->Value());
  set(R::AmbientControl, CodeOf(ambControl_, AmbControls, static_cast<int>(r.Number(R::AmbientControl, h))));
  set(R::AmbientCorrection, tempAmbient_->Value());
  const THoldFields hold = HoldFieldsOf({std::max(0, postProc_->currentIndex()), time_->Value(), hysteresis_->Value(),
                                         advTime_->Value(), threshold_->Value()});
  set(R::AverageTime, hold.AverageTime);
  set(R::PeakHoldTime, hold.PeakHoldTime);
  set(R::ValleyHoldTime, hold.ValleyHoldTime);
  set(R::HoldHysteresis, hold.HoldHysteresis);
  set(R::AdvHoldAvgTime, hold.AdvHoldAvgTime);
  set(R::HoldThreshold, hold.HoldThreshold);
  set(R::TriggerMode, std::max(0, triggerMode_->currentIndex()));
  if (HeadHasLaser(h)) set(R::Laser, std::max(0, laser_->currentIndex()));
  set(R::HeadAlarmMode, std::max(0, alarmMode_->currentIndex()));
  set(R::UpperSetpoint, alarm_->Value());
  set(R::DeviceAdjGain, gain_->Value());
  set(R::DeviceAdjOffset, std::round(offset_->Value()));
  for (int i = 0; i < TableRows; ++i) {
    const int el = R::TableElement(h, i);
    r.SetNumber(R::EmissivityTable, CellNumber(table_, i, 0), el);
    r.SetNumber(R::SetpointTable, CellNumber(table_, i, SetpointColumn), el);
  }
}

void TZKVSetupDlg::StoreBox(TAsciiRecord& r) const {
  r.SetNumber(R::TempUnit, unit_);
  r.SetNumber(R::VindrelAddress, pollAddr_->currentIndex() >= 0 ? pollAddr_->currentData().toInt()
                                                                : r.Number(R::VindrelAddress));
  r.SetNumber(R::Baudrate, CodeOf(baudRate_, BaudRates, static_cast<int>(r.Number(R::Baudrate))));
  r.SetNumber(R::RelayControl, CodeOf(relayMode_, RelayModes, static_cast<int>(r.Number(R::RelayControl))));
  r.SetNumber(R::PanelLock, panelLock_->isChecked() ? 1 : 0);
  const int outputs = OutputCount();
  for (int o = 0; o < outputs; ++o) {
    const TOutputFields& out = outputs_[static_cast<size_t>(o)];
    const TZKVOutputSetting s =
        ZKVOutputSettingOf(outputs, o, {out.Mode->currentIndex(), out.Source->currentData().toInt()},
                           static_cast<int>(r.Number(R::OutputMode(o))), r.Text(R::OutputCurrent(o)));
    r.SetNumber(R::OutputMode(o), s.Mode);
    r.SetText(R::OutputCurrent(o), s.Text);
    r.SetNumber(R::UpperRange(o), out.Upper->Value());
    r.SetNumber(R::LowerRange(o), out.Lower->Value());
  }
}

std::vector<uint8_t> TZKVSetupDlg::SetupSection() const {
  TAsciiRecord r = record_;
  StoreFields(r);
  return r.CopySection(TAsciiSection::Setup);
}

// ---------------------------------------------------------------- operator actions

void TZKVSetupDlg::SelectHead(int index) {
  if (index < 0 || index >= static_cast<int>(ZKVHeadAddresses(record_).size()) || index == head_) return;
  StoreHead(record_);
  head_ = index;
  ShowHead();
  RefreshDynamic();
}

void TZKVSetupDlg::SwitchUnit(int unit) {
  if (unit == unit_) return;
  StoreFields(record_);
  ZKVRecordInUnit(record_, unit_, unit);
  unit_ = unit;
  ShowRecord();
  RefreshDynamic();
}

void TZKVSetupDlg::ApplyToDevice() {
  if (!zkv_) return;
  zkv_->WriteSetup(SetupSection());
}

void TZKVSetupDlg::UpdateAdjustButton() {
  const bool differs =
      TAsciiRecord::Stored(R::DeviceAdjGain, gain_->Value()) != record_.Number(R::DeviceAdjGain, head_) ||
      std::round(offset_->Value()) != record_.Number(R::DeviceAdjOffset, head_);
  applyAdjust_->setEnabled(differs);
}

void TZKVSetupDlg::ApplyAdjustment() {
  record_.SetNumber(R::DeviceAdjGain, gain_->Value(), head_);
  record_.SetNumber(R::DeviceAdjOffset, std::round(offset_->Value()), head_);
  applyAdjust_->setEnabled(false);
  ApplyToDevice();
}

void TZKVSetupDlg::FactoryDefault() {
  if (!zkv_) return;
  factoryDefault_ = true;
  setEnabled(false);
  ShowGuarded([this] {
    zkv_->ResetToDefaults();
    LoadFromDevice();
  });
  setEnabled(true);
  factoryDefault_ = false;
  if (closeAfterFactoryDefault_ >= 0) TCustomDeviceSetupDlg::done(std::exchange(closeAfterFactoryDefault_, -1));
}

void TZKVSetupDlg::done(int result) {
  if (factoryDefault_) {
    closeAfterFactoryDefault_ = result;
    return;
  }
  TCustomDeviceSetupDlg::done(result);
}

void TZKVSetupDlg::OpenApproximation(bool emissivity) {
  if (!zkv_) return;
  const auto mode = emissivity ? TAsciiEmissTransmDlg::Emissivity : TAsciiEmissTransmDlg::Transmissivity;
  TZKVEmissTransmDlg dialog(head_, mode, this);
  if (!dialog.RunFrom(*this)) return;
  const TAsciiField& field = emissivity ? R::Emissivity : R::Transmissivity;
  const double v = zkv_->Number(field, head_);
  record_.SetNumber(field, v, head_);
  (emissivity ? emissivity_ : transmissivity_)->SetValue(v);
}

void TZKVSetupDlg::OpenCertificate() {
  if (!zkv_) return;
  TZKVCertificateDlg dialog(this);
  if (!dialog.OpenFrom(*this)) return;
  dialog.SelectHead(head_);
  dialog.exec();
}

void TZKVSetupDlg::MoveSelectedHead(int by) {
  const int row = orderTable_->currentRow();
  const int to = row + by;
  if (row < 0 || to < 0 || to >= static_cast<int>(order_.size())) return;
  std::swap(order_[static_cast<size_t>(row)], order_[static_cast<size_t>(to)]);
  ShowOrder();
  orderTable_->selectRow(to);
}

void TZKVSetupDlg::ApplyHeadOrder() {
  if (!zkv_ || ZKVRenumberPlan(order_).empty()) return;
  if (ShowLngMessage(LngFile(), "WarnHeadRename", Q(DialogBuiltInText(ZKVMessageTexts, "WarnHeadRename")), mbYesNo,
                     "Warning") != idYes)
    return;
  for (QPushButton* b : {up_, down_, applyOrder_}) b->setEnabled(false);
  bool renumbered = false;
  ShowGuarded([&] {
    ZKVRenumberHeads(*zkv_, order_);
    renumbered = true;
    TProgramRestart::Restart();
  });
  if (renumbered) {
    // The program has shut down for its restart, the box's line with it:
    // nothing is left to set up here.
    reject();
    return;
  }
  // Stopped on the way: the list shows the heads as the box has them now.
  record_ = zkv_->RecordCopy();
  order_ = ZKVHeadAddresses(record_);
  ShowOrder();
  for (QPushButton* b : {up_, down_, applyOrder_}) b->setEnabled(true);
}

// ---------------------------------------------------------------- live values

void TZKVSetupDlg::RefreshDynamic() {
  if (!zkv_) return;
  zkv_->ReadDynamic();
  const int deviceUnit = zkv_->Number(R::TempUnit) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  auto live = [&](const TAsciiField& f, int element = 0) {
    return LiveTemperatureInUnit(zkv_->Number(f, element), deviceUnit, unit_);
  };
  const double target = live(R::TempTarget, head_);
  tempTarget_->setText(Temperature(target));
  headTemp_->setText(Temperature(live(R::HeadAmbient, head_)));
  // A head's percent is taken over its model limits.
  percent_->setText(Q(FormatFixed(PercentOfRange(target, record_.Number(R::LowerLimit, head_),
                                                 record_.Number(R::UpperLimit, head_)),
                                  2)));
  boxTemp_->setText(Temperature(live(R::BoxTemp)));
  trigger_->setText(Text(QJCommonTexts, zkv_->Number(R::Trigger) != 0 ? "active" : "inactive"));
}

// ---------------------------------------------------------------- setup files

bool TZKVSetupDlg::WriteSetupFile(const std::string& fileName) {
  return zkv_ && zkv_->SaveSetupBlock(fileName, SetupSection());
}

bool TZKVSetupDlg::ReadSetupFile(const std::string& fileName) {
  if (!zkv_) return false;
  TAsciiRecord loaded = record_;
  if (!ReadSetupBlock(*zkv_, fileName, loaded)) return false;
  // The file's values come into the dialog's unit (only its setup section
  // is taken: the model limits are the box's); the polling address stays.
  const int fileUnit = loaded.Number(R::TempUnit) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  ZKVRecordInUnit(loaded, fileUnit, unit_);
  loaded.SetNumber(R::VindrelAddress, pollAddr_->currentData().toInt());
  record_.SetSection(TAsciiSection::Setup, loaded.CopySection(TAsciiSection::Setup));
  ShowRecord();
  return true;
}
