// The dialog rules every family shares, and the QJ tables behind them.

#include <gtest/gtest.h>

#include "FamilyTestSupport.h"

#include "families/DeviceDialogRules.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"

namespace {

struct TAddressCase {
  const char* Name;
  int MaxScanIdx;
  int64_t Own;
  std::vector<int64_t> Others;
  std::vector<int> Expected;
};

TEST(DeviceDialogRules, PollingAddressesLeaveOutTheOtherDevices) {
  const TAddressCase cases[] = {
      {"device 3 beside device 1", 5, 3, {1}, {2, 3, 4, 5}},
      {"a lone device starts at 0", 5, 0, {}, {0, 1, 2, 3, 4, 5}},
      {"two devices start at 1", 3, 1, {2}, {1, 3}},
      {"an own address beyond the scan keeps its place", 2, 7, {1}, {2, 7}},
  };
  for (const TAddressCase& c : cases)
    EXPECT_EQ(PollingAddresses(c.MaxScanIdx, c.Own, c.Others), c.Expected) << c.Name;
}

struct THoldCase {
  const char* Name;
  THoldFields Fields;  // as stored: AverageTime, PeakHoldTime, ValleyHoldTime, HoldHysteresis, AdvHoldAvgTime, HoldThreshold
  int Index;
  double Time, Hysteresis;
};

TEST(DeviceDialogRules, PostProcessingShowsAndStoresTheHoldFields) {
  const THoldCase cases[] = {
      {"off", {0, 0, 0, 0, 0, 100}, ppOff, 0, 0},
      {"average", {2.5, 0, 0, 0, 0, 100}, ppAverage, 2.5, 0},
      {"peak hold", {0, 3, 0, 0, 0, 100}, ppPeakHold, 3, 0},
      {"valley hold", {0, 0, 4, 0, 0, 100}, ppValleyHold, 4, 0},
      {"advanced peak", {0, 0, 0, 1.5, 0, 100}, ppAdvPeakHold, 0, 1.5},
      {"advanced peak + time", {0, 0, 0, 1.5, 2, 100}, ppAdvPeakHoldAvg, 0, 1.5},
      {"advanced valley", {0, 0, 0, -1.5, 0, 100}, ppAdvValleyHold, 0, 1.5},
      {"advanced valley + time", {0, 0, 0, -1.5, 2, 100}, ppAdvValleyHoldAvg, 0, 1.5},
  };
  for (const THoldCase& c : cases) {
    const TPostProcessingView v = PostProcessingOf(c.Fields);
    EXPECT_EQ(v.Index, c.Index) << c.Name;
    EXPECT_DOUBLE_EQ(v.Time, c.Time) << c.Name;
    EXPECT_DOUBLE_EQ(v.Hysteresis, c.Hysteresis) << c.Name;
    const THoldFields back = HoldFieldsOf(v);
    EXPECT_DOUBLE_EQ(back.AverageTime, c.Fields.AverageTime) << c.Name;
    EXPECT_DOUBLE_EQ(back.PeakHoldTime, c.Fields.PeakHoldTime) << c.Name;
    EXPECT_DOUBLE_EQ(back.ValleyHoldTime, c.Fields.ValleyHoldTime) << c.Name;
    EXPECT_DOUBLE_EQ(back.HoldHysteresis, c.Fields.HoldHysteresis) << c.Name;
    EXPECT_DOUBLE_EQ(back.AdvHoldAvgTime, c.Fields.AdvHoldAvgTime) << c.Name;
    EXPECT_DOUBLE_EQ(back.HoldThreshold, 100) << c.Name << ": the threshold is always stored";
  }
  EXPECT_EQ(DialogItems(nullptr, QJSetupDlgTexts, "ComboPostProc")[ppAdvValleyHoldAvg],
            "Adv. Valley Hold + Avg Time");
  EXPECT_EQ(DialogItems(nullptr, QJSetupDlgTexts, "ComboPostProc").size(), size_t{PostProcessingCount});
}

TEST(DeviceDialogRules, AChoiceClearsTheFieldsItDoesNotShow) {
  TPostProcessingView v{ppPeakHold, 3, 1.5, 2, 100};
  const THoldFields f = HoldFieldsOf(v);
  EXPECT_EQ(f.PeakHoldTime, 3);
  EXPECT_EQ(f.HoldHysteresis, 0);
  EXPECT_EQ(f.AdvHoldAvgTime, 0);
  EXPECT_TRUE(PostProcessingFields(ppPeakHold).Time);
  EXPECT_FALSE(PostProcessingFields(ppPeakHold).Hysteresis);
  EXPECT_TRUE(PostProcessingFields(ppAdvValleyHoldAvg).AdvTime);
  EXPECT_FALSE(PostProcessingFields(ppAdvValleyHold).AdvTime);
}

struct TNumberCase {
  const char* Name;
  double Got, Expected;
};

TEST(DeviceDialogRules, UnitsRoundingAndPercent) {
  const TNumberCase cases[] = {
      {"100 °C in °F", TemperatureInUnit(100, UnitCelsius, UnitFahrenheit), 212},
      {"212 °F in °C", TemperatureInUnit(212, UnitFahrenheit, UnitCelsius), 100},
      {"same unit", TemperatureInUnit(-40, UnitFahrenheit, UnitFahrenheit), -40},
      {"hysteresis 10 K in °F", DifferenceInUnit(10, UnitCelsius, UnitFahrenheit), 18},
      {"minimal span 20 K in °F", DifferenceInUnit(20, UnitCelsius, UnitFahrenheit), 36},
      {"36 °F span in °C", DifferenceInUnit(36, UnitFahrenheit, UnitCelsius), 20},
      {"1.01 s to 0.025 s", RoundedToStep(1.01, AverageTimeStep), 1.0},
      {"1.02 s to 0.025 s", RoundedToStep(1.02, AverageTimeStep), 1.025},
      {"half of the range", PercentOfRange(250, 0, 500), 50},
      {"below the range", PercentOfRange(-50, 0, 500), -10},
      {"a span below 0.001", PercentOfRange(250, 100, 100.0005), 0},
  };
  for (const TNumberCase& c : cases) EXPECT_NEAR(c.Got, c.Expected, 1e-9) << c.Name;
}

TEST(DeviceDialogRules, RangesKeepTheMinimalSpanInsideTheModelLimits) {
  const TRangeLimits r = RangeLimits(-40, 600, 20, 0, 500);
  EXPECT_EQ(r.Lower.Min, -40);
  EXPECT_EQ(r.Lower.Max, 480);
  EXPECT_EQ(r.Upper.Min, 20);
  EXPECT_EQ(r.Upper.Max, 600);
  // Ranges closer than the span never give a field an empty interval.
  const TRangeLimits tight = RangeLimits(-40, 600, 20, 590, 595);
  EXPECT_LE(tight.Lower.Min, tight.Lower.Max);
  EXPECT_LE(tight.Upper.Min, tight.Upper.Max);

  TFormatProfile point = TFormatProfile::Current();
  point.DecimalSeparator = ".";
  TFormatProfile::SetCurrent(point);
  EXPECT_EQ(LimitsHint(r.Lower), "-40.0 ... 480.0");
}

struct TTextCase {
  const char* Text;
  bool Signed, Allowed;
};

TEST(DeviceDialogRules, TableCellsTakeDigitsAndOneSeparator) {
  const TTextCase cases[] = {
      {"0.95", false, true}, {"0,95", false, true}, {"", false, true},     {"1.", false, true},
      {"1.2.3", false, false}, {"-0.5", false, false}, {"-40.0", true, true}, {"-", true, true},
      {"4-0", true, false},  {"1e3", true, false},  {" 1", false, false},
  };
  for (const TTextCase& c : cases)
    EXPECT_EQ(TableEntryTextAllowed(c.Text, c.Signed), c.Allowed) << '"' << c.Text << '"' << (c.Signed ? " signed" : "");
}

TEST(DeviceDialogRules, FileNamesGetTheFamilyExtension) {
  EXPECT_EQ(WithExtension("/tmp/a.txt", ".dsqj"), "/tmp/a.dsqj");
  EXPECT_EQ(WithExtension("/tmp/a", ".dsqj"), "/tmp/a.dsqj");
  EXPECT_EQ(WithExtension("/tmp/x.y/a", ".dsqj"), "/tmp/x.y/a.dsqj");
}

TEST(DeviceDialogRules, NamesComeFromTheRegistry) {
  TQJdevice::Register();
  EXPECT_EQ(FamilyDisplayName("QJ"), "QJPX5");
  EXPECT_EQ(FamilyDisplayName("??"), "??");
  EXPECT_EQ(DeviceTypeDisplayText("QJ", "QJPX5LT15"), "QJPX5 LT15");
  EXPECT_EQ(DeviceTypeDisplayText("QJ", "QJPX5"), "QJPX5");
}

TEST(DeviceDialogRules, ALanguageFileFromTheTablesHoldsEveryDialog) {
  TTempFolder dir;
  {
    TIniFile written(dir.Path() + "English.lng");
    WriteQJDialogTexts(written);
  }
  TIniFile lng(dir.Path() + "English.lng");
  for (const char* section : {"QJSetupDlg", "QJMaintenanceDlg", "QJEmissTransmDlg"})
    EXPECT_TRUE(lng.SectionExists(section)) << section;
  EXPECT_EQ(lng.ReadString("QJSetupDlg", "QJSetupDlg", ""), "Sensor Setup");
  EXPECT_EQ(lng.ReadString("QJSetupDlg", "SaveDlgTitle", ""), "Save Device Setup");
  EXPECT_EQ(lng.ReadString("QJSetupDlg", "OpenDlgTitle", ""), "Load Device Setup");
  EXPECT_EQ(lng.ReadString("QJMaintenanceDlg", "QJMaintenanceDlg", ""), "Maintenance");
  EXPECT_EQ(lng.ReadString("QJEmissTransmDlg", "Caption2", ""), "Auto Transmissivity Approximation");
  EXPECT_EQ(lng.ReadString("QJEmissTransmDlg", "Transmissivity", ""), "Transmissivity:");
  EXPECT_TRUE(lng.ValueExists("QJEmissTransmDlg", "read temperature table"));
  EXPECT_TRUE(lng.ValueExists("QJEmissTransmDlg", "read energy table"));
  const std::pair<const char*, const char*> common[] = {
      {"active", "active"},       {"inactive", "inactive"},
      {"AvgTime", "Average Time"}, {"HoldTime", "Hold Time"},
      {"SecondTempOutput", "second Temp. Output:"}, {"AlarmOutput", "Alarm Output:"},
  };
  for (const auto& [key, text] : common) EXPECT_EQ(lng.ReadString("Common", key, ""), text) << key;
  const std::pair<const char*, const char*> messages[] = {
      {"FileDoesntExist", "File # doesn't exist!"},
      {"NoSetupFile", "# is not a valid sensor setup file!"},
      {"TempInTol", "Temperature in Tolerance!"},
      {"Aborted", "Aborted"},
      {"Limits", "Limits"},
      {"MaxTryPassed", "Maximum Tries are passed!"},
  };
  for (const auto& [key, text] : messages) EXPECT_EQ(lng.ReadString("Messages", key, ""), text) << key;

  // A text of the file replaces the built-in one; "Common" serves every dialog.
  lng.WriteString("QJSetupDlg", "LabelUnit", "Einheit:");
  lng.WriteString("Common", "ButtonHelp", "Hilfe");
  lng.DeleteKey("QJSetupDlg", "ButtonHelp");
  EXPECT_EQ(DialogText(&lng, QJSetupDlgTexts, "LabelUnit"), "Einheit:");
  EXPECT_EQ(DialogText(&lng, QJSetupDlgTexts, "ButtonHelp"), "Hilfe");
  EXPECT_EQ(DialogText(nullptr, QJSetupDlgTexts, "ButtonHelp"), "Help");
}

}  // namespace
