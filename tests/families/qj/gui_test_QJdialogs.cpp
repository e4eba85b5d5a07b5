// The QJ dialogs on one simulated instrument, with every frame they put on
// the line recorded.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <iterator>

#include "../ascii/SimulatedLine.h"
#include "../DialogTestSupport.h"
#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/DeviceSetupFile.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/FamilyDialogs.h"
#include "families/qj/QJEmissTransmDlg.h"
#include "families/qj/QJMaintenanceDlg.h"
#include "families/qj/QJSetupDlg.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

using R = TQJRecord;

class QJDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartDialogTest(messages);
    TQJdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    line.SetComNumber(22);
    line.Caption = "Loop 1";
    line.OnWriteSetupActive = [this](TNexComSocket*, bool active) { writersStarted += active; };
    line.BaudRateFixed = true;
    line.SetBaudRate(br9600);
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(1);
    line.Devices(0)->SetDevAddrNo(0);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    qj = dynamic_cast<TQJdevice*>(line.Devices(0));
    ASSERT_NE(qj, nullptr);
    ASSERT_TRUE(qj->Initialized());
    qj->SetCaption("Oven");
  }
  void TearDown() override {
    line.SetOpen(false);
    SetMessageBoxHandler(nullptr);
  }

  // The frames that set something (no queries), from frame `from` on.
  std::vector<std::string> Writes(size_t from) const {
    std::vector<std::string> w;
    for (const std::string& t : wire.Texts(from))
      if (t.find('?') == std::string::npos) w.push_back(t);
    return w;
  }
  std::string Frame(const std::string& code, const std::string& value) const {
    std::string f = qj->BuildWriteFrame(code, value);
    f.pop_back();  // the line end
    return f;
  }
  void WaitForWriters() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return qj->ActiveSetupWriters == 0; }, 30000)) << "the writer did not end";
  }

  TNexComSocket line;
  TWireRecorder wire;
  TQJdevice* qj = nullptr;
  int writersStarted = 0;
  std::vector<std::string> messages;
};

// ---------------------------------------------------------------- setup dialog

TEST_F(QJDialogsTest, SetupShowsTheInstrumentAndOkWritesTheChangesOnOneWriter) {
  TQJSetupDlg dlg;
  dlg.SetDevice(*qj);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Sensor Setup QJPX5 - Loop 1 : Oven");
  auto* pollAddr = dlg.findChild<QComboBox*>("ComboPollAddr");
  ASSERT_EQ(pollAddr->count(), 1 + line.MaxScanIdx) << "a lone device may take every address from 0";
  EXPECT_EQ(pollAddr->currentText(), "0");
  auto* unit = dlg.findChild<QComboBox*>("ComboUnit");
  auto* upper = dlg.findChild<TFEdit*>("EditUpperRange");
  auto* emissivity = dlg.findChild<TFEdit*>("EditEmissivity");
  EXPECT_EQ(upper->Value(), 500);
  EXPECT_EQ(dlg.findChild<QComboBox*>("ComboPostProc")->currentIndex(), ppOff);
  SaveArtefact(&dlg, "qj_setup_dialog");

  // °F: everything shown follows, nothing is written yet.
  const size_t before = wire.Count();
  unit->setCurrentIndex(1);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  EXPECT_NEAR(upper->Value(), 932, 0.05);
  EXPECT_NEAR(dlg.findChild<TFEdit*>("EditAlarm")->Value(), 932, 0.05);
  EXPECT_NEAR(upper->Model().Max(), 1112, 0.05) << "the model limit 600 °C";
  EXPECT_NEAR(dlg.findChild<TFEdit*>("EditLowerRange")->Model().Max(), 932 - 36, 0.05)
      << "the minimal span 20 K is 36 °F";
  EXPECT_TRUE(Writes(before).empty());
  emissivity->SetValue(0.9);

  dlg.findChild<QPushButton*>("ButtonOK")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  WaitForWriters();
  EXPECT_EQ(writersStarted, 1);
  const std::vector<std::string> written = Writes(before);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front(), Frame("U", "F")) << "the unit goes first: the temperatures after it are in it";
  EXPECT_NE(std::find(written.begin(), written.end(), Frame("E", "0.900")), written.end());
  EXPECT_EQ(qj->GetUnitCode(), UnitFahrenheit);
}

TEST_F(QJDialogsTest, SetupListsLeaveOutWhatTheOtherChoiceExcludes) {
  TQJSetupDlg dlg;
  dlg.SetDevice(*qj);
  dlg.show();
  auto* emiss = dlg.findChild<QComboBox*>("ComboEmissMode");
  auto* amb = dlg.findChild<QComboBox*>("ComboAmbControl");
  auto* alarm = dlg.findChild<QComboBox*>("ComboAlarmMode");
  auto* table = dlg.findChild<QTableWidget*>("TableEmissivity");
  auto* trigger = dlg.findChild<QComboBox*>("ComboTriggerMode");
  auto items = [](QComboBox* c) {
    std::vector<std::string> t;
    for (int i = 0; i < c->count(); ++i) t.push_back(c->itemText(i).toStdString());
    return t;
  };
  const std::vector<std::string> allAmbient = {"Internal", "User Input", "Analog Input"};
  const std::vector<std::string> allEmissivity = {"Internal", "External Input", "Digital Selected"};
  ASSERT_EQ(items(amb), allAmbient);

  emiss->setCurrentIndex(2);  // Digital Selected
  EXPECT_EQ(items(amb), (std::vector<std::string>{"Internal", "User Input"}));
  EXPECT_TRUE(table->isVisible());
  EXPECT_FALSE(trigger->isVisible());
  emiss->setCurrentIndex(0);
  EXPECT_EQ(items(amb), allAmbient);
  EXPECT_FALSE(table->isVisible());
  EXPECT_TRUE(trigger->isVisible());

  amb->setCurrentIndex(2);  // Analog Input
  EXPECT_EQ(items(emiss), (std::vector<std::string>{"Internal", "External Input"}));
  amb->setCurrentIndex(0);
  EXPECT_EQ(items(emiss), allEmissivity);

  // Setpoints belong to the alarm output: greyed while it is off or "Head Amb.".
  const int setpoint = 1;
  EXPECT_EQ(alarm->currentText(), "Head Amb.");
  EXPECT_EQ(table->item(0, setpoint)->flags(), Qt::NoItemFlags);
  EXPECT_EQ(table->item(0, setpoint)->toolTip().toStdString(), DialogBuiltInText(QJSetupDlgTexts, "SetpointOffHint"));
  alarm->setCurrentIndex(1);  // Target N.O.
  EXPECT_TRUE(table->item(0, setpoint)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(dlg.findChild<TFEdit*>("EditAlarm")->isVisibleTo(dlg.findChild<QWidget*>("PageOutput")));

  // A setpoint may be negative (the model reaches -40 °C); an emissivity
  // cannot be; letters go nowhere.
  auto typed = [&](int column, const char* keys) {
    std::unique_ptr<QWidget> editor(
        table->itemDelegate()->createEditor(table->viewport(), {}, table->model()->index(0, column)));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    if (!edit) return std::string("(no line editor)");
    QTest::keyClicks(edit, keys);
    return edit->text().toStdString();
  };
  EXPECT_EQ(typed(setpoint, "-35.5x"), "-35.5");
  EXPECT_EQ(typed(0, "-0.9e"), "0.9");
  table->item(0, setpoint)->setText("-35.5");
  TAsciiRecord shown(R::Sizes);
  shown.SetSection(TAsciiSection::Setup, dlg.SetupSection());
  EXPECT_FLOAT_EQ(static_cast<float>(shown.Number(R::SetpointTable, 0)), -35.5f);
  dlg.findChild<QTabWidget*>()->setCurrentIndex(1);
  QTest::qWait(20);  // the layout follows the rows that came and went
  SaveArtefact(&dlg, "qj_setup_dialog_output");
  dlg.findChild<QTabWidget*>()->setCurrentIndex(2);
  QTest::qWait(20);
  SaveArtefact(&dlg, "qj_setup_dialog_advanced");
}

TEST_F(QJDialogsTest, FactoryDefaultShowsTheInstrumentAsReadAgain) {
  qj->SetEmissivity(0.5f);
  TQJSetupDlg dlg;
  dlg.SetDevice(*qj);
  ASSERT_EQ(dlg.findChild<TFEdit*>("EditEmissivity")->Value(), 0.5);
  const size_t before = wire.Count();
  dlg.findChild<QPushButton*>("ButtonFactoryDefault")->click();
  EXPECT_EQ(qj->ActiveSetupWriters, 0) << "the click returns once the instrument has been read again";
  const std::vector<std::string> sent = wire.Texts(before);
  EXPECT_NE(std::find(sent.begin(), sent.end(), Frame("XF", "")), sent.end());
  EXPECT_EQ(dlg.findChild<TFEdit*>("EditEmissivity")->Value(), 0.95);
}

// Counts the live-value refreshes it is given.
class TCountingSetupDlg : public TQJSetupDlg {
public:
  void RefreshDynamic() override {
    ++Refreshes;
    TQJSetupDlg::RefreshDynamic();
  }
  int Refreshes = 0;
};

TEST_F(QJDialogsTest, LiveValuesGoToTheNewestDialogAndStopWithIt) {
  // A refresh may read the instrument, and its answer notify again: the
  // counts are taken around each notification.
  auto outer = std::make_unique<TCountingSetupDlg>();
  outer->SetDevice(*qj);
  {
    TQJMaintenanceDlg inner;
    inner.SetDevice(*qj);
    const int before = outer->Refreshes;
    qj->OnDynamicData(qj);
    QTest::qWait(20);
    EXPECT_EQ(outer->Refreshes, before) << "the maintenance dialog has the live values now";
  }
  const int before = outer->Refreshes;
  qj->OnDynamicData(qj);
  ASSERT_TRUE(QTest::qWaitFor([&] { return outer->Refreshes > before; }, 5000))
      << "they came back to the setup dialog";

  qj->OnDynamicData(qj);
  outer.reset();  // with a refresh on its way
  QTest::qWait(20);
  EXPECT_FALSE(qj->OnDynamicData);
}

TEST_F(QJDialogsTest, SetupFilesHoldTheSetupAloneAndLoadKeepsThePollingAddress) {
  TGuiTempFolder dir;
  TQJSetupDlg dlg;
  dlg.SetDevice(*qj);
  const std::string chosen = (dir.path / "oven.txt").string();
  ASSERT_TRUE(dlg.SaveToFile(chosen));
  const std::string file = (dir.path / "oven.dsqj").string();
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 244u) << "the extension is forced";
  EXPECT_EQ(bytes[0], 26);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 27), SetupFileIdent("QJ").substr(0, 26));
  TSetupFileHeader header;
  ASSERT_TRUE(TSetupFileHeader::Decode(bytes, header));
  EXPECT_EQ(header.BlockSize, (std::array<uint32_t, 4>{0, 196, 0, 0}));

  // The file of another setup loads without a transfer and keeps the address.
  TAsciiRecord other(R::Sizes);
  other.SetSection(TAsciiSection::Setup, std::span(bytes).subspan(48));
  other.SetNumber(R::VindrelAddress, 7);
  other.SetNumber(R::Emissivity, 0.5);
  other.SetNumber(R::PeakHoldTime, 2.0);
  ASSERT_TRUE(qj->SaveSetupBlock(file, other.CopySection(TAsciiSection::Setup)));
  const size_t sent = wire.Count();
  EXPECT_TRUE(dlg.LoadFromFile((dir.path / "oven").string()));
  EXPECT_EQ(Writes(sent), std::vector<std::string>{}) << "Load writes nothing";
  EXPECT_EQ(dlg.findChild<TFEdit*>("EditEmissivity")->Value(), 0.5);
  EXPECT_EQ(dlg.findChild<QComboBox*>("ComboPostProc")->currentIndex(), ppPeakHold);
  TAsciiRecord shown(R::Sizes);
  shown.SetSection(TAsciiSection::Setup, dlg.SetupSection());
  EXPECT_EQ(shown.Number(R::VindrelAddress), 0) << "the polling address stays the dialog's";
  EXPECT_TRUE(messages.empty());

  // What is no setup file of this family is refused with its name.
  const std::vector<uint8_t> setup = other.CopySection(TAsciiSection::Setup);
  const std::vector<uint8_t> shortSetup(100, 0);
  TSetupFileHeader foreign;
  foreign.Ident = SetupFileIdent("ZQ");
  TSetupFileHeader own;
  own.Ident = SetupFileIdent("QJ");
  struct TBadFile {
    const char* Name;
    TSetupFileHeader Header;
    TSetupBlocks Blocks;
  } bad[] = {
      {"foreign", foreign, {std::span<const uint8_t>(), setup, {}, {}}},
      {"nosetup", own, {std::span<const uint8_t>(setup.data(), 64), {}, {}, {}}},
      {"short", own, {std::span<const uint8_t>(), shortSetup, {}, {}}},
  };
  for (const TBadFile& b : bad) {
    const std::string name = (dir.path / (std::string(b.Name) + ".dsqj")).string();
    ASSERT_TRUE(WriteSetupContainer(name, b.Header, b.Blocks)) << b.Name;
    messages.clear();
    EXPECT_FALSE(dlg.LoadFromFile(name)) << b.Name;
    EXPECT_EQ(messages, std::vector<std::string>{"Warning: " + name + " is not a valid sensor setup file!"})
        << b.Name;
  }
  EXPECT_EQ(dlg.findChild<TFEdit*>("EditEmissivity")->Value(), 0.5) << "a refused file changes nothing";
  messages.clear();
  EXPECT_FALSE(dlg.LoadFromFile((dir.path / "missing.dsqj").string()));
  EXPECT_EQ(messages,
            std::vector<std::string>{"Warning: File " + (dir.path / "missing.dsqj").string() + " doesn't exist!"});
}

TEST_F(QJDialogsTest, SaveAndLoadStartInOneRememberedFolder) {
  TGuiTempFolder dir;
  TIniFile config((dir.path / "plant.cfg").string());
  const std::filesystem::path folder = dir.path / "setups";
  std::filesystem::create_directories(folder);
  TQJSetupDlg dlg;
  dlg.SetIniFile(&config);
  dlg.SetDevice(*qj);
  dlg.show();
  QString title, startedIn;
  auto choose = [&](const std::string& name) {
    WhenModal([&, name](QWidget* w) {
      auto* files = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(files, nullptr);
      title = files->windowTitle();
      startedIn = files->directory().absolutePath();
      files->selectFile(QString::fromStdString((folder / name).string()));
      QMetaObject::invokeMethod(files, "accept");
    }, &dlg);
  };
  choose("kiln");
  dlg.findChild<QPushButton*>("ButtonSave")->click();
  EXPECT_EQ(title, "Save Device Setup");
  EXPECT_TRUE(std::filesystem::exists(folder / "kiln.dsqj"));
  EXPECT_EQ(config.ReadString("QJSetupDlg", "InitDir"), folder.string());

  choose("kiln.dsqj");
  dlg.findChild<QPushButton*>("ButtonLoad")->click();
  EXPECT_EQ(title, "Load Device Setup");
  EXPECT_EQ(startedIn.toStdString(), folder.string()) << "the open dialog starts where the save dialog ended";
  EXPECT_TRUE(messages.empty());
}

TEST_F(QJDialogsTest, TheProgramOpensTheRegisteredDialogsOfTheDevice) {
  TDeviceDialogs::Clear();
  RegisterFamilyDialogs();
  ASSERT_TRUE(TDeviceDialogs::Find("QJ", TDeviceDialogKind::Setup));
  ASSERT_TRUE(TDeviceDialogs::Find("QJ", TDeviceDialogKind::Maintenance));
  EXPECT_EQ(OpenedDialogs(*qj), (std::vector<QString>{"QJSetupDlg", "QJMaintenanceDlg"}));
  TDeviceDialogs::Clear();
}

// ---------------------------------------------------------------- maintenance

TEST_F(QJDialogsTest, MaintenanceForcesAndPutsBackWhatItChangedOnClosing) {
  const size_t before = wire.Count();
  {
    TQJMaintenanceDlg dlg;
    dlg.SetDevice(*qj);
    dlg.show();
    dlg.findChild<QRadioButton*>("RadioOverRange")->click();
    dlg.findChild<QRadioButton*>("RadioRelayOn")->click();
    SaveArtefact(&dlg, "qj_maintenance_dialog");
    EXPECT_EQ(Writes(before), (std::vector<std::string>{Frame("O", "21.00"), Frame("K", "1")}));
    dlg.close();  // the window's close button
    EXPECT_FALSE(dlg.isVisible());
  }
  EXPECT_EQ(Writes(before), (std::vector<std::string>{Frame("O", "21.00"), Frame("K", "1"), Frame("O", "60.00"),
                                                       Frame("K", "7")}));
  EXPECT_EQ(qj->OutputCurrent(), 60.0f);
  EXPECT_EQ(qj->RelayMode(), TQJdevice::rm_HdAmb);

  // Nothing forced, nothing to put back; a custom current is written once
  // it stood still.
  const size_t second = wire.Count();
  {
    TQJMaintenanceDlg dlg;
    dlg.SetDevice(*qj);
    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    dlg.CurrentField()->SetPosition(12.0);
    dlg.CurrentField()->SetPosition(12.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Writes(second).size() >= 2; }, 5000));
    EXPECT_EQ(Writes(second), (std::vector<std::string>{Frame("O", "04.00"), Frame("O", "12.50")}));
    dlg.reject();  // Esc
  }
  EXPECT_EQ(Writes(second).back(), Frame("O", "60.00"));
}

// ---------------------------------------------------------------- approximation

TEST_F(QJDialogsTest, ApproximationClosedMidRunStopsItsWorkerAndPutsTheOldValuesBack) {
  TQJEmissTransmDlg dlg(TQJEmissTransmDlg::Emissivity);
  dlg.SetDevice(*qj);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Auto Emissivity Approximation");

  // The head temperature as reference gives no ratio: refused.
  const size_t before = wire.Count();
  qj->ReadDynamic();
  dlg.ReferenceField()->SetValue(qj->Number(R::HeadAmbient));
  dlg.StartApproximation();
  EXPECT_FALSE(dlg.Running());
  EXPECT_EQ(dlg.StatusText().toStdString(), DialogBuiltInText(QJMessageTexts, "RefIsHeadTemp"));
  EXPECT_TRUE(Writes(before).empty());

  dlg.ReferenceField()->SetValue(500);
  dlg.StartApproximation();
  EXPECT_TRUE(dlg.Running());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("ButtonOK")->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const std::string& w : Writes(before))
          if (w.rfind(Frame("E", ""), 0) == 0) return true;
        return false;
      },
      10000));
  SaveArtefact(&dlg, "qj_approximation_dialog");
  EXPECT_EQ(Writes(before).front(), Frame("G", "000.5")) << "a short average while it runs";
  const size_t closing = wire.Count();
  dlg.reject();  // Esc, in the middle of the run
  EXPECT_FALSE(dlg.Running());
  const std::vector<std::string> after = Writes(closing);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(after.end() - 2, after.end()),
            (std::vector<std::string>{Frame("G", "000.0"), Frame("E", "0.950")}))
      << "the worker ended before the old values went back, and nothing came after them";
  EXPECT_FLOAT_EQ(qj->Emissivity(), 0.95f);
  QTest::qWait(100);
  EXPECT_EQ(Writes(closing).size(), after.size());
}

TEST_F(QJDialogsTest, TransmissivityModeTakesItsTextsFromTheLanguage) {
  TGuiTempFolder dir;
  TIniFile lng((dir.path / "Deutsch.lng").string());
  lng.WriteString("QJEmissTransmDlg", "Caption2", "Transmissionsgrad");
  lng.WriteString("QJEmissTransmDlg", "Transmissivity", "Transmission:");
  TQJEmissTransmDlg dlg(TQJEmissTransmDlg::Transmissivity);
  dlg.SetLngFile(&lng);
  dlg.SetDevice(*qj);
  EXPECT_EQ(dlg.windowTitle(), "Transmissionsgrad");
  EXPECT_EQ(dlg.findChild<QLabel*>("LabelValue")->text(), "Transmission:");
}

// Every control that carries a text has it in the dialog's table, so that a
// language file written from the tables translates the whole dialog.
TEST(QJDialogTexts, EveryControlTextIsInItsTable) {
  TQJSetupDlg setup;
  TQJMaintenanceDlg maintenance;
  TQJEmissTransmDlg approximation(TQJEmissTransmDlg::Emissivity);
  ExpectEveryControlTextInItsTable(
      {{&setup, &QJSetupDlgTexts}, {&maintenance, &QJMaintenanceDlgTexts}, {&approximation, &QJEmissTransmDlgTexts}});
}

}  // namespace
