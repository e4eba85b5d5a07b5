// The ZQ maintenance and approximation dialogs on one simulated instrument, with every frame it
// puts on the line recorded.

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <QTest>

#include "../ascii/SimulatedLine.h"
#define TTempFolder TGuiTempFolder
#include "../../app/GuiTestSupport.h"
#undef TTempFolder
#include "app/gui/LngTexts.h"
#include "app/gui/QtUiDispatcher.h"
#include "families/gui/FamilyDialogs.h"
#include "families/zq/ZQEmissTransmDlg.h"
#include "families/zq/ZQMaintenanceDlg.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/FEdit.h"
#include "views/controls/MySpinEdit.h"

namespace {

class ZQDialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    installQtUiDispatcher();
    TFormatProfile point = TFormatProfile::Current();
    point.DecimalSeparator = ".";
    TFormatProfile::SetCurrent(point);
    TZQdevice::Register();
    TAsciiSimulation::SetDefaultSeed(7);
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(23);
    line.Caption = "Loop 1";
    line.BaudRateFixed = true;
    line.SetBaudRate(br38400);
    TZQdevice::PutInstruments(line, 1);
    wire.Attach(line);
    line.SetOpen(true);
    line.SetScan(smScanConfig);
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.ScanDone.IsSet(); }, 60000)) << "the scan did not end";
    zq = dynamic_cast<TZQdevice*>(line.Devices(0));
    ASSERT_NE(zq, nullptr);
    ASSERT_TRUE(zq->Initialized());
    zq->SetCaption("Furnace");
  }
  void TearDown() override { line.SetOpen(false); }

  // The frames that set something (no queries), from frame `from` on.
  std::vector<std::string> Writes(size_t from) const {
    std::vector<std::string> w;
    for (const std::string& t : wire.Texts(from))
      if (t.find('?') == std::string::npos) w.push_back(t);
    return w;
  }
  bool WaitForWrites(size_t from, size_t n) {
    return QTest::qWaitFor([&] { return Writes(from).size() >= n && zq->ActiveSetupWriters == 0; }, 30000);
  }

  TNexComSocket line;
  TWireRecorder wire;
  TZQdevice* zq = nullptr;
};

}  // namespace

TEST_F(ZQDialogsTest, MaintenanceForcesThroughTheBackgroundWritersAndPutsBackOnClosing) {
  const size_t before = wire.Count();
  {
    TZQMaintenanceDlg dlg;
    dlg.SetDevice(*zq);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Maintenance ZQ7KRTB2N - Loop 1 : Furnace");
    EXPECT_EQ(dlg.CurrentField()->Model().Min(), 4.0) << "a 4..20 mA output";
    dlg.findChild<QRadioButton*>("RadioCustom")->click();
    dlg.CurrentField()->SetPosition(12.0);
    ASSERT_TRUE(WaitForWrites(before, 2));
    dlg.findChild<QRadioButton*>("RadioRelayOn")->click();
    ASSERT_TRUE(WaitForWrites(before, 3));
    EXPECT_EQ(Writes(before), (std::vector<std::string>{"O=04.00", "O=12.00", "K=1"}));
    SaveArtefact(&dlg, "zq_maintenance_dialog");
    dlg.close();
  }
  ASSERT_TRUE(WaitForWrites(before, 5));
  // Two writers put current and relay back, in either order.
  std::vector<std::string> back = Writes(before);
  ASSERT_EQ(back.size(), 5u);
  std::sort(back.begin() + 3, back.end());
  EXPECT_EQ(back, (std::vector<std::string>{"O=04.00", "O=12.00", "K=1", "K=2", "O=00.00"}));
  EXPECT_EQ(zq->RelayMode(), TZQdevice::rm_no);
}

TEST_F(ZQDialogsTest, TheMaintenanceDialogIsRegisteredForTheFamily) {
  RegisterFamilyDialogs();
  EXPECT_TRUE(TDeviceDialogs::Find("ZQ", TDeviceDialogKind::Maintenance));
}

// ---------------------------------------------------------------- approximation

TEST_F(ZQDialogsTest, ApproximationStepsFromTheInternalTemperatureAndPutsTheOldValuesBack) {
  using R = TZQRecord;
  TZQEmissTransmDlg dlg(TZQEmissTransmDlg::Emissivity);
  dlg.SetDevice(*zq);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Auto Emissivity Approximation");
  EXPECT_EQ(dlg.findChild<QPushButton*>("ButtonApprox")->text(), "Run");
  EXPECT_EQ(dlg.ReferenceField()->Model().Min(), zq->Number(R::LowerLimit));
  EXPECT_EQ(dlg.ReferenceField()->Model().Max(), zq->Number(R::UpperLimit));

  // The internal temperature lies below the field's range: the ratio needs
  // no guard here, the field keeps the reference apart from it.
  const size_t before = wire.Count();
  dlg.ReferenceField()->SetValue(zq->Number(R::TempTarget) - 200);
  dlg.StartApproximation();
  EXPECT_TRUE(dlg.Running());
  auto emissivityWritten = [&] {
    for (const std::string& w : Writes(before))
      if (w.rfind("E=", 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(emissivityWritten, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return zq->Number(R::Emissivity) > 0.951; }, 10000))
      << "a reading above the reference raises the emissivity";
  SaveArtefact(&dlg, "zq_approximation_dialog");
  const size_t closing = wire.Count();
  dlg.reject();
  EXPECT_FALSE(dlg.Running());
  const std::vector<std::string> after = Writes(closing);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.back(), "E=0.950") << "the old value goes back last";
  EXPECT_FLOAT_EQ(zq->Emissivity(), 0.95f);
}

TEST(ZQApproximationTexts, TheEndsAreFixedTextsWithTheFamilyLimits) {
  struct Case {
    std::vector<double> readings;
    std::string text;
  };
  // Reference 1000, internal temperature 30, emissivity 1.1.
  const Case cases[] = {
      {{1000, 1000}, "Temperature in Tolerance!"},
      {{2000}, "Aborted ! (Limits: 0.10 to 1.15)"},
  };
  for (const Case& c : cases) {
    TApproximation a(1000, 30, false, 1.1, ZQEmissTransm.Emissivity);
    for (double r : c.readings) a.Step(r);
    ASSERT_TRUE(a.Done()) << c.text;
    EXPECT_EQ(ZQEmissTransm.Ended(nullptr, a), c.text);
  }
}

TEST_F(ZQDialogsTest, TransmissivityModeTakesItsTextsFromTheSharedSection) {
  TGuiTempFolder dir;
  TIniFile lng((dir.path / "Deutsch.lng").string());
  lng.WriteString("EmissTransmDlg", "Caption2", "Transmissionsgrad");
  lng.WriteString("EmissTransmDlg", "Transmissivity", "Transmission:");
  TZQEmissTransmDlg dlg(TZQEmissTransmDlg::Transmissivity);
  dlg.SetLngFile(&lng);
  dlg.SetDevice(*zq);
  EXPECT_EQ(dlg.windowTitle(), "Transmissionsgrad");
  EXPECT_EQ(dlg.findChild<QLabel*>("LabelValue")->text(), "Transmission:");
}

// Every control that carries a text has it in the dialog's table, so that a
// language file written from the tables translates the whole dialog.
TEST(ZQDialogTexts, EveryControlTextIsInItsTable) {
  TGuiTempFolder dir;
  TZQMaintenanceDlg maintenance;
  TZQEmissTransmDlg approximation(TZQEmissTransmDlg::Emissivity);
  const std::pair<QWidget*, const TDialogTexts*> dialogs[] = {{&maintenance, &ZQMaintenanceDlgTexts},
                                                              {&approximation, &ZQEmissTransmDlgTexts}};
  for (const auto& [dialog, table] : dialogs) {
    TIniFile fromWidgets((dir.path / (std::string(table->Section) + ".lng")).string());
    WriteTexts(dialog, &fromWidgets, table->Section);
    for (const std::string& key : fromWidgets.ReadSection(table->Section))
      EXPECT_EQ(fromWidgets.ReadString(table->Section, key), DialogBuiltInText(*table, key))
          << table->Section << " " << key;
  }
}
