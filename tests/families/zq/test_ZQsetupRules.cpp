// The rules of the ZQ dialogs, without widgets: the post-processing list,
// the shared trigger input, the alarm list, the unit change, the focus
// slider and the baud list.

#include <gtest/gtest.h>

#include "families/zq/ZQcommands.h"
#include "families/zq/ZQsetupRules.h"

namespace {

using R = TZQRecord;
using D = TZQdevice;

}  // namespace

TEST(ZQPostProcessing, TheListShowsWhatTheSetupHolds) {
  struct Case {
    const char* what;
    TZQHoldFields fields;
    int index;
    double time;
    bool useTrigger;
    double hysteresis;
  };
  const Case cases[] = {
      {"nothing", {}, zpOff, 0, false, 0},
      {"average", {.AverageTime = 0.5}, zpAverage, 0.5, false, 0},
      {"peak ended by the trigger", {.PeakHoldTime = 300}, zpPeakHold, 300, true, 0},
      {"an average that shows as 0.0", {.AverageTime = 0.04, .ValleyHoldTime = 2}, zpValleyHold, 2, false, 0},
      {"advanced peak", {.PeakHoldTime = 5, .HoldHysteresis = -2, .HoldThreshold = 500}, zpAdvPeakHold, 5, false, 2},
      {"advanced valley", {.ValleyHoldTime = 7, .HoldThreshold = 500}, zpAdvValleyHold, 7, false, 0},
      {"a threshold without hold time", {.HoldThreshold = 500}, zpOff, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TZQPostProcessingView v = ZQPostProcessingOf(c.fields);
    EXPECT_EQ(v.Index, c.index);
    EXPECT_DOUBLE_EQ(v.Time, c.time);
    EXPECT_EQ(v.UseTrigger, c.useTrigger);
    EXPECT_DOUBLE_EQ(v.Hysteresis, c.hysteresis);
  }
}

TEST(ZQPostProcessing, StoringBackClearsWhatTheItemDoesNotUse) {
  TZQPostProcessingView peak = ZQPostProcessingOf({.PeakHoldTime = 300, .DecayRate = 5});
  EXPECT_FALSE(ZQPostProcessingFields(peak).TimeEnabled) << "the trigger ends the hold";
  TZQHoldFields f = ZQHoldFieldsOf(peak);
  EXPECT_DOUBLE_EQ(f.PeakHoldTime, 300.0);
  EXPECT_DOUBLE_EQ(f.DecayRate, 5.0);

  TZQPostProcessingView average{.Index = zpAverage, .Time = 0.04, .AdvAvg = true, .AdvAvgTime = 1};
  f = ZQHoldFieldsOf(average);
  EXPECT_DOUBLE_EQ(f.AverageTime, 0.05) << "a multiple of 0.025 s";
  EXPECT_DOUBLE_EQ(f.AdvHoldAvgTime, 0.0) << "only for hold items";

  TZQPostProcessingView hold{.Index = zpAdvValleyHold, .Time = 2.01, .Hysteresis = 3, .Threshold = 800,
                             .AdvAvg = true, .AdvAvgTime = 0.04};
  f = ZQHoldFieldsOf(hold);
  EXPECT_DOUBLE_EQ(f.ValleyHoldTime, 2.01) << "hold times are not rounded";
  EXPECT_DOUBLE_EQ(f.AdvHoldAvgTime, 0.05);
  EXPECT_DOUBLE_EQ(f.HoldHysteresis, 3);
  EXPECT_DOUBLE_EQ(f.HoldThreshold, 800);
  EXPECT_DOUBLE_EQ(f.AverageTime, 0);
}

TEST(ZQTriggerInput, AChoiceThatNeedsATakenInputIsRefusedWithItsWarning) {
  const TZQTriggerUse free{};
  const TZQTriggerUse extEmiss{.EmissMode = D::em_Ext};
  const TZQTriggerUse analogAmb{.AmbControl = D::ac_AnalogInp};
  const TZQTriggerUse triggeredPeak{.PostProcessing = zpPeakHold, .UseTrigger = true};

  TZQTriggerChoice c = ZQChoosePostProcessing({.UseTrigger = true, .EmissMode = D::em_Ext}, zpPeakHold);
  EXPECT_EQ(c.WarningKey, "PostProcessTriggerNotAvailable");
  EXPECT_EQ(c.State.PostProcessing, zpOff) << "the list goes back";
  EXPECT_FALSE(c.State.UseTrigger);
  EXPECT_FALSE(ZQChoosePostProcessing(free, zpPeakHold).WarningKey);

  c = ZQChooseEmissMode(analogAmb, D::em_Ext);
  EXPECT_EQ(c.WarningKey, "ExtEmissModeNotAvailable");
  EXPECT_EQ(c.State.EmissMode, D::em_Int);
  EXPECT_EQ(ZQChooseEmissMode(triggeredPeak, D::em_Ext).WarningKey, "ExtEmissModeNotAvailable");
  EXPECT_EQ(ZQChooseEmissMode(free, D::em_Ext).State.EmissMode, D::em_Ext);

  c = ZQChooseAmbControl(extEmiss, D::ac_AnalogInp);
  EXPECT_EQ(c.WarningKey, "ExtAmbientCtrlNotAvailable");
  EXPECT_EQ(c.State.AmbControl, D::ac_int);
  EXPECT_EQ(ZQChooseAmbControl(triggeredPeak, D::ac_AnalogInp).WarningKey, "ExtAmbientCtrlNotAvailable");
  EXPECT_FALSE(ZQChooseAmbControl(extEmiss, D::ac_ext).WarningKey);

  for (const char* key : {"PostProcessTriggerNotAvailable", "ExtEmissModeNotAvailable", "ExtAmbientCtrlNotAvailable"})
    EXPECT_NE(ZQTriggerWarningText(key).find("\\n"), std::string::npos) << key;
}

TEST(ZQAlarm, TheListAndItsFields) {
  TAsciiRecord r(R::Sizes);
  r.SetNumber(R::LowerLimit, 450);
  r.SetNumber(R::LowerSetpoint, 600);
  r.SetNumber(R::UpperSetpoint, 900);
  r.SetNumber(R::RelayControl, D::rm_on);
  EXPECT_FALSE(ZQAlarmOf(r).Item) << "rm_on is not in the list";
  TZQAlarmView v = ZQAlarmOf(r);
  ZQStoreAlarm(v, r);
  EXPECT_EQ(r.Number(R::RelayControl), D::rm_on) << "and stays unless an item is chosen";

  v.Item = ZQAlarmItemOf(D::rm_TIntNo);
  ASSERT_EQ(v.Item, 3);
  EXPECT_FALSE(ZQAlarmFields(v, 1.19).Setpoints);
  EXPECT_TRUE(ZQAlarmFields(v, 1.19).TintUpper);
  EXPECT_FALSE(ZQAlarmFields(v, 1.18).TintUpper);
  EXPECT_TRUE(v.TwoSetpoints);
  v.TintUpper = 60;
  r.SetNumber(R::RevisionCode, 1.19);
  ZQStoreAlarm(v, r);
  EXPECT_EQ(r.Number(R::RelayControl), D::rm_TIntNo);
  EXPECT_EQ(r.Number(R::LowerSetpoint), 450.0) << "the lower limit: one setpoint";
  EXPECT_EQ(r.Number(R::TintUpperAlarm), 60.0);

  v.Item = ZQAlarmItemOf(D::rm_TargetNc);
  v.Lower = 500;
  ZQStoreAlarm(v, r);
  EXPECT_TRUE(ZQAlarmFields(v, 1.0).Lower);
  EXPECT_EQ(r.Number(R::LowerSetpoint), 500.0);
}

TEST(ZQUnitChange, TemperaturesAndDifferencesConvertEachTheirWay) {
  TAsciiRecord r(R::Sizes);
  r.SetNumber(R::TempUnit, 32);
  r.SetNumber(R::AmbientControlLo, 100);
  r.SetNumber(R::UpperLimit, 1000);
  r.SetNumber(R::DeadBand, 10);
  r.SetNumber(R::DecayRate, 5);
  r.SetNumber(R::HoldHysteresis, 2);
  ZQConvertUnit(r, 33);
  EXPECT_EQ(r.Number(R::TempUnit), 33);
  EXPECT_NEAR(r.Number(R::AmbientControlLo), 212, 1e-3);
  EXPECT_NEAR(r.Number(R::UpperLimit), 1832, 1e-3);
  EXPECT_NEAR(r.Number(R::DeadBand), 18, 1e-4);
  EXPECT_NEAR(r.Number(R::DecayRate), 9, 1e-4);
  EXPECT_NEAR(r.Number(R::HoldHysteresis), 3.6, 1e-4);
  ZQConvertUnit(r, 32);
  EXPECT_NEAR(r.Number(R::AmbientControlLo), 100, 1e-3);
  EXPECT_NEAR(r.Number(R::DeadBand), 10, 1e-4);
}

TEST(ZQFocusSlider, AReleaseWaitsUntilTheInstrumentReportsAPosition) {
  TZQFocusSlider s(0.2, 1.57, 0.2, "m");
  EXPECT_TRUE(s.Visible());
  EXPECT_EQ(s.Min(), 20);
  EXPECT_EQ(s.Max(), 157);
  EXPECT_EQ(s.TickInterval(), 34);
  EXPECT_EQ(s.Text(s.Min()), "0.20 m");
  EXPECT_DOUBLE_EQ(s.Release(57), 0.57);
  EXPECT_FALSE(s.Enabled());
  EXPECT_FALSE(s.FocusRead(-1)) << "the motor still runs: ask again";
  EXPECT_FALSE(s.Enabled());
  EXPECT_TRUE(s.FocusRead(0.57));
  EXPECT_TRUE(s.Enabled());
  EXPECT_EQ(s.Position(), 57);
  EXPECT_FALSE(TZQFocusSlider(1.0, 1.0004, 1.0, "m").Visible());
}

TEST(ZQCommunication, TheBaudListAndTheOutputCurrent) {
  EXPECT_EQ(ZQBaudItemOf(38400), 2);
  EXPECT_EQ(ZQBaudItemOf(230400), std::nullopt);
  EXPECT_EQ(ZQOutputCurrentMinimum(D::om_4to20), 4.0);
  EXPECT_EQ(ZQOutputCurrentMinimum(D::om_0to20), 0.0);
  EXPECT_EQ(ZQApproximationAbortedText(0.1, 1.15), "Aborted ! (Limits: 0.10 to 1.15)");
}
