#include "app/gui/StartWizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "app/gui/MainForm.h"
#include "bus/DeviceTypeText.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"

namespace {

constexpr const char* Section = "StartWizard";

QString Q(const std::string& s) { return QString::fromStdString(s); }

TBaudrate BaudOfRate(int rate) {
  for (int b = 0; b < BaudrateCount; ++b)
    if (BaudrateValue(TBaudrate(b)) == uint32_t(rate)) return TBaudrate(b);
  return br57600;
}

QWidget* AddPage(QStackedWidget* pages, const char* name, const char* heading) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  auto* label = new QLabel(heading);
  label->setObjectName(QString("lbl") + name);
  label->setWordWrap(true);
  layout->addWidget(label);
  pages->addWidget(page);
  return page;
}

QLabel* NamedLabel(const char* name, const char* text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

// A family's picture: an instrument housing lying on its side, lens to the
// right, cable to the left, the family code on it. Each family keeps its
// colour.
QPixmap FamilyPicture(const QString& code) {
  QPixmap picture(84, 44);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  int hash = 0;
  for (QChar c : code) hash = (hash * 31 + c.unicode()) % 360;
  // Steps of the golden angle keep codes a letter apart in other colours.
  const QColor body = QColor::fromHsv(hash * 137 % 360, 110, 215);
  p.setPen(QPen(QColor(70, 70, 70), 3));
  p.drawLine(QPointF(2, 22), QPointF(12, 22));
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(12, 10, 48, 24), 4, 4);
  p.setBrush(body.darker(140));
  p.drawRect(QRectF(60, 6, 10, 32));
  p.setBrush(QColor(110, 160, 215));
  p.drawEllipse(QRectF(66, 12, 8, 20));
  p.setPen(QPen(QColor(200, 50, 40), 1, Qt::DashLine));
  p.drawLine(QPointF(74, 18), QPointF(83, 14));
  p.drawLine(QPointF(74, 26), QPointF(83, 30));
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRectF(12, 10, 48, 24), Qt::AlignCenter, code);
  return picture;
}

// Fills a grid with one picture per family and its caption below it.
void ShowPictures(QGridLayout* grid, const std::vector<std::pair<QString, QString>>& families) {
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  constexpr int PerRow = 5;
  for (int i = 0; i < int(families.size()); ++i) {
    auto* picture = new QLabel;
    picture->setPixmap(FamilyPicture(families[i].first));
    picture->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(families[i].second);
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(picture, 2 * (i / PerRow), i % PerRow);
    grid->addWidget(caption, 2 * (i / PerRow) + 1, i % PerRow);
  }
}

QStringList PictureCaptions(QGridLayout* grid) {
  QStringList captions;
  for (int r = 1; r < grid->rowCount(); r += 2)
    for (int c = 0; c < grid->columnCount(); ++c)
      if (QLayoutItem* item = grid->itemAtPosition(r, c))
        if (auto* label = qobject_cast<QLabel*>(item->widget())) captions << label->text();
  return captions;
}

}  // namespace

TStartWizard::TStartWizard(TMainForm& main, QWidget* parent)
    : TIniLngDialog(Section, "Startup Wizard", parent), main_(main) {
  if (main_.ComSockets().empty()) main_.CreateLoop(1);
  if (TIniFile* ini = main_.SettingsIni()) settings_.Load(*ini);
  const TProgramSettings& proposals = main_.Settings();

  pages_ = new QStackedWidget;
  pages_->setObjectName("nbPages");

  auto* start = AddPage(pages_, "Start1",
                        "Welcome. This wizard builds a first configuration: the line, its instruments and a "
                        "set of views.");
  start->layout()->addWidget(NamedLabel("lblProtocol", "Now select the required protocol."));
  protocols_ = new QListWidget;
  protocols_->setObjectName("lbProtocols");
  protocols_->setMaximumHeight(80);
  for (const TProtocolRegistryEntry& p : ProtocolRegistry())
    if (p.Available) protocols_->addItem(Q(p.Name));
  // Only a choice when there is one.
  const bool choosable = protocols_->count() > 1;
  protocols_->setVisible(choosable);
  start->findChild<QLabel*>("lblProtocol")->setVisible(choosable);
  start->layout()->addWidget(protocols_);
  start->layout()->addWidget(NamedLabel("lblPort", "Serial port (a device path may be typed):"));
  // Its items are this machine's ports: no language texts.
  ports_ = new QComboBox;
  ports_->setEditable(true);
  ports_->setInsertPolicy(QComboBox::NoInsert);
  for (int number : main_.PortsFound())
    ports_->addItem(QString("COM%1   %2").arg(number).arg(Q(TSerialPortMap::DevicePath(number))), number);
  start->layout()->addWidget(ports_);
  start->layout()->addWidget(NamedLabel("lblFamilies", "Instrument families of this protocol:"));
  familyPictures_ = new QGridLayout;
  static_cast<QVBoxLayout*>(start->layout())->addLayout(familyPictures_);
  static_cast<QVBoxLayout*>(start->layout())->addStretch();

  auto* choice = AddPage(pages_, "Start2", "How many sensors are connected?");
  single_ = new QRadioButton("Single Sensor");
  single_->setObjectName("rbSingle");
  multi_ = new QRadioButton("Multiple Sensor");
  multi_->setObjectName("rbMultiple");
  const char* choiceTexts[] = {"Scan", "Simulate", "Scan now for all devices", "Define Scan List",
                               "Simulate a loop of"};
  const char* choiceNames[] = {"rbScanFirst", "rbSingleSim", "rbScan", "rbScanList", "rbSimulation"};
  // One choice for a single sensor and one for several are kept apart.
  auto* sensors = new QButtonGroup(this);
  sensors->addButton(single_);
  sensors->addButton(multi_);
  QButtonGroup* groups[] = {new QButtonGroup(this), new QButtonGroup(this)};
  for (int i = 0; i < 5; ++i) {
    choices_[i] = new QRadioButton(choiceTexts[i]);
    choices_[i]->setObjectName(choiceNames[i]);
    groups[i >= 2]->addButton(choices_[i]);
  }
  loopSize_ = new QSpinBox;
  loopSize_->setObjectName("seDeviceCount");
  bauds_ = new QComboBox;
  bauds_->setObjectName("cbBaudRate");
  for (const TWizardBaud& b : WizardBauds) bauds_->addItem(b.Text);
  bauds_->setCurrentIndex(std::clamp(proposals.BaudRateIdx, 0, WizardBaudCount - 1));
  for (QWidget* w : std::initializer_list<QWidget*>{single_, choices_[0], choices_[1], multi_, choices_[2],
                                                    choices_[3], choices_[4], loopSize_, bauds_})
    choice->layout()->addWidget(w);
  static_cast<QVBoxLayout*>(choice->layout())->addStretch();
  auto showChoices = [this] {
    for (int i = 0; i < 5; ++i) choices_[i]->setVisible((i >= 2) == Multi());
    loopSize_->setVisible(Multi());
  };
  connect(single_, &QRadioButton::toggled, this, showChoices);
  (proposals.MultiSensor || main_.CommandLine().MultiSensor ? multi_ : single_)->setChecked(true);
  choices_[int(settings_.Single)]->setChecked(true);
  choices_[int(settings_.Multi)]->setChecked(true);
  showChoices();

  auto* list = AddPage(pages_, "Start2A", "Define a list for the following scan:");
  scanList_ = new QTableWidget(ScanListRows, 1);
  scanList_->horizontalHeader()->setStretchLastSection(true);
  tagMode_ = new QCheckBox("Use Tag Address Mode");
  tagMode_->setObjectName("chkTagAddrMode");
  tagMode_->setChecked(settings_.TagAddrMode);
  list->layout()->addWidget(scanList_);
  list->layout()->addWidget(tagMode_);
  connect(scanList_, &QTableWidget::cellChanged, this, [this](int row, int) { ScanListEdited(row); });
  connect(tagMode_, &QCheckBox::toggled, this, [this] { FillScanList(); });

  auto* foundPage = AddPage(pages_, "Start3", "The following devices have been found:");
  foundPictures_ = new QGridLayout;
  static_cast<QVBoxLayout*>(foundPage->layout())->addLayout(foundPictures_);
  found_ = new QTreeWidget;
  found_->setObjectName("tvFound");
  found_->setHeaderHidden(true);
  QFont fixed("Monospace");
  fixed.setStyleHint(QFont::TypeWriter);
  found_->setFont(fixed);
  foundPage->layout()->addWidget(found_);
  auto* notFound = AddPage(pages_, "Start4", "Where are the devices?");
  notFound->layout()->addWidget(NamedLabel(
      "lblAdvice",
      "No instrument answered. Please check the connections and the power of the loop, the interface adapter, "
      "the terminating resistor of the bus and the serial port chosen. Then go back, change port, protocol or "
      "choice, and scan again."));
  static_cast<QVBoxLayout*>(notFound->layout())->addStretch();
  auto* finish = AddPage(pages_, "Start5", "The configuration is ready.");
  finish->layout()->addWidget(NamedLabel(
      "lblClosing",
      "Finish makes the default views and polls the instruments. Names, alarm limits, statistics and "
      "passwords are set in the System Setup (Setup menu) at any time; save the configuration to keep it."));
  launchSetup_ = new QCheckBox("Launch System Setup now");
  launchSetup_->setObjectName("cbLaunchSetup");
  finish->layout()->addWidget(launchSetup_);
  static_cast<QVBoxLayout*>(finish->layout())->addStretch();

  help_ = new QPushButton("&Help");
  help_->setObjectName("btnHelp");
  back_ = new QPushButton("<  Back");
  back_->setObjectName("btnBack");
  continue_ = new QPushButton("Continue  >");
  continue_->setObjectName("btnContinue");
  continue_->setDefault(true);
  connect(help_, &QPushButton::clicked, this, [this] { main_.ShowHelpTopic(HelpTopic); });
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(continue_, &QPushButton::clicked, this, [this] { Continue(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help_);
  buttons->addStretch();
  buttons->addWidget(back_);
  buttons->addWidget(continue_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);
  resize(560, 440);

  connect(protocols_, &QListWidget::currentTextChanged, this, [this](const QString& p) { ChooseProtocol(p); });
  const auto current = protocols_->findItems(Q(Line().ProtocolName()), Qt::MatchExactly);
  if (!current.isEmpty()) protocols_->setCurrentItem(current.front());
  ChooseProtocol(Q(Line().ProtocolName()));
  connect(ports_, &QComboBox::currentIndexChanged, this, [this](int i) { ChoosePort(i); });
  connect(ports_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ChooseTypedPort(); });
  ports_->setCurrentIndex(std::max(0, ports_->findData(proposals.ComNumber)));
  loopSize_->setValue(settings_.DeviceCount);
  SetLngFile(main_.Lng());
}

TNexComSocket& TStartWizard::Line() const { return *main_.ComSockets().front(); }
bool TStartWizard::Multi() const { return multi_->isChecked(); }
bool TStartWizard::Hart() const { return Line().ProtocolName() == "HART"; }
int TStartWizard::Page() const { return pages_->currentIndex(); }
bool TStartWizard::LaunchSystemSetup() const { return launchSetup_->isChecked(); }
QStringList TStartWizard::FamilyPictures() const { return PictureCaptions(familyPictures_); }
QStringList TStartWizard::FoundPictures() const { return PictureCaptions(foundPictures_); }

void TStartWizard::LanguageApplied() {
  continueText_ = LngText(LngFile(), Section, "btnContinue", "Continue  >");
  finishText_ = LngText(LngFile(), Section, "btnFinish", "Finish");
  FillScanList();
  ShowPage(Page());
}

TWizardChoice TStartWizard::Choice() const {
  for (int i = Multi() ? 2 : 0; i < (Multi() ? 5 : 2); ++i)
    if (choices_[i]->isChecked()) return TWizardChoice(i);
  return Multi() ? TWizardChoice::ScanAll : TWizardChoice::ScanFirst;
}

void TStartWizard::ChooseProtocol(const QString& name) {
  if (name.isEmpty()) return;
  for (TNexComSocket* line : main_.ComSockets()) line->SetProtocolName(name.toStdString());
  const bool hart = Hart();
  tagMode_->setVisible(hart);
  if (!hart) tagMode_->setChecked(false);
  bauds_->setVisible(!hart);
  loopSize_->setRange(1, MaxSimulatedDevices(hart));
  std::vector<std::pair<QString, QString>> pictures;
  for (const std::string& code : WizardFamilies(Line().ProtocolName())) pictures.emplace_back(Q(code), Q(code));
  ShowPictures(familyPictures_, pictures);
}

void TStartWizard::ChoosePort(int index) {
  if (index < 0) return;
  TNexComSocket& line = Line();
  line.SetOpen(false);
  line.SetComNumber(ports_->itemData(index).toInt());
  line.SetDeviceCount(0);
  line.SetDeviceCount(1);
}

void TStartWizard::ChooseTypedPort() {
  const QString typed = ports_->currentText().trimmed();
  if (typed.isEmpty() || ports_->findText(typed) >= 0) return;
  const int number = TSerialPortMap::Add(typed.toStdString());
  if (number == 0) return;  // every number taken: the choice stays
  int index = ports_->findData(number);
  if (index < 0) {
    ports_->addItem(QString("COM%1   %2").arg(number).arg(Q(TSerialPortMap::DevicePath(number))), number);
    index = ports_->count() - 1;
  }
  ports_->setCurrentIndex(index);
  ports_->setEditText(ports_->itemText(index));
  ChoosePort(index);
}

void TStartWizard::ShowPage(int page) {
  pages_->setCurrentIndex(page);
  back_->setEnabled(WizardBackEnabled(page));
  continue_->setEnabled(page != wpNotFound && (page != wpScanList || ScanListHasEntry()));
  continue_->setText(WizardShowsFinish(page) ? finishText_ : continueText_);
}

void TStartWizard::Back() { ShowPage(WizardBack(Page(), Choice())); }

void TStartWizard::Continue() {
  if (Page() == wpStart) {
    ChooseTypedPort();
    Line().Support230400 = false;
  }
  if (Page() == wpScanList && !ReadScanList()) return;
  const TWizardStep step = WizardContinue(Page(), Choice());
  switch (step.Action) {
    case TWizardAction::ShowPage:
      if (step.Page == wpScanList) FillScanList();
      ShowPage(step.Page);
      break;
    case TWizardAction::Finish:
      SaveSettings();
      main_.CreateDefaultViews();
      accept();
      break;
    default:
      StartScan(step);
  }
}

void TStartWizard::FillScanList() {
  const bool tag = tagMode_->isChecked();
  scanList_->setHorizontalHeaderLabels(
      {tag ? LngText(LngFile(), Section, "TagAddress", "Tag Address")
           : LngText(LngFile(), Section, "PollingAddr", "Polling Addr")});
  const auto& rows = settings_.ScanList(tag);
  const bool blocked = scanList_->blockSignals(true);
  for (int r = 0; r < ScanListRows; ++r) scanList_->setItem(r, 0, new QTableWidgetItem(Q(rows[r])));
  scanList_->blockSignals(blocked);
  if (Page() == wpScanList) ShowPage(wpScanList);
}

// A tag is kept in capitals, 8 characters at most. A number stays as typed
// until the list is left: an address out of range is told, not cut.
void TStartWizard::ScanListEdited(int row) {
  QTableWidgetItem* item = scanList_->item(row, 0);
  if (!item) return;
  const QString kept = tagMode_->isChecked() ? Q(ScanListCellText(item->text().toStdString(), true)) : item->text();
  if (kept != item->text()) {
    const bool blocked = scanList_->blockSignals(true);
    item->setText(kept);
    scanList_->blockSignals(blocked);
  }
  ShowPage(wpScanList);
}

bool TStartWizard::ScanListHasEntry() const {
  for (int r = 0; r < ScanListRows; ++r)
    if (const QTableWidgetItem* item = scanList_->item(r, 0); item && !item->text().trimmed().isEmpty()) return true;
  return false;
}

bool TStartWizard::ReadScanList() {
  const bool tag = tagMode_->isChecked();
  std::vector<std::string> rows;
  const int maxAddress = ScanListMaxAddress(Hart(), Line().MaxScanIdx);
  for (int r = 0; r < ScanListRows; ++r) {
    const QTableWidgetItem* item = scanList_->item(r, 0);
    const std::string typed = item ? item->text().toStdString() : "";
    rows.push_back(ScanListCellText(typed, tag));
    if (tag) continue;
    if (ScanAddressError(typed, maxAddress)) {
      ShowMessage(LngFile(), "AddrRangeErr", "Address must be in the range from 0 to # !", mbOK, "Warning",
                  std::to_string(maxAddress));
      scanList_->setCurrentCell(r, 0);
      scanList_->setFocus();
      return false;
    }
  }
  rows = CompactScanList(rows, tag);
  std::copy(rows.begin(), rows.end(), settings_.ScanList(tag).begin());
  settings_.TagAddrMode = tag;
  FillScanList();  // closed up as it will be scanned
  return true;
}

void TStartWizard::StartScan(const TWizardStep& step) {
  TNexComSocket& line = Line();
  line.SetOpen(false);
  SelectCommSimulation(step.Simulated);
  line.SimulatedFamily.clear();
  if (bauds_->isVisible()) {
    const TWizardBaud& baud = WizardBauds[bauds_->currentIndex()];
    line.BaudRateFixed = baud.Fixed;
    line.SetBaudRate(BaudOfRate(baud.Rate));
    if (step.Simulated) line.SimulatedFamily = WizardSimulatedFamily(line.ProtocolName(), baud.Rate, baud.Fixed);
  }
  line.SetDeviceCount(0);
  if (step.Action == TWizardAction::DefinedScan && step.Simulated) {
    const int n = Choice() == TWizardChoice::SimLoop ? loopSize_->value() : 1;
    const std::vector<int> addresses = SimulatedLoopAddresses(n);
    line.SetDeviceCount(int(addresses.size()));
    for (size_t i = 0; i < addresses.size(); ++i) line.Devices(int(i))->SetDevAddrNo(addresses[i]);
  } else if (step.Action == TWizardAction::DefinedScan) {
    const bool tag = tagMode_->isChecked();
    const auto& rows = settings_.ScanList(tag);
    line.SetDeviceCount(ScanListEntryCount({rows.begin(), rows.end()}));
    for (int i = 0; i < line.DeviceCount(); ++i) {
      line.Devices(i)->DevAddrMode = tag ? 1 : 0;
      line.Devices(i)->SetDevAddrStr(rows[i]);
    }
  } else {
    line.SetDeviceCount(1);
  }
  found_->clear();
  main_.ScanReadyCallback = [this] { ShowFoundDevices(); };
  back_->setEnabled(false);
  continue_->setEnabled(false);
  main_.FindDefaultLimits = true;
  try {
    if (step.Action == TWizardAction::FindFirst) main_.StartFindFirst();
    else if (step.Action == TWizardAction::FindAll) main_.StartFindAll();
    else main_.StartDefinedScan();
  } catch (const std::exception& e) {
    // A port that cannot be opened: the serial layer says why, and the
    // page stays for another choice.
    main_.ScanReadyCallback = nullptr;
    main_.FindDefaultLimits = false;
    ShowException(e.what());
    ShowPage(Page());
  }
}

void TStartWizard::ShowFoundDevices() {
  main_.ScanReadyCallback = nullptr;
  TNexComSocket& line = Line();
  // A defined scan keeps the devices that did not answer: only those that
  // did were found.
  std::vector<std::string> families;
  for (int i = 0; i < line.DeviceCount(); ++i) {
    TNexCustomDevice& device = *line.Devices(i);
    if (!device.Initialized()) continue;
    const std::string text =
        FoundDeviceLine(i + 1, device.GetSerialText(), DeviceTypeDisplayText(device.GetDevType(), false));
    auto* item = new QTreeWidgetItem(found_, {Q(text)});
    for (const std::string& head : FoundHeadLines(device)) new QTreeWidgetItem(item, {Q(head)});
    families.push_back(device.DevFamily);
  }
  if (families.empty()) {
    ShowPage(wpNotFound);
    line.SetOpen(false);
    line.SetDeviceCount(0);
    return;
  }
  found_->expandAll();
  std::vector<std::pair<QString, QString>> pictures;
  for (const auto& [code, count] : FoundPerFamily(WizardFamilies(line.ProtocolName()), families))
    pictures.emplace_back(Q(code), QString("%1: %2").arg(Q(code)).arg(count));
  ShowPictures(foundPictures_, pictures);
  ShowPage(wpFound);
}

void TStartWizard::SaveSettings() {
  settings_.SetChoice(Choice());
  settings_.DeviceCount = loopSize_->value();
  if (TIniFile* ini = main_.SettingsIni()) settings_.Save(*ini);
  TProgramSettings& proposals = main_.Settings();
  proposals.ComNumber = ports_->currentData().toInt();
  proposals.MultiSensor = Multi();
  proposals.BaudRateIdx = bauds_->currentIndex();
  proposals.ProtocolName = Line().ProtocolName();
}

void TStartWizard::reject() {
  if (main_.ScanReadyCallback) {
    main_.ScanReadyCallback = nullptr;
    main_.AbortScan();
  }
  SaveSettings();
  QDialog::reject();
}
