#include "app/gui/StartWizard.h"

#include <QButtonGroup>
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/Language.h"
#include "app/gui/MainForm.h"
#include "bus/DeviceTypeText.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/SerialPortMap.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TBaudrate BaudOfRate(int rate) {
  for (int b = 0; b < BaudrateCount; ++b)
    if (BaudrateValue(TBaudrate(b)) == uint32_t(rate)) return TBaudrate(b);
  return br57600;
}

QWidget* AddPage(QStackedWidget* pages, const char* name, const QString& heading) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(heading));
  pages->addWidget(page);
  return page;
}

}  // namespace

TStartWizard::TStartWizard(TMainForm& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("StartWizard");
  setWindowTitle("Startup Wizard");
  if (main_.ComSockets().empty()) main_.CreateLoop(1);
  if (TIniFile* ini = main_.SettingsIni()) settings_.Load(*ini);
  const TProgramSettings& proposals = main_.Settings();

  pages_ = new QStackedWidget;
  pages_->setObjectName("nbPages");

  auto* start = AddPage(pages_, "Start1", "Welcome. Now select the required protocol.");
  protocols_ = new QListWidget;
  protocols_->setObjectName("lbProtocols");
  for (const TProtocolRegistryEntry& p : ProtocolRegistry())
    if (p.Available) protocols_->addItem(Q(p.Name));
  // Only a choice when there is one.
  protocols_->setVisible(protocols_->count() > 1);
  start->layout()->addWidget(protocols_);
  ports_ = new QComboBox;
  ports_->setObjectName("cbPorts");
  for (int number : main_.PortsFound())
    ports_->addItem(QString("COM%1   %2").arg(number).arg(Q(TSerialPortMap::DevicePath(number))), number);
  start->layout()->addWidget(ports_);

  auto* choice = AddPage(pages_, "Start2", "How many sensors are connected?");
  single_ = new QRadioButton("Single Sensor");
  multi_ = new QRadioButton("Multiple Sensor");
  const char* choiceTexts[] = {"Scan", "Simulate", "Scan now for all devices", "Define Scan List",
                               "Simulate a loop of"};
  // One choice for a single sensor and one for several are kept apart.
  auto* sensors = new QButtonGroup(this);
  sensors->addButton(single_);
  sensors->addButton(multi_);
  QButtonGroup* groups[] = {new QButtonGroup(this), new QButtonGroup(this)};
  for (int i = 0; i < 5; ++i) {
    choices_[i] = new QRadioButton(choiceTexts[i]);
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
  scanList_->setObjectName("sgScanList");
  tagMode_ = new QCheckBox("Use Tag Address Mode");
  tagMode_->setChecked(settings_.TagAddrMode);
  list->layout()->addWidget(scanList_);
  list->layout()->addWidget(tagMode_);

  auto* foundPage = AddPage(pages_, "Start3", "The following devices have been found:");
  found_ = new QTreeWidget;
  found_->setObjectName("tvFound");
  found_->setHeaderHidden(true);
  foundPage->layout()->addWidget(found_);
  AddPage(pages_, "Start4",
       "Where are the devices?\nPlease check the connections, the loop power, the adapter, the resistor and the port.");
  auto* finish = AddPage(pages_, "Start5", "The configuration is ready. Adjust it in the System Setup at any time.");
  launchSetup_ = new QCheckBox("Launch System Setup now");
  launchSetup_->setObjectName("cbLaunchSetup");
  finish->layout()->addWidget(launchSetup_);

  back_ = new QPushButton("<  Back");
  back_->setObjectName("btnBack");
  continue_ = new QPushButton("Continue  >");
  continue_->setObjectName("btnContinue");
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(continue_, &QPushButton::clicked, this, [this] { Continue(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(back_);
  buttons->addWidget(continue_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  connect(protocols_, &QListWidget::currentTextChanged, this, [this](const QString& p) { ChooseProtocol(p); });
  const auto current = protocols_->findItems(Q(Line().ProtocolName()), Qt::MatchExactly);
  if (!current.isEmpty()) protocols_->setCurrentItem(current.front());
  ChooseProtocol(Q(Line().ProtocolName()));
  connect(ports_, &QComboBox::currentIndexChanged, this, [this](int i) { ChoosePort(i); });
  ports_->setCurrentIndex(std::max(0, ports_->findData(proposals.ComNumber)));
  loopSize_->setValue(settings_.DeviceCount);
  ShowPage(wpStart);
}

TNexComSocket& TStartWizard::Line() const { return *main_.ComSockets().front(); }
bool TStartWizard::Multi() const { return multi_->isChecked(); }
int TStartWizard::Page() const { return pages_->currentIndex(); }
bool TStartWizard::LaunchSystemSetup() const { return launchSetup_->isChecked(); }

TWizardChoice TStartWizard::Choice() const {
  for (int i = Multi() ? 2 : 0; i < (Multi() ? 5 : 2); ++i)
    if (choices_[i]->isChecked()) return TWizardChoice(i);
  return Multi() ? TWizardChoice::ScanAll : TWizardChoice::ScanFirst;
}

void TStartWizard::ChooseProtocol(const QString& name) {
  if (name.isEmpty()) return;
  for (TNexComSocket* line : main_.ComSockets()) line->SetProtocolName(name.toStdString());
  const bool hart = name == "HART";
  tagMode_->setVisible(hart);
  if (!hart) tagMode_->setChecked(false);
  bauds_->setVisible(!hart);
  loopSize_->setRange(1, MaxSimulatedDevices(hart));
}

void TStartWizard::ChoosePort(int index) {
  if (index < 0) return;
  TNexComSocket& line = Line();
  line.SetOpen(false);
  line.SetComNumber(ports_->itemData(index).toInt());
  line.SetDeviceCount(0);
  line.SetDeviceCount(1);
}

void TStartWizard::ShowPage(int page) {
  pages_->setCurrentIndex(page);
  back_->setEnabled(WizardBackEnabled(page));
  continue_->setEnabled(page != wpNotFound);
  continue_->setText(WizardShowsFinish(page) ? "Finish" : "Continue  >");
}

void TStartWizard::Back() { ShowPage(WizardBack(Page(), Choice())); }

void TStartWizard::Continue() {
  const TWizardStep step = WizardContinue(Page(), Choice());
  if (Page() == wpStart) Line().Support230400 = false;
  if (Page() == wpScanList && !ReadScanList()) return;
  switch (step.Action) {
    case TWizardAction::ShowPage:
      if (step.Page == wpScanList) {
        const auto& rows = settings_.ScanList(tagMode_->isChecked());
        for (int r = 0; r < ScanListRows; ++r) scanList_->setItem(r, 0, new QTableWidgetItem(Q(rows[r])));
      }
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

bool TStartWizard::ReadScanList() {
  const bool tag = tagMode_->isChecked();
  std::vector<std::string> rows;
  const int maxAddress = ScanListMaxAddress(Line().ProtocolName() == "HART", Line().MaxScanIdx);
  for (int r = 0; r < ScanListRows; ++r) {
    const QTableWidgetItem* item = scanList_->item(r, 0);
    rows.push_back(ScanListCellText(item ? item->text().toStdString() : "", tag));
    if (tag) continue;
    if (const auto error = ScanAddressError(rows.back(), maxAddress)) {
      ShowMessage(main_.Lng(), "", *error, mbOK, "Warning");
      scanList_->setCurrentCell(r, 0);
      scanList_->setFocus();
      return false;
    }
  }
  rows = CompactScanList(rows, tag);
  std::copy(rows.begin(), rows.end(), settings_.ScanList(tag).begin());
  settings_.TagAddrMode = tag;
  return true;
}

void TStartWizard::StartScan(const TWizardStep& step) {
  TNexComSocket& line = Line();
  line.SetOpen(false);
  SelectCommSimulation(step.Simulated);
  if (bauds_->isVisible()) {
    const TWizardBaud& baud = WizardBauds[bauds_->currentIndex()];
    line.BaudRateFixed = baud.Fixed;
    line.SetBaudRate(BaudOfRate(baud.Rate));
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
  if (step.Action == TWizardAction::FindFirst) main_.StartFindFirst();
  else if (step.Action == TWizardAction::FindAll) main_.StartFindAll();
  else main_.StartDefinedScan();
}

void TStartWizard::ShowFoundDevices() {
  main_.ScanReadyCallback = nullptr;
  TNexComSocket& line = Line();
  if (line.DeviceCount() == 0) {
    ShowPage(wpNotFound);
    line.SetOpen(false);
    return;
  }
  for (int i = 0; i < line.DeviceCount(); ++i) {
    TNexCustomDevice* device = line.Devices(i);
    const std::string text = FoundDeviceLine(i + 1, device->GetSerialText(),
                                             DeviceTypeDisplayText(device->GetDevType(), false));
    new QTreeWidgetItem(found_, {Q(text)});
  }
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
