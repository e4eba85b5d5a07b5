// The YVYW setup, maintenance and approximation dialogs on a simulated YV or
// YW instrument, with every frame they put on the line recorded. The
// simulated YV lacks the valley hold, the slope and the attenuation alarms;
// the YW lacks the ambient temperature.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <iterator>

#include "../DialogTestSupport.h"
#include "../ascii/SimulatedLine.h"
#include "app/gui/QtUiDispatcher.h"
#include "families/DeviceDialogRules.h"
#include "families/gui/FamilyDialogs.h"
#include "families/yvyw/EmissSlopeAppDlg.h"
#include "families/yvyw/YVYWSetupDlg.h"
#include "families/yvyw/YVYWdialogTexts.h"
#include "families/yvyw/YVYWmaintenanceDlg.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"
#include "recording/FormatProfile.h"
#include "views/HelpTopic.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

using R = TYVYWRecord;

// Records every frame and, while a plant is set, makes the instrument read
// what an object of the plant's true temperature and emissivity (or slope)
// gives at the value the instrument holds now.
class TPlantLine {
public:
  struct TPlant {
    double True, TrueValue;
    bool Slope;
  };

  void Attach(TNexComSocket& line) {
    line.OnOpenCom = [this, &line](TNexComPort*) {
      RegisterSimAnswer(line.ComNumber(), [this, &line](const uint8_t* written, uint8_t* answer, int baud,
                                                        int& delay, int& length) {
        std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        frames.push_back(text);
        if (plant && text == "?X$" && sim) {
          const double intern = sim->Number(R::TempIntern);
          const double value = sim->Number(plant->Slope ? R::Slope : R::Emissivity);
          const double t = intern + (plant->True - intern) * plant->TrueValue / value;
          for (const TAsciiField& f : {R::TempTarget, R::TempWide}) sim->SetNumber(f, t);
        }
        return line.SimulateAnswer(written, answer, baud, delay, length);
      });
    };
  }
  // The frames that set something (no queries), from frame `from` on.
  std::vector<std::string> Writes(size_t from) const {
    std::vector<std::string> w;
    for (size_t i = from; i < frames.size(); ++i)
      if (frames[i].find('?') == std::string::npos) w.push_back(frames[i]);
    return w;
  }

  std::vector<std::string> frames;
  std::optional<TPlant> plant;
  TYVYWSimulation* sim = nullptr;
};

class YVYWDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    StartDialogTest(messages);
    TCustomYVYWdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    line.SetComNumber(24);
    line.Caption = "Loop 1";
    line.BaudRateFixed = true;
    line.SetBaudRate(br38400);
  }
  void TearDown() override {
    line.SetOpen(false);
    SetMessageBoxHandler(nullptr);
  }

  template <class T>
  T& Open() {
    T::PutInstruments(line, 1);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    EXPECT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    auto* d = dynamic_cast<T*>(line.Devices(0));
    if (!d || !d->Initialized()) throw std::runtime_error("the instrument was not initialised");
    d->SetCaption("Furnace");
    wire.sim = d->YVYWSimulation();
    return *d;
  }
  std::vector<std::string> Writes(size_t from) const { return wire.Writes(from); }
  bool WaitForWriters(TNexCustomDevice& d) {
    return QTest::qWaitFor([&] { return d.ActiveSetupWriters == 0; }, 30000);
  }

  TNexComSocket line;
  TPlantLine wire;
  std::vector<std::string> messages;
};

template <class T>
T* Find(QWidget& dlg, const char* name) {
  T* w = dlg.findChild<T*>(name);
  if (!w) throw std::runtime_error(std::string("no control ") + name);
  return w;
}

bool Shows(QWidget& dlg, const QString& text) {
  for (const QLabel* l : dlg.findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

std::vector<std::string> Items(const QComboBox* c) {
  std::vector<std::string> items;
  for (int i = 0; i < c->count(); ++i) items.push_back(c->itemText(i).toStdString());
  return items;
}

}  // namespace

// ---------------------------------------------------------------- setup dialog

TEST_F(YVYWDialogsTest, SetupOfAYWShowsItsSettingsAndOkWritesOnlyWhatChanged) {
  TYWdevice& yw = Open<TYWdevice>();
  TYVYWSetupDlg dlg;
  dlg.SetDevice(yw);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Sensor Setup YW7P - Loop 1 : Furnace");
  EXPECT_TRUE(Shows(dlg, "4-Wire")) << "the instrument took the burst command";
  EXPECT_TRUE(Find<TFEdit>(dlg, "EditSlope")->isVisibleTo(&dlg));
  EXPECT_TRUE(Find<QWidget>(dlg, "GroupAttenuation")->isVisibleTo(&dlg));
  EXPECT_FALSE(Find<QComboBox>(dlg, "ComboAmbControl")->isVisibleTo(&dlg)) << "a YW has no ambient input";
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboMode")->currentText(), "Off");
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboAlarmMode")->count(), 6);
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboAlarmMode")->currentText(), "2 Setpoints N.O.")
      << "normally open with 1800 and 1200";
  EXPECT_EQ(Find<QComboBox>(dlg, "ComboBaudRate")->currentText(), "38400");
  EXPECT_TRUE(Find<QComboBox>(dlg, "ComboPollAddr")->isEnabled()) << "the instrument has a bus address";
  EXPECT_FALSE(Find<QLabel>(dlg, "LabelAttenuation")->isHidden());
  SaveArtefact(&dlg, "yw_setup_dialog");

  const size_t before = wire.frames.size();
  Find<TFEdit>(dlg, "EditEmissivity")->SetValue(0.9);
  auto* mode = Find<QComboBox>(dlg, "ComboMode");
  mode->setCurrentIndex(mode->findData(2));  // simple peak and time
  EXPECT_TRUE(Find<TFEdit>(dlg, "EditHoldTime")->isEnabled());
  EXPECT_FALSE(Find<TFEdit>(dlg, "EditAvgTime")->isEnabled());
  Find<TFEdit>(dlg, "EditHoldTime")->SetValue(2.5);
  Find<QPushButton>(dlg, "ButtonOK")->click();
  ASSERT_TRUE(WaitForWriters(yw));
  EXPECT_EQ(Writes(before), (std::vector<std::string>{"E=0.90", "P=002.5"}));
  EXPECT_FLOAT_EQ(yw.PeakHoldTime(), 2.5f);
}

TEST_F(YVYWDialogsTest, SetupOfAYVLeavesOutWhatTheInstrumentLacksAndKeepsItAbsent) {
  TYVdevice& yv = Open<TYVdevice>();
  ASSERT_LT(yv.ValleyHoldTime(), 0) << "the simulated YV refuses F";
  TYVYWSetupDlg dlg;
  dlg.SetDevice(yv);
  dlg.show();
  EXPECT_FALSE(Find<TFEdit>(dlg, "EditSlope")->isVisibleTo(&dlg));
  EXPECT_FALSE(Find<QWidget>(dlg, "GroupAttenuation")->isVisibleTo(&dlg));
  EXPECT_TRUE(Find<QLabel>(dlg, "LabelTempWide")->isHidden());
  std::vector<int> codes;
  auto* mode = Find<QComboBox>(dlg, "ComboMode");
  for (int i = 0; i < mode->count(); ++i) codes.push_back(mode->itemData(i).toInt());
  for (int c : codes) EXPECT_LT(c, 8) << "no valley items without a valley hold";
  EXPECT_EQ(Items(Find<QComboBox>(dlg, "ComboAmbControl")), (std::vector<std::string>{"Internal", "External"}));
  EXPECT_FALSE(Find<TFEdit>(dlg, "EditTempAmbient")->isEnabled()) << "internal";
  SaveArtefact(&dlg, "yv_setup_dialog");

  // A mode stored back writes its fields as 0; the valley hold stays absent,
  // in the instrument and in a saved file.
  mode->setCurrentIndex(mode->findData(1));
  Find<TFEdit>(dlg, "EditAvgTime")->SetValue(1.5);
  EXPECT_EQ(dlg.Collected().Number(R::ValleyHoldTime), -1);
  TTempFolder dir;
  ASSERT_TRUE(dlg.SaveToFile(dir.Path() + "kiln"));
  std::ifstream in(dir.Path() + "kiln.dsyv", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 48u + 116u);
  EXPECT_EQ(bytes.substr(48 + 32, 4), std::string("\x00\x00\x80\xBF", 4)) << "-1 as a single";
  const size_t before = wire.frames.size();
  Find<QPushButton>(dlg, "ButtonOK")->click();
  ASSERT_TRUE(WaitForWriters(yv));
  for (const std::string& w : Writes(before)) EXPECT_NE(w.rfind("F=", 0), 0u) << w;
  EXPECT_EQ(Writes(before), (std::vector<std::string>{"G=001.5"}));
}

TEST_F(YVYWDialogsTest, AUnitChangeConvertsTheCopyAndLoadKeepsThePollingAddress) {
  TYWdevice& yw = Open<TYWdevice>();
  TYVYWSetupDlg dlg;
  dlg.SetDevice(yw);
  TTempFolder dir;
  ASSERT_TRUE(dlg.SaveToFile(dir.Path() + "saved"));
  Find<QComboBox>(dlg, "ComboUnit")->setCurrentIndex(1);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  const TAsciiRecord f = dlg.Collected();
  EXPECT_NEAR(f.Number(R::UpperRange), 3632, 0.05);
  EXPECT_NEAR(f.Number(R::LowerRange), 1832, 0.05);
  EXPECT_NEAR(f.Number(R::DeadBand), 9, 0.05);
  EXPECT_NEAR(f.Number(R::UpperLimit), 3632, 0.05);
  EXPECT_TRUE(Shows(dlg, "3632 \xC2\xB0" "F")) << "the model's upper limit";

  // The file is in °C: loaded, the dialog shows it in °C again.
  ASSERT_TRUE(dlg.LoadFromFile(dir.Path() + "saved"));
  EXPECT_EQ(dlg.Unit(), UnitCelsius);
  EXPECT_NEAR(dlg.Collected().Number(R::UpperLimit), 2000, 0.05);
  EXPECT_EQ(dlg.Collected().Number(R::VindrelAddress), yw.PollAddr());
  EXPECT_TRUE(messages.empty());

  // The ranges keep the dead band (5) and 10 more between them.
  auto* upper = Find<TFEdit>(dlg, "EditUpperRange");
  upper->SetValue(1500);
  upper->OnValue();
  EXPECT_EQ(Find<TFEdit>(dlg, "EditLowerRange")->Model().Max(), 1485);
}

// ---------------------------------------------------------------- maintenance

TEST_F(YVYWDialogsTest, MaintenanceWritesWholeMilliampsOnceAndHandsTheOutputBackOnClosing) {
  TYWdevice& yw = Open<TYWdevice>();
  const int relay = yw.RelayMode();
  const size_t before = wire.frames.size();
  {
    TYVYWmaintenanceDlg dlg;
    dlg.SetDevice(yw);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Maintenance YW7P - Loop 1 : Furnace");
    EXPECT_TRUE(Find<QRadioButton>(dlg, "RadioCurrentUnit")->isChecked());
    Find<QRadioButton>(dlg, "RadioCustom")->click();
    ASSERT_EQ(Writes(before), (std::vector<std::string>{"O=04"}));
    // Five changes in quick succession are written once, after they stop.
    for (int mA : {5, 6, 7, 8, 9}) dlg.CurrentField()->SetPosition(mA);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Writes(before).size() >= 2; }, 5000));
    QTest::qWait(3 * TOutputMaintenanceDlg::CustomCurrentDelayMs);
    EXPECT_EQ(Writes(before), (std::vector<std::string>{"O=04", "O=09"}));
    Find<QRadioButton>(dlg, "RadioRelayOn")->click();
    SaveArtefact(&dlg, "yvyw_maintenance_dialog");
    dlg.close();
  }
  const std::vector<std::string> w = Writes(before);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[2], "K=1");
  EXPECT_EQ(w[3], "O=00");
  EXPECT_EQ(w[4], "K=" + std::to_string(relay));
  EXPECT_EQ(yw.OutputCurrent(), 0);
}

// ---------------------------------------------------------------- approximation

TEST_F(YVYWDialogsTest, ApproximationReachesTheReferenceWithOneWritePerStep) {
  struct Case {
    const char* Name;
    TEmissSlopeAppDlg::TMode Mode;
    const char* Code;
    double TrueValue;  // one the instrument can take (E has two decimals, S three)
    const char* Artefact;
  };
  const Case cases[] = {
      {"emissivity", TEmissSlopeAppDlg::Emissivity, "E=", 0.87, "yvyw_emissivity_approximation"},
      {"slope", TEmissSlopeAppDlg::Slope, "S=", 0.92, "yvyw_slope_approximation"},
  };
  TYWdevice& yw = Open<TYWdevice>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The object is at 1500 °C; the instrument reads it right at TrueValue.
    wire.plant = TPlantLine::TPlant{1500, c.TrueValue, c.Mode == TEmissSlopeAppDlg::Slope};
    TEmissSlopeAppDlg dlg(c.Mode);
    dlg.SetDevice(yw);
    dlg.show();
    if (c.Mode == TEmissSlopeAppDlg::Slope) {
      EXPECT_EQ(dlg.windowTitle(), "Auto Slope Approximation");
      EXPECT_EQ(Find<QLabel>(dlg, "LabelValue")->text(), "Slope:");
    }
    const size_t before = wire.frames.size();
    dlg.ReferenceField()->SetValue(1500);
    dlg.StartApproximation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.Running(); }, 30000));
    EXPECT_EQ(dlg.StatusText(), "Temperature in Tolerance!");
    int steps = 0, values = 0;
    for (size_t i = before; i < wire.frames.size(); ++i) {
      if (wire.frames[i] == "?X$") ++steps;
      if (wire.frames[i].rfind(c.Code, 0) == 0) ++values;
    }
    // One reading before the run, then at most 25 steps.
    EXPECT_LE(steps, 1 + 25);
    EXPECT_EQ(values, steps - 2) << "a write after each step but the last";
    EXPECT_NEAR(c.Mode == TEmissSlopeAppDlg::Emissivity ? yw.Emissivity() : yw.Slope(), c.TrueValue, 0.005);
    SaveArtefact(&dlg, c.Artefact);
    dlg.accept();
    wire.plant.reset();
  }
}

TEST_F(YVYWDialogsTest, CancelStopsTheRunAndPutsTheOldValueBackLast) {
  TYWdevice& yw = Open<TYWdevice>();
  const float old = yw.Emissivity();
  // An object the value can never reach: the run goes on until cancelled.
  wire.plant = TPlantLine::TPlant{1500, 0.05, false};
  TEmissSlopeAppDlg dlg(TEmissSlopeAppDlg::Emissivity);
  dlg.SetDevice(yw);
  dlg.show();
  const size_t before = wire.frames.size();
  dlg.ReferenceField()->SetValue(1900);
  dlg.StartApproximation();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Writes(before).size() >= 3; }, 10000));
  dlg.reject();
  EXPECT_FALSE(dlg.Running());
  const size_t closed = wire.frames.size();
  QTest::qWait(50);
  EXPECT_EQ(wire.frames.size(), closed) << "nothing after the dialog closed";
  ASSERT_FALSE(wire.frames.empty());
  char expected[16];
  std::snprintf(expected, sizeof expected, "E=%.2f", old);
  EXPECT_EQ(wire.frames.back(), expected);
  EXPECT_FLOAT_EQ(yw.Emissivity(), old);
}

TEST_F(YVYWDialogsTest, SlopeModeOnAYVIsRefusedBeforeTheDialogShows) {
  TYVdevice& yv = Open<TYVdevice>();
  TEmissSlopeAppDlg dlg(TEmissSlopeAppDlg::Slope);
  try {
    dlg.SetDevice(yv);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Slope Approximation only available for YW/XW");
  }
  // The emissivity of a YV is brought to the reference by its object
  // temperature; the valley hold it lacks is neither set aside nor put back.
  wire.plant = TPlantLine::TPlant{1500, 0.87, false};
  TEmissSlopeAppDlg emissivity(TEmissSlopeAppDlg::Emissivity);
  emissivity.SetDevice(yv);
  EXPECT_NEAR(emissivity.ReferenceField()->Value(), yv.Number(R::TempTarget), 1.0);
  const size_t before = wire.frames.size();
  emissivity.ReferenceField()->SetValue(1500);
  emissivity.StartApproximation();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !emissivity.Running(); }, 30000));
  EXPECT_EQ(emissivity.StatusText(), "Temperature in Tolerance!");
  emissivity.accept();
  for (const std::string& w : Writes(before)) EXPECT_NE(w.rfind("F=", 0), 0u) << w;
  EXPECT_LT(yv.ValleyHoldTime(), 0);
  EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------- registration, texts, help

TEST_F(YVYWDialogsTest, TheProgramOpensTheFamilyDialogs) {
  RegisterFamilyDialogs();
  for (const char* code : {"YW", "XW", "YV", "XV"})
    for (auto kind : {TDeviceDialogKind::Setup, TDeviceDialogKind::Maintenance})
      EXPECT_TRUE(TDeviceDialogs::Find(code, kind)) << code;
  TYVdevice& yv = Open<TYVdevice>();
  EXPECT_EQ(OpenedDialogs(yv), (std::vector<QString>{"YVYWsetupDlg", "YVYWmaintenanceDlg"}));

  // A language file written from the family holds the dialogs' texts.
  TTempFolder dir;
  TIniFile lng(dir.Path() + "English.lng");
  yv.WriteLanguage(lng, "YVdevice");
  for (const TDialogTexts* table : {&YVYWSetupDlgTexts, &YVYWMaintenanceDlgTexts, &YVYWEmissSlopeDlgTexts})
    EXPECT_EQ(lng.ReadString(table->Section, table->Section), DialogBuiltInText(*table, table->Section));
  EXPECT_EQ(lng.ReadString("EmissSlopeDlg", "Caption2"), "Auto Slope Approximation");
}

TEST(YVYWDialogTexts, EveryControlTextIsInItsTable) {
  TYVYWSetupDlg setup;
  TYVYWmaintenanceDlg maintenance;
  TEmissSlopeAppDlg approximation(TEmissSlopeAppDlg::Emissivity);
  ExpectEveryControlTextInItsTable({{&setup, &YVYWSetupDlgTexts},
                                    {&maintenance, &YVYWMaintenanceDlgTexts},
                                    {&approximation, &YVYWEmissSlopeDlgTexts}});
}

TEST(YVYWDialogHelp, EveryTopicTheDialogsOpenHasItsPage) {
  const std::filesystem::path help =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Help";
  const std::pair<const char*, std::vector<const char*>> stems[] = {
      {"YVXV_English.chm", {YVYWSetupHelpTopic, YVYWMaintenanceHelpTopic, YVYWEmissivityHelpTopic}},
      {"YWXW_English.chm",
       {YVYWSetupHelpTopic, YVYWMaintenanceHelpTopic, YVYWEmissivityHelpTopic, YVYWSlopeHelpTopic}},
  };
  for (const auto& [file, topics] : stems)
    for (const char* topic : topics)
      EXPECT_TRUE(std::filesystem::is_regular_file(HelpTopicPage(help / file, topic))) << file << " " << topic;
}
