// What the JV dialogs show and allow, as tables of cases.

#include <gtest/gtest.h>

#include <algorithm>

#include "families/jv/JVdialogTexts.h"
#include "families/jv/JVsetupRules.h"
#include "recording/FormatProfile.h"

namespace {

TEST(JVSetupRules, RevisionsDecideTheChoicesAndTheFieldsOpenToEditing) {
  struct TCase {
    uint8_t softwareRev, devRev;
    int alarmItems, holdItems;
    bool texts, failSafe, holdTrigger;
    std::string holdStatus2, holdStatus4;
  } cases[] = {
      {4, 3, 3, 3, false, false, false, "Hold Valley ", ""},
      {6, 4, 5, 3, false, true, false, "Hold Valley ", ""},
      {7, 5, 5, 7, true, true, true, "Hold (<Trg) ", "      >Trg  "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "software " << int(c.softwareRev) << " device " << int(c.devRev));
    EXPECT_EQ(JVAlarmModeItems(c.devRev), c.alarmItems);
    EXPECT_EQ(JVHoldModeItems(c.devRev), c.holdItems);
    const TJVSetupEnabling e = JVSetupEnablingOf(c.softwareRev, c.devRev, 3, 0, 0);
    EXPECT_EQ(e.Texts, c.texts);
    EXPECT_EQ(e.FailSafe, c.failSafe);
    EXPECT_EQ(e.HoldTrigger, c.holdTrigger);
    EXPECT_EQ(JVHoldStatusText(2, c.softwareRev), c.holdStatus2);
    EXPECT_EQ(JVHoldStatusText(4, c.softwareRev), c.holdStatus4);
  }
}

TEST(JVSetupRules, HoldAmbientAndAlarmChoicesOpenTheirFields) {
  struct TCase {
    int hold, ambient, alarm;
    bool time, trigger, ambientValue, alarmLimits;
  } cases[] = {
      {0, 0, 0, false, false, false, false}, {1, 1, 1, true, false, true, true},
      {2, 0, 3, true, false, false, true},   {3, 0, 0, false, true, false, false},
      {5, 0, 0, true, true, false, false},   {6, 0, 0, true, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "hold " << c.hold);
    const TJVSetupEnabling e = JVSetupEnablingOf(7, 5, c.hold, c.ambient, c.alarm);
    EXPECT_EQ(e.HoldTime, c.time);
    EXPECT_EQ(e.HoldTrigger, c.trigger);
    EXPECT_EQ(e.AmbientValue, c.ambientValue);
    EXPECT_EQ(e.AlarmLimits, c.alarmLimits);
  }
}

TEST(JVSetupRules, PollingAddressesLeaveOutTheOthersAndTagModeOffersOnlyItsOwn) {
  const std::vector<int> list = JVPollingAddresses(false, 3, {0, 3, 7});
  EXPECT_EQ(list.size(), 14u);
  EXPECT_EQ(list.front(), 1);
  EXPECT_NE(std::find(list.begin(), list.end(), 3), list.end()) << "its own address stays";
  EXPECT_EQ(std::find(list.begin(), list.end(), 7), list.end());
  EXPECT_EQ(JVPollingAddresses(true, 5, {}), std::vector<int>{5});
}

TEST(JVSetupRules, AlarmLimitsKeepInsideTheirRangeAndEachOther) {
  const TValueLimits sensor{0, 1000};
  struct TCase {
    int item, unit;
    double upper, lower;
    TValueLimits range;
    double shownUpper, shownLower;
  } cases[] = {
      {1, UnitCelsius, 800, 100, sensor, 800, 100},
      {1, UnitCelsius, 1200, -5, sensor, 1000, 0},
      {3, UnitCelsius, 800, 20, {0, 70}, 70, 20},
      {4, UnitFahrenheit, 500, 10, {32, 158}, 158, 32},
      {3, UnitFahrenheit, 100, 50, {32, 158}, 100, 50},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " upper " << c.upper);
    const TJVAlarmLimits l = JVAlarmLimitsOf(c.item, c.unit, sensor, c.upper, c.lower);
    EXPECT_NEAR(l.Upper.Max, c.range.Max, 1e-9);
    EXPECT_NEAR(l.Lower.Min, c.range.Min, 1e-9);
    EXPECT_NEAR(l.UpperValue, c.shownUpper, 1e-9);
    EXPECT_NEAR(l.LowerValue, c.shownLower, 1e-9);
    EXPECT_EQ(l.Upper.Min, l.LowerValue) << "the upper limit stays above the lower one";
    EXPECT_EQ(l.Lower.Max, l.UpperValue);
  }
  TJVAlarmLimits l = JVAlarmLimitsOf(1, UnitCelsius, sensor, 800, 100);
  l.LowerValue = 300;
  JVCrossBounds(l);
  EXPECT_EQ(l.Upper.Min, 300);
}

TEST(JVSetupRules, FieldsShowTheSetupAndGiveItBack) {
  TJVSetup s;
  s.PVdampingValue = 0.125f;
  s.HoldMode = 14;
  s.AlarmMode = 6;
  s.FailSafeMode = 9;  // a code no table holds
  s.UnitCode = 32;
  s.PVupperRange = 100;
  s.DevTag = "OVEN";
  TJVSetupFields f = JVFieldsOf(s);
  EXPECT_NEAR(f.AverageTime, 0.1, 1e-6);
  EXPECT_EQ(f.HoldItem, 3);
  EXPECT_EQ(f.AlarmItem, 3);
  EXPECT_EQ(f.FailSafeItem, 0) << "a code missing from the table shows item 0";

  f.AverageTime = 1.0;
  EXPECT_FLOAT_EQ(JVSetupOf(f, s).PVdampingValue, 1.025f);

  // A damping below the offset shows as 0 and, left alone, stays.
  TJVSetup small = s;
  small.PVdampingValue = 0.01f;
  EXPECT_EQ(JVFieldsOf(small).AverageTime, 0);
  EXPECT_FLOAT_EQ(JVSetupOf(JVFieldsOf(small), small).PVdampingValue, 0.01f);
  const TJVSetup back = JVSetupOf(JVFieldsOf(s), s);
  TJVSetup expected = s;
  expected.FailSafeMode = 0;  // item 0's code goes back
  EXPECT_EQ(back.Encode(), expected.Encode());

  TJVSetupFields hot = JVFieldsOf(s);
  JVFieldsToUnit(hot, UnitFahrenheit);
  EXPECT_NEAR(hot.UpperRange, 212, 1e-4);
  EXPECT_EQ(JVSetupOf(hot, s).UnitCode, UnitFahrenheit);
}

TEST(JVSetupRules, TextsAndDates) {
  EXPECT_EQ(JVDeviceText("Oven`{~7a"), "OVEN7A");
  EXPECT_EQ(JVDeviceText("\xC3\xA4x"), "X") << "no codes of 96 and up";
  struct TCase {
    const char* text;
    bool ok;
    std::string back;
  } cases[] = {
      {"24/12/26", true, "24/12/26"}, {"01/02/95", true, "01/02/95"}, {"__/__/__", true, ""},
      {"31/02/20", false, ""},        {"1/2/3", false, ""},
  };
  for (const TCase& c : cases) {
    double date = -1;
    EXPECT_EQ(JVParseDate(c.text, date), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(JVDateText(date), c.back) << c.text;
    }
  }
  double d = 0;
  ASSERT_TRUE(JVParseDate("01/02/95", d));
  EXPECT_EQ(DecodeDateTime(d).Year, 1995);
}

TEST(JVSetupRules, LoopCurrentButtonsAndStatus) {
  const TJVLoopCurrentButtons idle = JVLoopCurrentButtonsOf(false, false);
  EXPECT_TRUE(idle.Cancel);
  EXPECT_FALSE(idle.Unlock);
  EXPECT_FALSE(idle.CustomEdit);
  const TJVLoopCurrentButtons fixed = JVLoopCurrentButtonsOf(true, true);
  EXPECT_FALSE(fixed.Cancel) << "the dialog cannot be left with the current fixed";
  EXPECT_TRUE(fixed.Unlock);
  EXPECT_TRUE(fixed.CustomEdit);
  EXPECT_EQ(JVAppliedText(12.0, "Oven", " mA to ", " applied"), "12.00 mA to Oven applied");
}

}  // namespace
