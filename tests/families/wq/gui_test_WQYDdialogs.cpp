// The WQ and YD maintenance and approximation dialogs on one simulated line
// (a YD at address 0, a WQ at 1), with every frame put on the line recorded.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include "../DialogTestSupport.h"
#include "../ascii/SimulatedLine.h"
#include "app/gui/QtUiDispatcher.h"
#include "families/gui/FamilyDialogs.h"
#include "families/wq/WQEmissTransmDlg.h"
#include "families/wq/WQMaintenanceDlg.h"
#include "families/wq/WQSetupDlg.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQsimulation.h"
#include "families/wq/WQdialogTexts.h"
#include "families/yd/YDEmissTransmDlg.h"
#include "families/yd/YDMaintenanceDlg.h"
#include "families/yd/YDSetupDlg.h"
#include "families/yd/YDsetupRules.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDdialogTexts.h"
#include "recording/FormatProfile.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

class WQYDDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installQtUiDispatcher();
    TFormatProfile point = TFormatProfile::Current();
    point.DecimalSeparator = ".";
    TFormatProfile::SetCurrent(point);
    TWQDevice::Register();
    TYDdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(24);
    line.Caption = "Loop 1";
    line.BaudRateFixed = true;
    line.SetBaudRate(br9600);
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(2);
    for (int i = 0; i < 2; ++i) {
      line.Devices(i)->SetDevAddrNo(i);
      line.ChangeDevice(line.Devices(i), i == 0 ? &TYDdevice::New : &TWQDevice::New);
      line.FreeReplacedDevice();
    }
    // Firmware that takes the offset with its decimal.
    dynamic_cast<TWQDevice*>(line.Devices(1))->WQSimulation()->SetNumber(TWQRecord::RevisionCode, 1.07);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    yd = dynamic_cast<TYDdevice*>(line.Devices(0));
    wq = dynamic_cast<TWQDevice*>(line.Devices(1));
    ASSERT_TRUE(yd && wq);
    ASSERT_TRUE(yd->Initialized() && wq->Initialized());
    yd->SetCaption("Kiln");
    wq->SetCaption("Furnace");
  }
  void TearDown() override { line.SetOpen(false); }

  std::vector<std::string> Writes(size_t from) const {
    std::vector<std::string> w;
    for (const std::string& t : wire.Texts(from))
      if (t.find('?') == std::string::npos) w.push_back(t);
    return w;
  }
  bool WaitForWrites(size_t from, size_t n) {
    return QTest::qWaitFor(
        [&] { return Writes(from).size() >= n && yd->ActiveSetupWriters == 0 && wq->ActiveSetupWriters == 0; }, 30000);
  }

  TNexComSocket line;
  TWireRecorder wire;
  TYDdevice* yd = nullptr;
  TWQDevice* wq = nullptr;
};

}  // namespace

TEST_F(WQYDDialogsTest, WQMaintenanceForcesPercentAndPutsTheOutputBack) {
  const size_t before = wire.Count();
  {
    TWQMaintenanceDlg dlg;
    dlg.SetDevice(*wq);
    dlg.show();
    EXPECT_EQ(dlg.CurrentField()->Model().Min(), 0.0);
    EXPECT_EQ(dlg.CurrentField()->Model().Max(), 100.0);
    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    ASSERT_TRUE(WaitForWrites(before, 1));
    dlg.findChild<QRadioButton*>("RadioUnderRange")->click();  // a 4..20 mA output
    dlg.findChild<QRadioButton*>("RadioOverRange")->click();
    ASSERT_TRUE(WaitForWrites(before, 3));
    EXPECT_EQ(Writes(before), (std::vector<std::string>{"001O=0050", "001O=-001", "001O=-002"}));
    SaveArtefact(&dlg, "wq_maintenance_dialog");
    dlg.close();
  }
  ASSERT_TRUE(WaitForWrites(before, 4));
  EXPECT_EQ(Writes(before).back(), "001O=0255") << "the instrument has its output back";
}

TEST_F(WQYDDialogsTest, WQMaintenanceOffersNoUnderRangeForAVoltageOutput) {
  wq->SetOutputMode(TWQDevice::om_mV);
  const size_t before = wire.Count();
  TWQMaintenanceDlg dlg;
  dlg.SetDevice(*wq);
  dlg.show();
  auto* under = dlg.findChild<QRadioButton*>("RadioUnderRange");
  EXPECT_FALSE(under->isVisible());
  under->click();
  QTest::qWait(100);
  EXPECT_TRUE(Writes(before).empty());
}

TEST_F(WQYDDialogsTest, YDMaintenanceForcesTheVoltageOnTheBackgroundWriter) {
  const size_t before = wire.Count();
  {
    TYDMaintenanceDlg dlg;
    dlg.SetDevice(*yd);
    dlg.show();
    EXPECT_FALSE(dlg.findChild<QGroupBox*>("GroupRelay")->isVisible());
    EXPECT_FALSE(dlg.findChild<QGroupBox*>("GroupTrigger")->isVisible());
    EXPECT_FALSE(dlg.findChild<QRadioButton*>("RadioOverRange")->isVisible());
    // The simulated instrument's output stands forced at 0 %.
    ASSERT_TRUE(dlg.findChild<QRadioButton*>("RadioCustom")->isChecked());
    dlg.CurrentField()->SetPosition(50);  // written once it stood still for 55 ms
    ASSERT_TRUE(WaitForWrites(before, 1));
    dlg.CurrentField()->SetPosition(75);
    ASSERT_TRUE(WaitForWrites(before, 2));
    dlg.findChild<QRadioButton*>("RadioCurrentUnit")->click();
    ASSERT_TRUE(WaitForWrites(before, 3));
    EXPECT_EQ(Writes(before), (std::vector<std::string>{"O=050", "O=075", "O=255"}));
    SaveArtefact(&dlg, "yd_maintenance_dialog");
    dlg.close();
  }
  ASSERT_TRUE(WaitForWrites(before, 4));
  EXPECT_EQ(Writes(before).back(), "O=000") << "the voltage read when the dialog opened";
}

TEST_F(WQYDDialogsTest, ApproximationDialogsRunWithFixedTexts) {
  for (const bool isYD : {false, true}) {
    std::unique_ptr<TAsciiEmissTransmDlg> dlg;
    if (isYD)
      dlg = std::make_unique<TYDEmissTransmDlg>(TAsciiEmissTransmDlg::Emissivity);
    else
      dlg = std::make_unique<TWQEmissTransmDlg>(TAsciiEmissTransmDlg::Transmissivity);
    dlg->SetDevice(isYD ? static_cast<TNexCustomDevice&>(*yd) : *wq);
    dlg->show();
    EXPECT_EQ(dlg->findChild<QPushButton*>("ButtonApprox")->text(), "Run");
    EXPECT_EQ(dlg->windowTitle().toStdString(),
              isYD ? "Auto Emissivity Approximation" : "Auto Transmissivity Approximation");
    SaveArtefact(dlg.get(), isYD ? "yd_emissivity_dialog" : "wq_transmissivity_dialog");
    dlg->reject();
  }
}

TEST_F(WQYDDialogsTest, EveryControlTextIsInItsTable) {
  TWQMaintenanceDlg wqMaintenance;
  TYDMaintenanceDlg ydMaintenance;
  TWQEmissTransmDlg wqApprox(TAsciiEmissTransmDlg::Emissivity);
  TYDEmissTransmDlg ydApprox(TAsciiEmissTransmDlg::Emissivity);
  TWQSetupDlg wqSetup;
  TYDSetupDlg ydSetup;
  ExpectEveryControlTextInItsTable({{&wqMaintenance, &WQMaintenanceDlgTexts},
                                    {&wqSetup, &WQSetupDlgTexts()},
                                    {&ydSetup, &YDSetupDlgTexts},
                                    {&wqApprox, &WQEmissTransmDlgTexts},
                                    {&ydApprox, &YDEmissTransmDlgTexts}});
}

TEST_F(WQYDDialogsTest, WQSetupShowsTheLaserByItsState) {
  struct Case {
    int laser;
    bool list, label, overheat;
  };
  const Case cases[] = {{TWQDevice::LaserOff, true, true, false},
                        {TWQDevice::LaserOn, true, true, false},
                        {TWQDevice::NoLaser, false, false, false},
                        {TWQDevice::LaserOverheat, false, true, true}};
  for (const auto& c : cases) {
    TAsciiRecord r = wq->RecordCopy();
    r.SetNumber(TWQRecord::LaserCtrl, c.laser);
    wq->SetSection(TAsciiSection::Setup, r.CopySection(TAsciiSection::Setup));
    TWQSetupDlg dlg;
    dlg.SetDevice(*wq);
    dlg.show();
    EXPECT_EQ(dlg.findChild<QComboBox*>("ComboLaser")->isVisible(), c.list) << c.laser;
    EXPECT_EQ(dlg.findChild<QLabel*>("LabelLaser")->isVisible(), c.label) << c.laser;
    EXPECT_EQ(dlg.findChild<QLabel*>("LabelOverheat")->isVisible(), c.overheat) << c.laser;
    if (c.laser == TWQDevice::LaserOverheat) SaveArtefact(&dlg, "wq_setup_dialog_overheat");
    // Applying stores the list's choice only while the list is shown.
    TAsciiRecord applied(TWQRecord::Sizes);
    dlg.findChild<QComboBox*>("ComboLaser")->setCurrentIndex(1);
    applied.SetSection(TAsciiSection::Setup, dlg.SetupSection());
    EXPECT_EQ(applied.Number(TWQRecord::LaserCtrl), c.list ? TWQDevice::LaserOn : c.laser) << c.laser;
    EXPECT_FALSE(dlg.findChild<QWidget*>("GroupHead")->isVisible());
    dlg.reject();
  }
}

TEST_F(WQYDDialogsTest, WQSetupWritesAPickedUnitAtOnceAndReadsTheLimitsAgain) {
  int finished = 0;
  TWQSetupDlg dlg;
  dlg.SetDevice(*wq);
  dlg.show();
  auto* unit = dlg.findChild<QComboBox*>("ComboUnit");
  const auto before = wq->OnReadTempDataAgainFinished;
  ASSERT_TRUE(before) << "the dialog follows the re-read";
  wq->OnReadTempDataAgainFinished = [&finished, before](TNexCustomDevice* d) {
    ++finished;
    before(d);
  };
  struct Case {
    int unit;
    std::vector<std::string> frames;
  };
  const Case cases[] = {{UnitFahrenheit, {"001U=F", "001?XH", "001?XB"}}, {UnitFahrenheit, {"001?XH", "001?XB"}}};
  for (const auto& c : cases) {
    const size_t from = wire.Count();
    const int events = finished;
    unit->setCurrentIndex(unit->findData(c.unit));
    emit unit->activated(unit->currentIndex());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished > events; }, 10000));
    QTest::qWait(20);
    EXPECT_EQ(finished, events + 1);
    // (The line may bring its other instruments to the unit as well.)
    std::vector<std::string> own;
    for (const std::string& t : wire.Texts(from))
      if (t.starts_with("001")) own.push_back(t);
    EXPECT_EQ(own, c.frames);
  }
  EXPECT_EQ(wq->GetUnitCode(), UnitFahrenheit);
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  dlg.reject();
}

TEST_F(WQYDDialogsTest, WQSetupFlashesTheSwitchPictureAfterTheFirstOutputChange) {
  TWQSetupDlg dlg;
  dlg.SetDevice(*wq);
  dlg.show();
  dlg.findChild<QTabWidget*>()->setCurrentIndex(1);
  EXPECT_EQ(dlg.OutputPicture(), "WQMA");
  EXPECT_FALSE(dlg.Flashing());
  auto* mode = dlg.findChild<QComboBox*>("ComboOutputMode");
  mode->setCurrentIndex(mode->findData(TWQDevice::om_mV));
  EXPECT_TRUE(dlg.Flashing());
  EXPECT_EQ(dlg.OutputPicture(), "WQMV_FLASH");
  SaveArtefact(&dlg, "wq_setup_dialog_switches_flash");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.OutputPicture() == "WQMV"; }, 2000));
  SaveArtefact(&dlg, "wq_setup_dialog_switches");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.OutputPicture() == "WQMV_FLASH"; }, 2000)) << "until it closes";
  dlg.reject();
}

TEST_F(WQYDDialogsTest, WQSetupAppliesARealOffset) {
  TWQSetupDlg dlg;
  dlg.SetDevice(*wq);
  dlg.show();
  dlg.findChild<TFEdit*>("EditOffset")->SetValue(-2.5);
  const size_t from = wire.Count();
  dlg.findChild<QPushButton*>("ButtonApply")->click();
  ASSERT_TRUE(WaitForWrites(from, 1));
  EXPECT_EQ(Writes(from), std::vector<std::string>{"001DO=-02.5"});
  dlg.reject();
}

// ---------------------------------------------------------------- YD setup

TEST_F(WQYDDialogsTest, YDSetupOkSendsOnlyTheChosenHoldTime) {
  yd->SetAverageTime(1.0f);
  TYDSetupDlg dlg;
  dlg.SetDevice(*yd);
  dlg.show();
  auto* post = dlg.findChild<QComboBox*>("ComboPostProc");
  EXPECT_EQ(post->currentIndex(), ydAverage);
  SaveArtefact(&dlg, "yd_setup_dialog_signal");
  post->setCurrentIndex(ydPeakHold);
  auto* time = dlg.findChild<TFEdit*>("EditTime");
  time->SetValue(2.0);
  size_t from = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWrites(from, 1));
  QTest::qWait(50);
  EXPECT_EQ(Writes(from), std::vector<std::string>{"P=002.0"});

  post->setCurrentIndex(ydWithout);
  from = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWrites(from, 1));
  EXPECT_EQ(Writes(from), std::vector<std::string>{"P=000.0"}) << "every time that was set goes to 0";
  dlg.reject();
}

TEST_F(WQYDDialogsTest, YDSetupRoundsTheTimeAndShowsTheOutputGroupForKRV) {
  for (const char* model : {"YDKR", "YDKRV"}) {
    TAsciiRecord r = yd->RecordCopy();
    r.SetText(TYDRecord::Identifier, model);
    yd->SetSection(TAsciiSection::Identity, r.CopySection(TAsciiSection::Identity));
    TYDSetupDlg dlg;
    dlg.SetDevice(*yd);
    dlg.show();
    dlg.findChild<QTabWidget*>()->setCurrentIndex(1);
    QTest::qWait(10);
    EXPECT_EQ(dlg.findChild<QGroupBox*>("GroupTargetOutput")->isVisible(), std::string(model) == "YDKRV") << model;
    if (std::string(model) == "YDKRV") SaveArtefact(&dlg, "yd_setup_dialog_output");
    dlg.findChild<QComboBox*>("ComboPostProc")->setCurrentIndex(ydAverage);
    auto* time = dlg.findChild<TFEdit*>("EditTime");
    time->SetValue(1.01);
    time->OnValue();
    EXPECT_DOUBLE_EQ(time->Value(), 1.0);
    dlg.reject();
  }
}

TEST_F(WQYDDialogsTest, YDSetupPicksTheUnitAtOnceAndConvertsTheDeadBandAsADifference) {
  yd->SetDeadBand(5.0f);
  TYDSetupDlg dlg;
  dlg.SetDevice(*yd);
  dlg.show();
  auto* unit = dlg.findChild<QComboBox*>("ComboUnit");
  const size_t from = wire.Count();
  unit->setCurrentIndex(unit->findData(UnitFahrenheit));
  emit unit->activated(unit->currentIndex());
  // (The line brings its other instruments to the unit as well.)
  auto own = [&] {
    std::vector<std::string> t;
    for (const std::string& f : wire.Texts(from))
      if (!f.starts_with("001")) t.push_back(f);
    return t;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return own().size() >= 3; }, 10000));
  EXPECT_EQ(own(), (std::vector<std::string>{"U=F", "?XH", "?XB"}));
  EXPECT_EQ(dlg.Unit(), UnitFahrenheit);
  EXPECT_DOUBLE_EQ(dlg.findChild<TFEdit*>("EditDeadBand")->Value(), 9.0);
  dlg.reject();
}

TEST_F(WQYDDialogsTest, YDSetupAdjustmentKeepsItsDecimals) {
  TYDSetupDlg dlg;
  dlg.SetDevice(*yd);
  dlg.show();
  dlg.findChild<QTabWidget*>()->setCurrentIndex(2);
  dlg.findChild<TFEdit*>("EditGain")->SetValue(1.0346);
  dlg.findChild<TFEdit*>("EditOffset")->SetValue(-2.5);
  dlg.findChild<TFEdit*>("EditOffset")->OnValue();
  SaveArtefact(&dlg, "yd_setup_dialog_advanced");
  const size_t from = wire.Count();
  auto* apply = dlg.findChild<QPushButton*>("ButtonApply");
  ASSERT_TRUE(apply->isEnabled());
  apply->click();
  ASSERT_TRUE(WaitForWrites(from, 2));
  EXPECT_EQ(Writes(from), (std::vector<std::string>{"DG=1.0346", "DO=-02.5"}));
  dlg.reject();
}

TEST_F(WQYDDialogsTest, YDSetupFromAFileWithAThermocoupleOutputSendsNoOutputKind) {
  TGuiTempFolder dir;
  const std::string file = (dir.path / "tck.dsyd").string();
  {
    TAsciiRecord r = yd->RecordCopy();
    r.SetNumber(TYDRecord::OutputMode, TYDdevice::om_TCK);
    r.SetNumber(TYDRecord::Emissivity, 0.9);
    ASSERT_TRUE(yd->SaveSetupBlock(file, r.CopySection(TAsciiSection::Setup)));
  }
  TYDSetupDlg dlg;
  dlg.SetDevice(*yd);
  dlg.show();
  ASSERT_TRUE(dlg.LoadFromFile(file));
  EXPECT_EQ(dlg.findChild<QLabel*>("LabelOutputKind")->text(), "TCK");
  const size_t from = wire.Count();
  dlg.ApplyToDevice();
  ASSERT_TRUE(WaitForWrites(from, 1));
  EXPECT_EQ(Writes(from), std::vector<std::string>{"E=0.900"});
  dlg.reject();
}

TEST_F(WQYDDialogsTest, TheMaintenanceDialogsAreRegistered) {
  RegisterFamilyDialogs();
  EXPECT_TRUE(TDeviceDialogs::Find("WQ", TDeviceDialogKind::Setup));
  EXPECT_TRUE(TDeviceDialogs::Find("YD", TDeviceDialogKind::Setup));
  EXPECT_TRUE(TDeviceDialogs::Find("WQ", TDeviceDialogKind::Maintenance));
  EXPECT_TRUE(TDeviceDialogs::Find("YD", TDeviceDialogKind::Maintenance));
}
