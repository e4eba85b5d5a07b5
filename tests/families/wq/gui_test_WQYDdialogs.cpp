// The WQ and YD maintenance and approximation dialogs on one simulated line
// (a YD at address 0, a WQ at 1), with every frame put on the line recorded.

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "../DialogTestSupport.h"
#include "../ascii/SimulatedLine.h"
#include "app/gui/QtUiDispatcher.h"
#include "families/gui/FamilyDialogs.h"
#include "families/wq/WQEmissTransmDlg.h"
#include "families/wq/WQMaintenanceDlg.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQdialogTexts.h"
#include "families/yd/YDEmissTransmDlg.h"
#include "families/yd/YDMaintenanceDlg.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDdialogTexts.h"
#include "recording/FormatProfile.h"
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
  ExpectEveryControlTextInItsTable({{&wqMaintenance, &WQMaintenanceDlgTexts},
                                    {&wqApprox, &WQEmissTransmDlgTexts},
                                    {&ydApprox, &YDEmissTransmDlgTexts}});
}

TEST_F(WQYDDialogsTest, TheMaintenanceDialogsAreRegistered) {
  RegisterFamilyDialogs();
  EXPECT_TRUE(TDeviceDialogs::Find("WQ", TDeviceDialogKind::Maintenance));
  EXPECT_TRUE(TDeviceDialogs::Find("YD", TDeviceDialogKind::Maintenance));
}
