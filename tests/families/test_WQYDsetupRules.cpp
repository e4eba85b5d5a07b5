// What the WQ and YD setup dialogs show and apply, without widgets.

#include <gtest/gtest.h>

#include "families/wq/WQdevice.h"
#include "families/wq/WQsetupRules.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDsetupRules.h"

namespace {
using W = TWQDevice;
using Y = TYDdevice;
}  // namespace

TEST(WQSetupRules, TheLaserRowFollowsTheInstrumentsState) {
  struct Case {
    int laser;
    bool list, label, overheat;
    int appliedFromOn;  // what applying with "On" in the list stores
  };
  const Case cases[] = {
      {W::LaserOff, true, true, false, W::LaserOn},
      {W::LaserOn, true, true, false, W::LaserOn},
      {W::NoLaser, false, false, false, W::NoLaser},
      {W::LaserOverheat, false, true, true, W::LaserOverheat},
  };
  for (const auto& c : cases) {
    const TWQLaserView v = WQLaserViewOf(c.laser);
    EXPECT_EQ(v.List, c.list) << c.laser;
    EXPECT_EQ(v.Label, c.label) << c.laser;
    EXPECT_EQ(v.Overheat, c.overheat) << c.laser;
    EXPECT_EQ(WQAppliedLaser(c.laser, W::LaserOn), c.appliedFromOn) << c.laser;
  }
}

TEST(WQSetupRules, AUnitChangeScalesDifferencesAsDifferences) {
  TAsciiRecord shown(TWQRecord::Sizes);
  shown.SetNumber(TWQRecord::TempUnit, 32);
  shown.SetNumber(TWQRecord::UpperLimit, 600);
  shown.SetNumber(TWQRecord::HoldHysteresis, 10);
  shown.SetNumber(TWQRecord::MinSpan, 20);
  shown.SetNumber(TWQRecord::SetpointTable, 100, 7);
  ConvertShownUnit(shown, WQUnitFields(), 33);
  EXPECT_EQ(shown.Number(TWQRecord::TempUnit), 33);
  EXPECT_DOUBLE_EQ(shown.Number(TWQRecord::UpperLimit), 1112);
  EXPECT_DOUBLE_EQ(shown.Number(TWQRecord::HoldHysteresis), 18);
  EXPECT_DOUBLE_EQ(shown.Number(TWQRecord::MinSpan), 36);
  EXPECT_DOUBLE_EQ(shown.Number(TWQRecord::SetpointTable, 7), 212) << "every table entry";
  ConvertShownUnit(shown, WQUnitFields(), 33);
  EXPECT_DOUBLE_EQ(shown.Number(TWQRecord::UpperLimit), 1112) << "the same unit changes nothing";
}

TEST(YDSetupRules, TheShownPostProcessingIsTheFirstTimeSet) {
  struct Case {
    double average, peak, valley;
    int shown;
  };
  const Case cases[] = {{0, 0, 0, ydWithout},     {0.09, 0.09, 0.09, ydWithout}, {0.1, 2, 3, ydAverage},
                        {0, 2, 3, ydPeakHold},     {0, 0, 3, ydValleyHold},      {0.05, 0.1, 0, ydPeakHold}};
  for (const auto& c : cases)
    EXPECT_EQ(YDPostProcessingOf(c.average, c.peak, c.valley), c.shown) << c.average << " " << c.peak << " " << c.valley;
}

TEST(YDSetupRules, TimesStepByTwentyFiveMillisecondsWithinTheirRange) {
  const std::pair<double, double> cases[] = {{1.01, 1.0}, {1.013, 1.025}, {0.01, 0.1}, {5000, 999.0}, {2.0, 2.0}};
  for (const auto& [in, out] : cases) EXPECT_DOUBLE_EQ(YDRoundedTime(in), out) << in;
}

TEST(YDSetupRules, OutputGroupAlarmLimitAndAdjustment) {
  EXPECT_TRUE(YDShowsOutputGroup("YDKRV3"));
  EXPECT_FALSE(YDShowsOutputGroup("YDKR"));
  EXPECT_STREQ(YDOutputKindText(Y::om_mV), "mV");
  EXPECT_STREQ(YDOutputKindText(Y::om_TCJ), "TCJ");
  EXPECT_STREQ(YDOutputKindText(Y::om_TCK), "TCK");
  EXPECT_FALSE(YDShowsAlarmLimit(Y::rm_off));
  for (const uint8_t code : YDAlarmModeCodes.subspan(1)) EXPECT_TRUE(YDShowsAlarmLimit(code)) << int(code);
  EXPECT_EQ(std::find(YDAlarmModeCodes.begin(), YDAlarmModeCodes.end(), Y::rm_on), YDAlarmModeCodes.end());
  // Whole numbers would make every gain 1.
  EXPECT_DOUBLE_EQ(YDAdjustedGain(1.03456), 1.0346);
  EXPECT_DOUBLE_EQ(YDAdjustedOffset(-2.46), -2.5);
}

TEST(YDSetupRules, TheAppliedSectionHoldsOnlyTheChosenTime) {
  TAsciiRecord shown(TYDRecord::Sizes);
  shown.SetNumber(TYDRecord::AverageTime, 1.0);
  shown.SetNumber(TYDRecord::OutputMode, Y::om_TCK);
  TYDSetupValues v;
  v.PostProcessing = ydPeakHold;
  v.Time = 2.0;
  v.Gain = 1.03456;
  v.DeadBand = 3;
  TAsciiRecord applied(TYDRecord::Sizes);
  applied.SetSection(TAsciiSection::Setup, YDSetupSection(shown, v));
  EXPECT_EQ(applied.Number(TYDRecord::AverageTime), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(applied.Number(TYDRecord::PeakHoldTime)), 2.0f);
  EXPECT_EQ(applied.Number(TYDRecord::ValleyHoldTime), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(applied.Number(TYDRecord::DeviceAdjGain)), 1.0346f);
  EXPECT_EQ(applied.Number(TYDRecord::OutputMode), Y::om_TCK) << "the model's output kind stays as shown";
  EXPECT_FLOAT_EQ(static_cast<float>(applied.Number(TYDRecord::DeadBand)), 3.0f);
}

TEST(YDSetupRules, TheDeadBandIsADifference) {
  TAsciiRecord shown(TYDRecord::Sizes);
  shown.SetNumber(TYDRecord::TempUnit, 32);
  shown.SetNumber(TYDRecord::DeadBand, 5);
  shown.SetNumber(TYDRecord::Setpoint, 100);
  ConvertShownUnit(shown, YDUnitFields(), 33);
  EXPECT_DOUBLE_EQ(shown.Number(TYDRecord::DeadBand), 9);
  EXPECT_DOUBLE_EQ(shown.Number(TYDRecord::Setpoint), 212);
  ConvertShownUnit(shown, YDUnitFields(), 32);
  EXPECT_NEAR(shown.Number(TYDRecord::DeadBand), 5, 1e-5);
}
