// The JV dialogs on a simulated HART line, with every request they put on
// the line recorded.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <fstream>
#include <iterator>

#include "HartLine.h"
#include "../DialogTestSupport.h"
#include "app/Language.h"
#include "app/gui/LngTexts.h"
#include "app/gui/QtUiDispatcher.h"
#include "bus/DeviceSetupFile.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/FamilyDialogs.h"
#include "families/jv/JVEmissTransmDlg.h"
#include "families/jv/JVSetupDlg.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVdialogTexts.h"
#include "families/jv/JVfixCurrentDlg.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/FEdit.h"

namespace {

// The commands that change something in the instrument.
bool IsWrite(int cmd) {
  static const std::vector<int> writes = {6,   17,  18,  34,  35,  38,  39,  40,  44,  59,  108,
                                          109, 129, 131, 133, 135, 138, 140, 141, 145, 149};
  return std::find(writes.begin(), writes.end(), cmd) != writes.end();
}

// Data offsets of the temperatures in the answer to command 143.
constexpr size_t TargetAt = 3, InternAt = 7;
constexpr float Intern = 25.0f;

class JVDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartDialogTest(messages);
    TJVdevice::Register();
    TJVSimulation::SetDefaultSeed(3);
    SetExceptionDisplay([this](const std::string& m) { errors.push_back(m); });
    line.SetComNumber(43);
    line.Caption = "Loop 1";
    wire.Rewrite = [this](const THartRequest& r, std::string& answer) {
      if (r.Cmd != 143 || readings.empty()) return;
      SetAnswerFloat(answer, TargetAt, readings.front());
      SetAnswerFloat(answer, InternAt, Intern);
      if (readings.size() > 1) readings.pop_front();
    };
  }
  void TearDown() override {
    line.SetOpen(false);
    SetMessageBoxHandler(nullptr);
    SetExceptionDisplay(nullptr);
    TJVSimulation::SetDefaultSeed(std::nullopt);
  }
  // One JV device, initialised; fast: 115200 baud instead of 1200.
  void Ready(const std::function<void(TJVdevice&)>& before = {}) {
    TJVdevice::PutInstruments(line, 1);
    line.BaudRateFixed = true;
    line.SetBaudRate(br115200);
    if (before) before(JV());
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    ASSERT_TRUE(JV().Initialized());
    JV().SetCaption("Oven");
  }
  TJVdevice& JV() { return *dynamic_cast<TJVdevice*>(line.Devices(0)); }
  std::vector<THartRequest> Writes(size_t from) const {
    std::vector<THartRequest> w;
    for (size_t i = from; i < wire.Count(); ++i)
      if (IsWrite(wire[i].Cmd)) w.push_back(wire[i]);
    return w;
  }
  static std::vector<int> Commands(const std::vector<THartRequest>& requests) {
    std::vector<int> c;
    for (const THartRequest& r : requests) c.push_back(r.Cmd);
    return c;
  }
  void WaitForWriters() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return JV().ActiveSetupWriters == 0; }, 30000)) << "the writer did not end";
  }

  TNexComSocket line;
  THartWire wire;
  std::deque<float> readings;  // the object temperatures command 143 answers
  std::vector<std::string> messages, errors;
};

// ---------------------------------------------------------------- setup dialog

TEST_F(JVDialogsTest, AnAverageTimeChangedWritesTheDampingAloneThenStoresIt) {
  Ready();
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Sensor Setup JV - Loop 1 : Oven");
  EXPECT_EQ(dlg.findChild<QLabel*>("ValueDeviceType")->text().toStdString(), "JV TX 600");
  SaveArtefact(&dlg, "jv_setup_dialog");

  const size_t before = wire.Count();
  dlg.findChild<TFEdit*>("EditAverageTime")->SetValue(1.0);
  dlg.findChild<QPushButton*>("ButtonOK")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  WaitForWriters();
  const std::vector<THartRequest> written = Writes(before);
  ASSERT_EQ(Commands(written), (std::vector<int>{34, 39}));
  EXPECT_EQ(JVHexText(written[0].Data), JVHexText(B({0x3F, 0x83, 0x33, 0x33})));
  EXPECT_EQ(JVHexText(written[1].Data), JVHexText(B({0})));
  EXPECT_FLOAT_EQ(JV().Setup().PVdampingValue, 1.025f);

  // Left alone, a damping below the instrument's 0.025 s is not rewritten.
  JV().SetPVdampingValue(0.01f);
  JV().WriteToEEPROM();
  TJVSetupDlg again;
  again.SetDevice(JV());
  const size_t second = wire.Count();
  again.findChild<QPushButton*>("ButtonOK")->click();
  WaitForWriters();
  EXPECT_TRUE(Writes(second).empty());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(JVDialogsTest, AUnitSwitchShowsEverythingInItAndIsWrittenFirstOnOk) {
  Ready();
  JV().SetPVupperRange(100);
  JV().SendSuspendedWriteCommand();
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  auto* upper = dlg.findChild<TFEdit*>("EditUpperRange");
  ASSERT_EQ(upper->Value(), 100);
  const size_t before = wire.Count();
  dlg.findChild<QComboBox*>("ComboUnit")->setCurrentIndex(1);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  EXPECT_NEAR(upper->Value(), 212, 0.05);
  EXPECT_TRUE(dlg.findChild<QLabel*>("ValueUpperLimit")->text().endsWith("\xC2\xB0" "F"));
  EXPECT_TRUE(Writes(before).empty()) << "nothing before OK";

  // The internal-temperature alarm keeps its limits in 32..158 °F.
  dlg.findChild<QComboBox*>("ComboAlarmMode")->setCurrentIndex(3);
  auto* alarmUpper = dlg.findChild<TFEdit*>("EditAlarmUpper");
  auto* alarmLower = dlg.findChild<TFEdit*>("EditAlarmLower");
  EXPECT_NEAR(alarmUpper->Model().Max(), 158, 1e-6);
  EXPECT_NEAR(alarmLower->Model().Min(), 32, 1e-6);
  EXPECT_LE(alarmUpper->Value(), 158);
  EXPECT_GE(alarmLower->Value(), 32);
  EXPECT_EQ(alarmUpper->Model().Min(), alarmLower->Value()) << "each limit bounds the other";

  dlg.findChild<QPushButton*>("ButtonOK")->click();
  WaitForWriters();
  const std::vector<THartRequest> written = Writes(before);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front().Cmd, 44);
  EXPECT_EQ(JV().GetUnitCode(), UnitFahrenheit);
  EXPECT_NEAR(JV().Setup().PVupperRange, 212, 0.05);
}

struct TRevisionCase {
  uint8_t devRev, softwareRev;
  std::vector<std::string> alarmItems;
  int holdItems;
  bool failSafe, texts;
};

class JVSetupRevisions : public JVDialogsTest, public ::testing::WithParamInterface<TRevisionCase> {};

TEST_P(JVSetupRevisions, OfferWhatTheRevisionKnows) {
  const TRevisionCase& c = GetParam();
  Ready([&](TJVdevice& d) { d.Simulation().SetRevisions(c.devRev, c.softwareRev, 2); });
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  auto* alarm = dlg.findChild<QComboBox*>("ComboAlarmMode");
  std::vector<std::string> items;
  for (int i = 0; i < alarm->count(); ++i) items.push_back(alarm->itemText(i).toStdString());
  EXPECT_EQ(items, c.alarmItems);
  EXPECT_EQ(dlg.findChild<QComboBox*>("ComboHoldMode")->count(), c.holdItems);
  EXPECT_EQ(dlg.findChild<QComboBox*>("ComboFailSafeMode")->isEnabled(), c.failSafe);
  for (const char* name : {"EditDescriptor", "EditDate", "EditMessage"})
    EXPECT_EQ(dlg.findChild<QLineEdit*>(name)->isEnabled(), c.texts) << name;
}

INSTANTIATE_TEST_SUITE_P(Revisions, JVSetupRevisions,
                         ::testing::Values(TRevisionCase{3, 6, {"Off", "N.O.", "N.C."}, 3, false, false},
                                           TRevisionCase{5, 7, {"Off", "N.O.", "N.C.", "Int N.O.", "Int N.C."}, 7,
                                                         true, true}));

TEST_F(JVDialogsTest, TagModeOffersOnlyTheDevicesOwnAddress) {
  TJVSimulation instrument(4);
  instrument.SetPollAddr(5);
  Ready([&](TJVdevice& d) {
    d.SetDevAddrNo(5);  // as a configuration gives it
    d.DevAddrMode = 1;
    d.SetDevAddrStr(instrument.Records().Setup.DevTag);
    wire.UseInstruments({&instrument});
  });
  ASSERT_EQ(JV().Setup().PollAddr, 5);
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  auto* pollAddr = dlg.findChild<QComboBox*>("ComboPollAddr");
  ASSERT_EQ(pollAddr->count(), 1);
  EXPECT_EQ(pollAddr->currentText(), "5");
  const size_t before = wire.Count();
  dlg.findChild<QPushButton*>("ButtonOK")->click();
  WaitForWriters();
  const std::vector<int> written = Commands(Writes(before));
  EXPECT_EQ(std::count(written.begin(), written.end(), 6), 0);
  EXPECT_EQ(instrument.PollAddr(), 5);
}

TEST_F(JVDialogsTest, TextsAreUpperCaseAndABadDateKeepsTheDialogOpen) {
  Ready();
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  dlg.show();
  auto* tag = dlg.findChild<QLineEdit*>("EditTag");
  tag->clear();
  QTest::keyClicks(tag, "oven~7");
  EXPECT_EQ(tag->text(), "OVEN7");
  auto* date = dlg.findChild<QLineEdit*>("EditDate");
  date->setText("31/02/20");
  const size_t before = wire.Count();
  dlg.findChild<QPushButton*>("ButtonOK")->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "'31/02/20' is not a valid date");
  EXPECT_TRUE(Writes(before).empty());
}

TEST_F(JVDialogsTest, SetupFilesHoldTheSetupAloneAndLoadKeepsAddressAndTag) {
  Ready();
  TGuiTempFolder dir;
  TJVSetupDlg dlg;
  dlg.SetDevice(JV());
  ASSERT_TRUE(dlg.SaveToFile((dir.path / "oven").string()));
  const std::string file = (dir.path / "oven.dsjv").string();
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 184u);
  TSetupFileHeader header;
  ASSERT_TRUE(TSetupFileHeader::Decode(bytes, header));
  EXPECT_EQ(header.Ident.substr(0, 24), "JV-Device Structure File");
  EXPECT_EQ(header.BlockSize, (std::array<uint32_t, 4>{0, 136, 0, 0}));

  TJVSetup other = JV().Setup();
  other.PollAddr = 9;
  other.DevTag = "OTHER";
  other.Emissivity = 0.5f;
  other.HoldMode = 5;
  ASSERT_TRUE(JV().SaveSetupBlock(file, other));
  const size_t sent = wire.Count();
  EXPECT_TRUE(dlg.LoadFromFile((dir.path / "oven").string()));
  EXPECT_TRUE(Writes(sent).empty()) << "Load writes nothing";
  EXPECT_EQ(dlg.findChild<TFEdit*>("EditEmissivity")->Value(), 0.5);
  EXPECT_EQ(dlg.findChild<QComboBox*>("ComboHoldMode")->currentIndex(), 2);
  EXPECT_EQ(dlg.ShownSetup().PollAddr, JV().Setup().PollAddr);
  EXPECT_EQ(dlg.ShownSetup().DevTag, JV().Setup().DevTag);
  EXPECT_TRUE(messages.empty());

  // A file of another family, and one without a whole setup block.
  TSetupFileHeader qj;
  qj.Ident = SetupFileIdent("QJ");
  TSetupFileHeader own;
  own.Ident = SetupFileIdent("JV");
  const auto encoded = other.Encode();
  const std::vector<uint8_t> setup(encoded.begin(), encoded.end());
  const std::vector<uint8_t> cut(100, 0);
  struct TBadFile {
    const char* Name;
    TSetupFileHeader Header;
    TSetupBlocks Blocks;
  } bad[] = {
      {"renamed", qj, {std::span<const uint8_t>(), setup, {}, {}}},
      {"nosetup", own, {std::span<const uint8_t>(setup.data(), 96), {}, {}, {}}},
      {"short", own, {std::span<const uint8_t>(), cut, {}, {}}},
  };
  for (const TBadFile& b : bad) {
    const std::string name = (dir.path / (std::string(b.Name) + ".dsjv")).string();
    ASSERT_TRUE(WriteSetupContainer(name, b.Header, b.Blocks)) << b.Name;
    messages.clear();
    EXPECT_FALSE(dlg.LoadFromFile(name)) << b.Name;
    EXPECT_EQ(messages, std::vector<std::string>{"Warning: " + name + " is not a valid sensor setup file!"}) << b.Name;
  }
  messages.clear();
  EXPECT_FALSE(dlg.LoadFromFile((dir.path / "missing").string()));
  EXPECT_EQ(messages,
            std::vector<std::string>{"Warning: File " + (dir.path / "missing.dsjv").string() + " doesn't exist!"});
}

TEST_F(JVDialogsTest, TheProgramOpensTheRegisteredDialogsMaintenanceOnlyAtAddress0) {
  Ready();
  TDeviceDialogs::Clear();
  RegisterFamilyDialogs();
  EXPECT_EQ(OpenedDialogs(JV()), (std::vector<QString>{"JVSetupDlg", "FixCurrentDlg"}));
  EXPECT_TRUE(JV().HasMaintenance());
  JV().SetPollAddr(3);
  EXPECT_FALSE(JV().HasMaintenance());
  TDeviceDialogs::Clear();
}

// ---------------------------------------------------------------- approximation

class JVApproximationTest : public JVDialogsTest {
protected:
  void SetUp() override {
    JVDialogsTest::SetUp();
    Ready();
    // What the run sets aside, and what must come back.
    JV().SetPVdampingValue(0.5f);
    JV().SetHoldMode(4);
    JV().SendSuspendedWriteCommand();
  }
  // Runs to the end with these readings (the first is Run's own).
  std::string RunWith(TEmissTransmDlg& dlg, double target, const std::vector<float>& script) {
    readings.assign(script.begin(), script.end());
    dlg.SetSettleMs(1);
    dlg.ReferenceField()->SetValue(target);
    from = wire.Count();
    dlg.Run();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.Running(); }, 30000));
    EXPECT_TRUE(dlg.findChild<QPushButton*>("ButtonOK")->isEnabled());
    return dlg.StatusText().toStdString();
  }
  std::vector<int> StepCommands() const {
    std::vector<int> c;
    for (size_t i = from; i < wire.Count(); ++i)
      if (wire[i].Cmd == 143 || wire[i].Cmd == 129 || wire[i].Cmd == 133) c.push_back(wire[i].Cmd);
    return c;
  }
  size_t from = 0;
};

TEST_F(JVApproximationTest, ToleranceFollowsTargetAndUnit) {
  struct TCase {
    double target;
    bool fahrenheit;
    float reading;
    const char* end;
  } cases[] = {
      {500, false, 499.6f, "Temperature in Tolerance!"},  // 0.4 < 0.5
      {50, false, 49.8f, "Maximum Tries are passed!"},    // 0.2 >= 0.1
      {50, true, 49.9f, "Temperature in Tolerance!"},     // 0.1 < 0.2
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.target);
    JV().SetUnitCode(c.fahrenheit ? UnitFahrenheit : UnitCelsius);
    TEmissTransmDlg dlg(TEmissTransmDlg::Emissivity);
    dlg.SetDevice(JV());
    EXPECT_EQ(RunWith(dlg, c.target, std::vector<float>(26, c.reading)), c.end);
    const std::vector<int> steps = StepCommands();
    const long reads = std::count(steps.begin(), steps.end(), 143);
    EXPECT_EQ(reads, std::string(c.end) == "Maximum Tries are passed!" ? 26 : 3) << "Run's reading, then the steps'";
    dlg.accept();
  }
}

TEST_F(JVApproximationTest, RunSetsDampingAndHoldAsideStepsReadBeforeTheyWriteAndCancelPutsAllBack) {
  TEmissTransmDlg dlg(TEmissTransmDlg::Emissivity);
  dlg.SetDevice(JV());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Auto Emissivity Approximation");
  // 600 for 500 with the head at 25: the ratio takes 0.95 past 1.0.
  EXPECT_EQ(RunWith(dlg, 500, {600, 600}), "Aborted ! (Limits: 0.1 to 1.0)");
  EXPECT_EQ(StepCommands(), (std::vector<int>{143, 133, 143, 129})) << "hold off before the first reading";
  EXPECT_FLOAT_EQ(JV().Setup().Emissivity, 1.0f);
  EXPECT_FLOAT_EQ(JV().Setup().PVdampingValue, 0.1f);
  SaveArtefact(&dlg, "jv_approximation_dialog");

  const size_t closing = wire.Count();
  dlg.findChild<QPushButton*>("ButtonCancel")->click();
  const std::vector<THartRequest> back = Writes(closing);
  ASSERT_EQ(Commands(back), (std::vector<int>{129, 34, 133}));
  EXPECT_EQ(back[0].Data, F(0.95f));
  EXPECT_EQ(back[1].Data, F(0.5f));
  EXPECT_EQ(static_cast<uint8_t>(back[2].Data[0]), 4);
  EXPECT_EQ(JV().Setup().HoldMode, 4);
}

TEST_F(JVApproximationTest, OkKeepsTheValueFoundAndPutsDampingAndHoldBack) {
  TEmissTransmDlg dlg(TEmissTransmDlg::Transmissivity);
  dlg.SetDevice(JV());
  EXPECT_EQ(dlg.windowTitle(), "Auto Transmissivity Approximation");
  EXPECT_EQ(dlg.findChild<QLabel*>("LabelValue")->text(), "Transmissivity:");
  EXPECT_EQ(RunWith(dlg, 500, {400, 400, 500, 500}), "Temperature in Tolerance!");
  const float found = JV().Setup().Transmissivity;
  EXPECT_LT(found, 1.0f);
  const size_t closing = wire.Count();
  dlg.findChild<QPushButton*>("ButtonOK")->click();
  EXPECT_EQ(Commands(Writes(closing)), (std::vector<int>{34, 133}));
  EXPECT_FLOAT_EQ(JV().Setup().Transmissivity, found);
}

TEST_F(JVApproximationTest, ATargetAtTheInternalTemperatureIsRefused) {
  TEmissTransmDlg dlg(TEmissTransmDlg::Emissivity);
  dlg.SetDevice(JV());
  readings = {500};
  dlg.ReferenceField()->SetValue(Intern);
  const size_t before = wire.Count();
  dlg.Run();
  EXPECT_FALSE(dlg.Running());
  EXPECT_EQ(dlg.StatusText().toStdString(), DialogBuiltInText(EmissTransmDlgTexts, "RefIsIntern"));
  EXPECT_TRUE(Writes(before).empty());
}

TEST_F(JVApproximationTest, AFailingTransferEndsTheRunAndTheCloseButtonWaitsForIt) {
  TEmissTransmDlg dlg(TEmissTransmDlg::Emissivity);
  dlg.SetDevice(JV());
  dlg.show();
  readings.assign(30, 499.0f);
  dlg.SetSettleMs(100);
  dlg.ReferenceField()->SetValue(500);
  int reads = 0;
  wire.Drop = [&](const THartRequest& r) { return r.Cmd == 143 && ++reads > 3; };
  dlg.Run();
  ASSERT_TRUE(dlg.Running());
  dlg.close();  // the window's close button, during the run
  EXPECT_TRUE(dlg.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.Running(); }, 60000));
  EXPECT_FALSE(dlg.StatusText().isEmpty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(dlg.StatusText().toStdString(), errors[0]);
  EXPECT_TRUE(dlg.findChild<QPushButton*>("ButtonRun")->isEnabled());
  wire.Drop = nullptr;
  dlg.close();
  EXPECT_FALSE(dlg.isVisible());
}

// ---------------------------------------------------------------- loop current

TEST_F(JVDialogsTest, TheLoopCurrentIsFixedReleasedAndNeverLeftFixed) {
  Ready();
  const size_t before = wire.Count();
  {
    TJVfixCurrentDlg dlg;
    dlg.SetDevice(JV());
    dlg.show();
    EXPECT_FALSE(dlg.findChild<QPushButton*>("ButtonUnlock")->isEnabled());
    dlg.findChild<QRadioButton*>("Radio12mA")->click();
    dlg.findChild<QPushButton*>("ButtonApply")->click();
    EXPECT_EQ(dlg.StatusText(), "12.00 mA to Oven applied");
    EXPECT_FALSE(dlg.findChild<QPushButton*>("ButtonCancel")->isEnabled());
    EXPECT_TRUE(dlg.findChild<QPushButton*>("ButtonUnlock")->isEnabled());
    SaveArtefact(&dlg, "jv_fix_current_dialog");
    dlg.findChild<QPushButton*>("ButtonUnlock")->click();
    EXPECT_TRUE(dlg.findChild<QPushButton*>("ButtonCancel")->isEnabled());

    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    EXPECT_TRUE(dlg.findChild<TFEdit*>("EditCustomCurrent")->isEnabled());
    dlg.findChild<TFEdit*>("EditCustomCurrent")->SetValue(25);  // held at 20.00
    dlg.findChild<QPushButton*>("ButtonApply")->click();
    dlg.close();  // the window's close button
    EXPECT_FALSE(dlg.isVisible());
  }
  const std::vector<THartRequest> sent = Writes(before);
  ASSERT_EQ(Commands(sent), (std::vector<int>{40, 40, 40, 40}));
  EXPECT_EQ(JVHexText(sent[0].Data), JVHexText(B({0x41, 0x40, 0, 0})));
  EXPECT_EQ(JVHexText(sent[1].Data), JVHexText(B({0, 0, 0, 0})));
  EXPECT_EQ(sent[2].Data, F(20.0f));
  EXPECT_EQ(JVHexText(sent[3].Data), JVHexText(B({0, 0, 0, 0}))) << "released on closing";

  // Esc releases it too.
  const size_t second = wire.Count();
  TJVfixCurrentDlg dlg;
  dlg.SetDevice(JV());
  dlg.Apply();
  dlg.reject();
  EXPECT_EQ(Commands(Writes(second)), (std::vector<int>{40, 40}));
  EXPECT_FALSE(dlg.Fixed());
}

// Every control that carries a text has it in the dialog's table, so that a
// language file written from the tables translates the whole dialog.
TEST(JVDialogTexts, EveryControlTextIsInItsTable) {
  TJVSetupDlg setup;
  TJVfixCurrentDlg current;
  TEmissTransmDlg approximation(TEmissTransmDlg::Emissivity);
  ExpectEveryControlTextInItsTable(
      {{&setup, &JVSetupDlgTexts}, {&current, &FixCurrentDlgTexts}, {&approximation, &EmissTransmDlgTexts}});
}

}  // namespace
