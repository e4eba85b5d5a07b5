// The setup dialog's rules without widgets: the modes absent settings leave
// out, the mode and alarm item a setup shows and what is stored back, the
// live percent and current, and the unit change.

#include <gtest/gtest.h>

#include <algorithm>

#include "families/yvyw/YVYWcommands.h"
#include "families/yvyw/YVYWsetupRules.h"
#include "recording/FormatProfile.h"

namespace {

using R = TYVYWRecord;

// A setup where the instrument has every setting, all off.
TAsciiRecord Record(std::initializer_list<std::pair<TAsciiField, double>> values = {}) {
  TAsciiRecord r(R::Sizes);
  for (const auto& [f, v] : values) r.SetNumber(f, v);
  return r;
}

bool Offers(const TAsciiRecord& r, int code) {
  const auto codes = YVYWModeCodes(r);
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

class YVYWSetupRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TFormatProfile point = TFormatProfile::Current();
    point.DecimalSeparator = ".";
    TFormatProfile::SetCurrent(point);
  }
};

}  // namespace

TEST_F(YVYWSetupRulesTest, AbsentSettingsLeaveTheirModesOut) {
  EXPECT_EQ(YVYWModeCodes(Record()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  const auto noValley = Record({{R::ValleyHoldTime, -1}});
  for (int c = 8; c <= 13; ++c) EXPECT_FALSE(Offers(noValley, c)) << c;
  EXPECT_TRUE(Offers(noValley, 7));
  const auto noHysteresis = Record({{R::HoldHysteresis, -1}});
  EXPECT_EQ(YVYWModeCodes(noHysteresis), (std::vector<int>{0, 1, 2, 3, 4, 8, 9, 10}));
  EXPECT_EQ(YVYWModeCodes(Record({{R::DecayRate, -1}, {R::AverageTime, -1}})),
            (std::vector<int>{0, 2, 3, 5, 6, 8, 9, 11, 12}));
}

TEST_F(YVYWSetupRulesTest, TheShownModeAndWhatIsStoredBack) {
  struct Case {
    TAsciiRecord setup;
    int code;
  };
  const Case cases[] = {
      {Record(), 0},
      {Record({{R::AverageTime, 0.5}, {R::PeakHoldTime, 5}}), 1},
      {Record({{R::PeakHoldTime, 300}, {R::HoldTreshold, 50}}), 6},
      {Record({{R::PeakHoldTime, 300}}), 3},
      {Record({{R::PeakHoldTime, 5}, {R::DecayRate, 2}}), 4},
      {Record({{R::PeakHoldTime, 5}, {R::HoldTreshold, 50}, {R::DecayRate, 2}}), 7},
      {Record({{R::ValleyHoldTime, 300}, {R::HoldTreshold, 50}}), 12},
      {Record({{R::ValleyHoldTime, 2}}), 8},
  };
  for (const auto& c : cases) EXPECT_EQ(YVYWShownModeCode(c.setup), c.code);

  auto s = Record({{R::AverageTime, 0.5}});
  YVYWStoreMode(s, 6, {0.5, 12, 50, 3});
  EXPECT_EQ(s.Number(R::PeakHoldTime), 300);
  EXPECT_EQ(s.Number(R::HoldTreshold), 50);
  EXPECT_EQ(s.Number(R::AverageTime), 0) << "the other modes are switched off";
  EXPECT_EQ(s.Number(R::DecayRate), 0);
  EXPECT_EQ(YVYWShownModeCode(s), 6);

  // Absent settings stay absent whatever is stored.
  auto absent = Record({{R::ValleyHoldTime, -1}, {R::DecayRate, -1}, {R::PeakHoldTime, 5}});
  YVYWStoreMode(absent, 4, {0, 7, 0, 2});
  EXPECT_EQ(absent.Number(R::ValleyHoldTime), -1);
  EXPECT_EQ(absent.Number(R::DecayRate), -1);
  EXPECT_EQ(absent.Number(R::PeakHoldTime), 7);

  const auto f = YVYWModeFieldsOf(7);
  EXPECT_TRUE(f.HoldTime && f.Threshold && f.Decay && !f.AverageTime);
  EXPECT_FALSE(YVYWModeFieldsOf(3).HoldTime) << "the trigger ends the hold";
  EXPECT_TRUE(YVYWModeFieldsOf(1).AverageTime);
}

TEST_F(YVYWSetupRulesTest, AlarmItems) {
  struct Case {
    double relay, upper, lower;
    int item;
  };
  const Case cases[] = {{3, 0, 0, 1}, {2, 1500, 1200, 4}, {2, 1500, 0, 2}, {1, 1500, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(YVYWShownRelayItem(Record({{R::RelayControl, c.relay}, {R::UpperSetpoint, c.upper},
                                        {R::LowerSetpoint, c.lower}})),
              c.item)
        << c.relay << " " << c.upper << " " << c.lower;
  EXPECT_EQ(YVYWRelayItemCount(Record({{R::LowerSetpoint, -1}})), 4);
  EXPECT_EQ(YVYWRelayItemCount(Record()), 6);

  auto s = Record({{R::RelayControl, 2}});
  YVYWStoreRelay(s, 5, {1500, 1200, 5});
  EXPECT_EQ(s.Number(R::RelayControl), 3);
  EXPECT_EQ(s.Number(R::UpperSetpoint), 1500);
  EXPECT_EQ(s.Number(R::LowerSetpoint), 1200);
  EXPECT_EQ(s.Number(R::DeadBand), 5);
  YVYWStoreRelay(s, 0, {1500, 1200, 5});
  EXPECT_EQ(s.Number(R::UpperSetpoint), 0) << "failsafe";
  auto noLower = Record({{R::LowerSetpoint, -1}});
  YVYWStoreRelay(noLower, 4, {1500, 1200, 5});
  EXPECT_EQ(noLower.Number(R::LowerSetpoint), -1) << "no «XP=» to an instrument that lacks it";
}

TEST_F(YVYWSetupRulesTest, LivePercentAndCurrent) {
  EXPECT_EQ(YVYWCurrentText(250, 0, 1000, true), "8.00");
  EXPECT_EQ(YVYWCurrentText(250, 0, 1000, false), "5.00");
  EXPECT_EQ(YVYWPercentText(250, 0, 1000), "25.00");
  EXPECT_EQ(YVYWCurrentText(1200, 0, 1000, true), "Max");
  EXPECT_EQ(YVYWCurrentText(-5, 0, 1000, true), "Min");
  EXPECT_EQ(YVYWPercentText(250, 1000, 1000), "\xE2\x80\x93");
  EXPECT_EQ(YVYWCurrentText(250, 1000, 1000.0005, true), "\xE2\x80\x93");
}

TEST_F(YVYWSetupRulesTest, AUnitChangeConvertsWhatHoldsTemperatures) {
  auto c = Record({{R::UpperRange, 1000}, {R::LowerRange, 0}, {R::DeadBand, 5}, {R::UpperSetpoint, 0},
                  {R::LowerSetpoint, -1}, {R::HoldTreshold, 100}, {R::UpperLimit, 2000}, {R::TempTarget, 1000},
                  {R::TempUnit, 32}});
  YVYWConvertUnit(c, 32, 33);
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::UpperRange)), 1832.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::LowerRange)), 32.0f) << "a range of 0 °C is converted";
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::DeadBand)), 9.0f);
  EXPECT_EQ(c.Number(R::UpperSetpoint), 0) << "0 means off";
  EXPECT_EQ(c.Number(R::LowerSetpoint), -1) << "absent";
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::HoldTreshold)), 212.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::UpperLimit)), 3632.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.Number(R::TempTarget)), 1832.0f);
  EXPECT_EQ(c.Number(R::TempUnit), 33);
  YVYWConvertUnit(c, 33, 32);
  EXPECT_NEAR(c.Number(R::UpperRange), 1000, 0.01);
  EXPECT_NEAR(c.Number(R::LowerRange), 0, 0.01);
}
