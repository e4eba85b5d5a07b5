// The ZKV dialogs on the simulated three-head box, with every frame they
// put on the line recorded.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "../ascii/SimulatedLine.h"
#include "../DialogTestSupport.h"
#include "app/ProgramRestart.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/DeviceSetupFile.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/FamilyDialogs.h"
#include "families/zkv/ZKVCertificateDlg.h"
#include "families/zkv/ZKVEmissTransmDlg.h"
#include "families/zkv/ZKVMaintenanceDlg.h"
#include "families/zkv/ZKVSetupDlg.h"
#include "families/zkv/ZKVcertificate.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVdialogTexts.h"
#include "families/zkv/ZKVsimulation.h"
#include "recording/FormatProfile.h"
#include "views/DesktopHelpViewer.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"
#include "views/controls/OrbDraw.h"

namespace {

using R = TZKVRecord;
using Z = TZKVdevice;
using Texts = std::vector<std::string>;

class ZKVDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installQtUiDispatcher();
    TFormatProfile point = TFormatProfile::Current();
    point.DecimalSeparator = ".";
    TFormatProfile::SetCurrent(point);
    TZKVdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    SetMessageBoxHandler([this](const std::string& text, const std::string& title, int buttons) {
      messages.push_back(title + ": " + text);
      return buttons == mbOK ? int(idOK) : answer;
    });
    line.SetComNumber(26);
    line.Caption = "Loop 1";
    line.BaudRateFixed = true;
    line.SetBaudRate(br115200);
    TZKVdevice::PutInstruments(line, 1);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    zkv = dynamic_cast<TZKVdevice*>(line.Devices(0));
    ASSERT_NE(zkv, nullptr);
    ASSERT_TRUE(zkv->Initialized());
    zkv->SetCaption("Kiln");
  }
  void TearDown() override {
    TProgramRestart::Uninstall();
    TProgramRestart::SetLauncher(nullptr);
    TProgramRestart::SetExit(nullptr);
    line.SetOpen(false);
    SetMessageBoxHandler(nullptr);
  }

  // The frames that set something, from frame `from` on.
  Texts Writes(size_t from) const {
    Texts w;
    for (const std::string& t : wire.Texts(from))
      if (t.find('?') == std::string::npos) w.push_back(t);
    return w;
  }
  bool WaitForWriters() {
    return QTest::qWaitFor([&] { return zkv->ActiveSetupWriters == 0; }, 30000);
  }
  static bool Has(const Texts& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }

  TNexComSocket line;
  TWireRecorder wire;
  TZKVdevice* zkv = nullptr;
  std::vector<std::string> messages;
  int answer = idNo;
};

template <class W>
W* Find(QWidget& dlg, const char* name) {
  W* w = dlg.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Visible on its page (the page itself may be another tab).
bool Shows(QWidget& dlg, const char* name) {
  QWidget* w = dlg.findChild<QWidget*>(name);
  QWidget* page = w;
  while (page && !page->objectName().startsWith("Page")) page = page->parentWidget();
  return w && page && w->isVisibleTo(page);
}

// ---------------------------------------------------------------- setup dialog

TEST_F(ZKVDialogsTest, SetupShowsEachHeadOnItsPanelAndOkWritesWhatChanged) {
  TZKVSetupDlg dlg;
  dlg.SetDevice(*zkv);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Sensor Setup ZKVCOMM - Loop 1 : Kiln");
  for (int p = 1; p <= 8; ++p)
    EXPECT_EQ(Find<QPushButton>(dlg, ("ButtonHead" + std::to_string(p)).c_str())->isEnabled(), p <= 3) << p;
  EXPECT_TRUE(Find<QPushButton>(dlg, "ButtonHead1")->isChecked());
  EXPECT_TRUE(Shows(dlg, "ComboLaser")) << "head 1 has a laser";
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboPostProc")->currentIndex(), ppAdvPeakHold);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboBaudRate")->currentText(), "115200");
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboRelayMode")->currentText(), "normally open");
  EXPECT_EQ(dlg.OutputCombo(2)->currentText(), "Tint  0..5V");
  EXPECT_EQ(dlg.SourceCombo(2)->currentText(), "Head 1");
  auto* pages = dlg.findChild<QTabWidget*>();
  ASSERT_EQ(pages->count(), 3);
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    QTest::qWait(20);
    SaveArtefact(&dlg, "zkv_setup_dialog_" + pages->widget(i)->objectName().toStdString());
  }

  // What the dialog shows unchanged is what the box holds.
  size_t before = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWriters());
  EXPECT_EQ(Writes(before), Texts{});

  // Each head keeps its own values while another is shown.
  Find<QPushButton>(dlg, "ButtonHead2")->click();
  EXPECT_EQ(dlg.SelectedHead(), 1);
  EXPECT_FALSE(Shows(dlg, "ComboLaser"));
  Find<TFEdit>(dlg, "EditEmissivity")->SetValue(0.9);
  Find<QPushButton>(dlg, "ButtonHead3")->click();
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.95);
  Find<QPushButton>(dlg, "ButtonHead2")->click();
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.9);

  // Output 2 from the head temperature of head 3.
  dlg.SourceCombo(1)->setCurrentIndex(2);
  dlg.OutputCombo(1)->setCurrentIndex(5);  // Tint  0..10V
  EXPECT_TRUE(Shows(dlg, "EditUpperRange2"));
  before = wire.Count();
  Find<QPushButton>(dlg, "ButtonOK")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  ASSERT_TRUE(WaitForWriters());
  EXPECT_EQ(Writes(before), (Texts{"XO2O=08", "XO2O=07", "O2O=3I", "2E=0.900"}));
  EXPECT_EQ(zkv->OutputCurrent(1), "3I");
}

TEST_F(ZKVDialogsTest, TheUnitChangesEveryTemperatureShownAndGoesOutFirst) {
  TZKVSetupDlg dlg;
  dlg.SetDevice(*zkv);
  Find<QComboBox>(dlg, "ComboUnit")->setCurrentIndex(1);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditThreshold")->Value(), 212, 0.05);
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditThreshold")->Model().Max(), 1112, 0.05) << "the model limit 600 °C";
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditHysteresis")->Value(), 3.6, 0.05) << "a difference";
  EXPECT_NEAR(Find<TFEdit>(dlg, "EditUpperRange1")->Value(), 932, 0.05);
  const size_t before = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWriters());
  const Texts written = Writes(before);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), "U=F");
  EXPECT_NEAR(zkv->Number(R::UpperLimit, 2), 1112, 0.05) << "the device has the heads' limits in °F";
}

TEST_F(ZKVDialogsTest, SetupFilesHoldTheSetupAloneAndLoadKeepsTheAddress) {
  TGuiTempFolder dir;
  TZKVSetupDlg dlg;
  dlg.SetDevice(*zkv);
  ASSERT_TRUE(dlg.SaveToFile((dir.path / "kiln").string()));
  std::ifstream in(dir.path / "kiln.dszkv", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 48u + 1140u);
  TSetupFileHeader header;
  ASSERT_TRUE(TSetupFileHeader::Decode(bytes, header));
  EXPECT_EQ(header.BlockSize, (std::array<uint32_t, 4>{0, 1140, 0, 0}));
  EXPECT_EQ(bytes[0], 27) << "the identification's length";

  TAsciiRecord other = zkv->RecordCopy();
  other.SetNumber(R::VindrelAddress, 7);
  other.SetNumber(R::Emissivity, 0.5, 1);
  ASSERT_TRUE(zkv->SaveSetupBlock((dir.path / "other.dszkv").string(), other.CopySection(TAsciiSection::Setup)));
  const size_t sent = wire.Count();
  EXPECT_TRUE(dlg.LoadFromFile((dir.path / "other").string()));
  EXPECT_TRUE(wire.Texts(sent).empty()) << "Load sends nothing";
  dlg.SelectHead(1);
  EXPECT_EQ(Find<TFEdit>(dlg, "EditEmissivity")->Value(), 0.5);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboPollAddr")->currentText(), "0");
  EXPECT_TRUE(messages.empty());

  TSetupFileHeader foreign;
  foreign.Ident = SetupFileIdent("QJ");
  const std::string name = (dir.path / "foreign.dszkv").string();
  ASSERT_TRUE(WriteSetupContainer(name, foreign, {std::span<const uint8_t>(), other.CopySection(TAsciiSection::Setup), {}, {}}));
  EXPECT_FALSE(dlg.LoadFromFile(name));
  EXPECT_EQ(messages, std::vector<std::string>{"Warning: " + name + " is not a valid sensor setup file!"});
}

TEST_F(ZKVDialogsTest, ApplyingTheHeadOrderAsksThenRenumbersAndRestartsTheProgram) {
  bool shutDown = false;
  std::vector<TRestartCommand> launched;
  std::vector<int> exits;
  const TRestartCommand command{"/opt/zentavovindrel/zentavovindrel", {"/C:kiln.cfg"}, "/opt/zentavovindrel"};
  TProgramRestart::Install(command, [&] { shutDown = true; });
  TProgramRestart::SetLauncher([&](const TRestartCommand& c, std::string&) {
    launched.push_back(c);
    return true;
  });
  TProgramRestart::SetExit([&](int code) { exits.push_back(code); });

  TZKVSetupDlg dlg;
  dlg.SetDevice(*zkv);
  auto* table = Find<QTableWidget>(dlg, "TableHeads");
  ASSERT_EQ(table->rowCount(), 3);
  EXPECT_EQ(table->item(1, 1)->text(), "10040002A");
  table->selectRow(0);
  Find<QPushButton>(dlg, "ButtonDown")->click();
  EXPECT_EQ(dlg.HeadOrder(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(table->currentRow(), 1) << "the moved head stays selected";

  // No: nothing happens.
  size_t before = wire.Count();
  Find<QPushButton>(dlg, "ButtonApplyOrder")->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].substr(0, 46), "Warning: One or more head numbers have been ch");
  EXPECT_EQ(Writes(before), Texts{});
  EXPECT_TRUE(launched.empty());

  answer = idYes;
  line.SetPollDynamicData(true);
  before = wire.Count();
  Find<QPushButton>(dlg, "ButtonApplyOrder")->click();
  Texts frames;
  for (const std::string& t : wire.Texts(before))
    if (t != "?X$") frames.push_back(t);
  EXPECT_EQ(frames, (Texts{"1HA=9", "?HC", "2HA=1", "?HC", "9HA=2", "?HC"}));
  EXPECT_FALSE(line.PollDynamicData());
  EXPECT_TRUE(shutDown);
  EXPECT_EQ(launched, std::vector<TRestartCommand>{command});
  EXPECT_EQ(exits, std::vector<int>{1});
  EXPECT_FALSE(Find<QPushButton>(dlg, "ButtonApplyOrder")->isEnabled());
}

// ---------------------------------------------------------------- approximation

TEST_F(ZKVDialogsTest, TheApproximationWorksOnTheSelectedHead) {
  TZKVSetupDlg setup;
  setup.SetDevice(*zkv);
  setup.show();
  setup.SelectHead(1);
  QString title, start;
  double min = 0, max = 0;
  WhenModal(
      [&](QWidget* w) {
        auto* a = static_cast<TAsciiEmissTransmDlg*>(w);
        title = a->windowTitle();
        start = a->findChild<QPushButton*>("ButtonApprox")->text();
        min = a->ReferenceField()->Model().Min();
        max = a->ReferenceField()->Model().Max();
        zkv->SetEmissivity(1, 0.8f);  // what a run would leave
        a->accept();
      },
      &setup);
  Find<QPushButton>(setup, "ButtonApEmissivity")->click();
  EXPECT_EQ(title, "Auto Emissivity Approximation");
  EXPECT_EQ(start, "Run");
  EXPECT_EQ(min, -40);
  EXPECT_EQ(max, 600);
  EXPECT_EQ(Find<TFEdit>(setup, "EditEmissivity")->text(), "0.800");

  TZKVEmissTransmDlg dlg(2, TZKVEmissTransmDlg::Emissivity);
  dlg.SetDevice(*zkv);
  dlg.show();
  const size_t before = wire.Count();
  dlg.ReferenceField()->SetValue(zkv->Number(R::TempTarget, 2) - 100);
  dlg.StartApproximation();
  EXPECT_TRUE(dlg.Running());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const Texts w = Writes(before);
        return std::any_of(w.begin(), w.end(), [](const std::string& t) { return t.rfind("3E=", 0) == 0; });
      },
      10000));
  SaveArtefact(&dlg, "zkv_approximation_dialog");
  const size_t closing = wire.Count();
  dlg.reject();
  const Texts after = Writes(closing);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "3E=0.950") << "the old value of head 3 goes back last";
  for (const std::string& w : Writes(before)) EXPECT_EQ(w[0], '3') << w << ": only head 3 is written";
  EXPECT_FLOAT_EQ(zkv->GetEmissivity(0), 0.95f);
}

// ---------------------------------------------------------------- maintenance

TEST_F(ZKVDialogsTest, MaintenanceForcesEachOutputByItsTextAndPutsEverythingBack) {
  const size_t before = wire.Count();
  {
    TZKVMaintenanceDlg dlg;
    dlg.SetDevice(*zkv);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Maintenance ZKVCOMM - Loop 1 : Kiln");
    ASSERT_EQ(dlg.OutputChoice()->count(), 4);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("RadioCurrentUnit")->isChecked());
    dlg.findChild<QRadioButton*>("RadioOverRange")->click();
    dlg.OutputChoice()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("RadioCurrentUnit")->isChecked()) << "output 2 is not forced";
    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    dlg.CurrentField()->SetPosition(12.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Has(Writes(before), "O2O=12.500"); }, 5000));
    dlg.findChild<QRadioButton*>("RadioRelayOn")->click();
    dlg.findChild<QRadioButton*>("RadioUnderRange")->click();
    dlg.OutputChoice()->setCurrentIndex(0);
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("RadioOverRange")->isChecked()) << "output 1 shows what it was given";
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("RadioRelayOn")->isChecked());
    SaveArtefact(&dlg, "zkv_maintenance_dialog");
    dlg.close();
  }
  EXPECT_EQ(Writes(before), (Texts{"O1O=21", "O2O=04.000", "O2O=12.500", "KB=1", "O2O=2.5", "O1O=1T", "O2O=2T",
                                  "KB=2"}));
  EXPECT_EQ(zkv->OutputCurrent(0), "1T");
  EXPECT_EQ(zkv->RelayMode(), Z::rm_NormallyOpen);
}

// ---------------------------------------------------------------- certificate

TEST_F(ZKVDialogsTest, TheCertificateListsTheCalibratedHeadsAndPrintsAPageEach) {
  TGuiTempFolder dir;
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  const std::string file = (dir.path / "report.pdf").string();
  pdf.setOutputFileName(QString::fromStdString(file));

  // Head 2's firmware carries no calibration data.
  TAsciiRecord r = zkv->RecordCopy();
  r.SetNumber(R::HeadFirmwareRev, 2.02, 1);
  zkv->SetSection(TAsciiSection::Identity, r.CopySection(TAsciiSection::Identity));
  TZKVCertificateDlg dlg;
  dlg.SetPrinter(&pdf);
  dlg.SetDevice(*zkv);
  dlg.SelectHead(2);
  auto* list = Find<QComboBox>(dlg, "cbHead");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->itemText(0), "Head 1");
  EXPECT_EQ(list->currentText(), "Head 3");
  std::vector<std::string> texts;
  for (const auto& o : dlg.Preview()->Page().Objects())
    if (const auto* t = dynamic_cast<const TMyText*>(o.get())) {
      texts.push_back(t->Text);
      EXPECT_EQ(t->Font.Name, "Courier New");
    }
  EXPECT_TRUE(Has(texts, "ZKV Sensing Head: Final Test Report"));
  EXPECT_TRUE(Has(texts, "10040003A"));
  EXPECT_TRUE(Has(texts, FormatDateTime("yyyy-mm-dd", DateTimeNow()))) << "calibrated now";
  dlg.show();
  QTest::qWait(20);
  SaveArtefact(&dlg, "zkv_certificate_dialog");

  dlg.PrintAll();
  std::ifstream in(file, std::ios::binary);
  const std::string pdfText{std::istreambuf_iterator<char>(in), {}};
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdfText.begin(), pdfText.end(), page), std::sregex_iterator()), 2)
      << "a page for each listed head";

  // Without calibrated heads nothing can be printed.
  for (int h = 0; h < 3; ++h) r.SetNumber(R::HeadFirmwareRev, 2.0, h);
  zkv->SetSection(TAsciiSection::Identity, r.CopySection(TAsciiSection::Identity));
  TZKVCertificateDlg none;
  none.SetPrinter(&pdf);
  none.SetDevice(*zkv);
  EXPECT_EQ(none.Heads().size(), 0u);
  EXPECT_FALSE(Find<QPushButton>(none, "btnPrint")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(none, "btnPrintAll")->isEnabled());
}

TEST_F(ZKVDialogsTest, WithoutAStandardPrinterTheCertificateTellsAndDoesNotOpen) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a standard printer";
  TZKVCertificateDlg dlg;
  dlg.SetDevice(*zkv);
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  EXPECT_EQ(messages, std::vector<std::string>{"Error: There is no standard printer!"});
}

TEST(ZKVCertificatePage, TheReportOfAHeadOnItsPage) {
  TAsciiRecord r(R::Sizes);
  r.SetNumber(R::LowerLimit, -40);
  r.SetNumber(R::UpperLimit, 600);
  r.SetNumber(R::CaliDateTime, EncodeDateTime({2023, 4, 15, 9, 30, 12}));
  TOrbDrawPage page;
  TZKVCertificateDlg::LayOut(page, ZKVCertificateOf(r, 0));
  std::vector<std::string> texts;
  double lastTop = -1;
  for (const auto& o : page.Objects())
    if (const auto* t = dynamic_cast<const TMyText*>(o.get())) {
      texts.push_back(t->Text);
      EXPECT_GE(o->Rect.Top, lastTop) << "top to bottom";
      EXPECT_LE(o->Rect.Bottom, page.PageHeight);
      lastTop = o->Rect.Top;
    }
  EXPECT_EQ(texts.front(), "ZKV Sensing Head: Final Test Report");
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "2023-04-15") != texts.end());
  const auto range = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find(" to ") != std::string::npos; });
  ASSERT_NE(range, texts.end());
  EXPECT_NE(range->find("-40 \xC2\xB0" "F"), std::string::npos);
  EXPECT_NE(range->find("1112 \xC2\xB0" "F"), std::string::npos);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Black Body Temperature"), 2);
  // 3 + 2 rows of two cells, each a temperature in both units.
  const auto cells = std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
    return t.find("  /  ") != std::string::npos && t.find(" to ") == std::string::npos;
  });
  EXPECT_EQ(cells, 2 + 2 * (3 + 2)) << "the two ambient temperatures and the rows";
}

// ---------------------------------------------------------------- program

TEST_F(ZKVDialogsTest, TheProgramOpensTheRegisteredDialogsOfTheBox) {
  TDeviceDialogs::Clear();
  RegisterFamilyDialogs();
  EXPECT_EQ(OpenedDialogs(*zkv), (std::vector<QString>{"ZKVSetupDlg", "ZKVMaintenanceDlg"}));
  TDeviceDialogs::Clear();
}

TEST(ZKVDialogTexts, EveryControlTextIsInItsTable) {
  TZKVSetupDlg setup;
  TZKVMaintenanceDlg maintenance;
  TZKVEmissTransmDlg approximation(0, TZKVEmissTransmDlg::Emissivity);
  TZKVCertificateDlg certificate;
  ExpectEveryControlTextInItsTable({{&setup, &ZKVSetupDlgTexts},
                                    {&maintenance, &ZKVMaintenanceDlgTexts},
                                    {&approximation, &ZKVEmissTransmDlgTexts},
                                    {&certificate, &ZKVCertificateDlgTexts}});
}

}  // namespace

// Takes the place of the desktop's browser.
class TOpenedUrls : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
  Q_INVOKABLE void open(const QUrl& url) { urls << url; }
};

TEST(ZKVDialogHelp, EveryTopicTheDialogsOpenHasItsPage) {
  TOpenedUrls opened;
  QDesktopServices::setUrlHandler("file", &opened, "open");
  const std::filesystem::path help =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Help" / "ZKV_English.chm";
  const TDesktopHelpViewer viewer(help);
  for (const char* topic :
       {ZKVSetupHelpTopic, ZKVMaintenanceHelpTopic, ZKVEmissivityHelpTopic, ZKVTransmissivityHelpTopic}) {
    SCOPED_TRACE(topic);
    EXPECT_EQ(viewer.ShowTopic(topic), TDesktopHelpViewer::TResult::Shown) << viewer.Page(topic);
  }
  QDesktopServices::unsetUrlHandler("file");
}

#include "gui_test_ZKVdialogs.moc"
