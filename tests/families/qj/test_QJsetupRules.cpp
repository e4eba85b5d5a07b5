// What the QJ setup dialog shows for its choices.

#include <gtest/gtest.h>

#include <string>

#include "families/qj/QJdevice.h"
#include "families/qj/QJsetupRules.h"

namespace {

using Q = TQJdevice;

struct TRuleCase {
  const char* Name;
  TQJSetupChoices Choices;  // emissivity, ambient, post processing, output, relay, head word 1
  int LeftOutEmiss, LeftOutAmb;
  bool Table, Trigger, AlarmLimit, Setpoints;
};

TEST(QJSetupRules, OneChoiceExcludesTheOther) {
  const TRuleCase cases[] = {
      {"internal, relay on the target", {Q::em_Int, Q::ac_int, ppOff, Q::om_4to20, Q::rm_Tno, 0}, -1, -1, false,
       true, true, true},
      {"digital: no analog ambient, no trigger, no alarm limit", {Q::em_Dig, Q::ac_int, ppOff, Q::om_4to20, Q::rm_Tno, 0},
       -1, Q::ac_AnalogInp, true, false, false, true},
      {"analog ambient: no digital emissivity", {Q::em_Ext, Q::ac_AnalogInp, ppOff, Q::om_4to20, Q::rm_Hnc, 0},
       Q::em_Dig, -1, false, true, true, true},
      {"relay off: no setpoints", {Q::em_Dig, Q::ac_int, ppOff, Q::om_4to20, Q::rm_off, 0}, -1, Q::ac_AnalogInp, true,
       false, false, false},
      {"second temperature output: no setpoints", {Q::em_Int, Q::ac_int, ppOff, Q::om_4to20, Q::rm_HdAmb, 0}, -1, -1,
       false, true, false, false},
  };
  for (const TRuleCase& c : cases) {
    const TQJSetupView v = QJSetupViewOf(c.Choices);
    EXPECT_EQ(v.LeftOutEmissMode, c.LeftOutEmiss) << c.Name;
    EXPECT_EQ(v.LeftOutAmbControl, c.LeftOutAmb) << c.Name;
    EXPECT_EQ(v.Table, c.Table) << c.Name;
    EXPECT_EQ(v.TriggerMode, c.Trigger) << c.Name;
    EXPECT_EQ(v.AlarmLimit, c.AlarmLimit) << c.Name;
    EXPECT_EQ(v.Setpoints, c.Setpoints) << c.Name;
  }
  EXPECT_TRUE(QJSetupViewOf({Q::em_Int, Q::ac_int, ppOff, Q::om_4to20, Q::rm_HdAmb, 0}).SecondTempOutputLabel);
}

struct TOutputCase {
  int Mode;
  bool Ranges;
  std::string Lower, Upper;
  int Jumper;
};

TEST(QJSetupRules, TheOutputModeGivesTheRangeLabelsAndTheJumper) {
  const TOutputCase cases[] = {
      {Q::om_0to20, true, "(0 mA)", "(20 mA)", 3}, {Q::om_4to20, true, "(4 mA)", "(20 mA)", 3},
      {Q::om_mV, true, "(0 V)", "(5 V)", 2},       {Q::om_TCJ, false, "", "", 1},
      {Q::om_TCK, false, "", "", 1},
  };
  for (const TOutputCase& c : cases) {
    TQJSetupChoices choices;
    choices.OutputMode = c.Mode;
    const TQJSetupView v = QJSetupViewOf(choices);
    EXPECT_EQ(v.Ranges, c.Ranges) << c.Mode;
    if (c.Ranges) {
      EXPECT_EQ(v.LowerRangeUnit, c.Lower) << c.Mode;
      EXPECT_EQ(v.UpperRangeUnit, c.Upper) << c.Mode;
    }
    EXPECT_EQ(v.Jumper, c.Jumper) << c.Mode;
  }
}

TEST(QJSetupRules, HoldFieldsAndHeadWords) {
  TQJSetupChoices c;
  c.PostProcessing = ppAverage;
  EXPECT_TRUE(QJSetupViewOf(c).AverageTimeLabel);
  EXPECT_TRUE(QJSetupViewOf(c).Hold.Time);
  c.PostProcessing = ppValleyHold;
  EXPECT_FALSE(QJSetupViewOf(c).AverageTimeLabel) << "a hold time";
  c.PostProcessing = ppAdvPeakHoldAvg;
  EXPECT_TRUE(QJSetupViewOf(c).Hold.AdvTime);
  EXPECT_FALSE(QJSetupViewOf(c).Hold.Time);
  c.HeadWord1 = 0x7FFF;
  EXPECT_FALSE(QJSetupViewOf(c).HeadWords34);
  c.HeadWord1 = 0xA528;
  EXPECT_TRUE(QJSetupViewOf(c).HeadWords34) << "bit 15 set";
}

}  // namespace
