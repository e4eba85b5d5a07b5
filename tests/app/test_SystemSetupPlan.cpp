#include "app/SystemSetupPlan.h"

#include <gtest/gtest.h>

#include "app/AccessLock.h"

TEST(SystemSetupPlan, ValueGoesToTheFirstGroupWithItsCodeElseTheLast) {
  const TDynGroupList groups = {{"Temperature", 1}, {"Internal", 2}, {"Other", 1}};
  EXPECT_EQ(LimitBlockOfGroup(groups, 1), 0);
  EXPECT_EQ(LimitBlockOfGroup(groups, 2), 1);
  EXPECT_EQ(LimitBlockOfGroup(groups, 7), 2);
  EXPECT_EQ(BlockOfColumn(3), -1);
  EXPECT_EQ(BlockOfColumn(4), 0);
  EXPECT_EQ(BlockOfColumn(11), 1);
  EXPECT_EQ(LimitOfColumn(10), 2);
}

TEST(SystemSetupPlan, LimitTextsAndNumbers) {
  EXPECT_EQ(LimitText(70.0f), "70.0");
  EXPECT_EQ(LimitText(-12.25f), "-12.2");
  EXPECT_EQ(LimitText(999.9f), "999.9");
  EXPECT_EQ(LimitText(1250.4f), "1250");
  float v = 0;
  EXPECT_TRUE(ReadLimit(" 12,5 ", v));
  EXPECT_FLOAT_EQ(v, 12.5f);
  for (const char* bad : {"", "abc", "12x", "1e99", "nan"}) EXPECT_FALSE(ReadLimit(bad, v)) << bad;
}

TEST(SystemSetupPlan, LimitCellsKeepTheirOrder) {
  struct Case {
    std::array<std::string, 4> block;
    int index;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"20.0", "90", "70.0", "80.0"}, 1, "Input must be lower than Hi-Warn(70.0)"},
      {{"20.0", "10", "70.0", "80.0"}, 1, "Input must be greater than LoAlarm(20.0)"},
      {{"20.0", "30.0", "70.0", "1500"}, 3, nullptr},
      {{"20.0", "30.0", "70.0", "60"}, 3, "Input must be greater than Hi-Warn(70.0)"},
      {{"2000", "30.0", "70.0", "80.0"}, 0, "Input must be lower than Lo-Warn(30.0)"},
      {{"20.0", "abc", "70.0", "80.0"}, 1, "Invalid input"},
      {{"20.0", "30", "", "80.0"}, 1, nullptr},  // an unreadable neighbour is not compared
      {{"20.0", "70", "70.0", "80.0"}, 1, nullptr},
  };
  for (const Case& c : cases) {
    const auto message = CheckLimitCell(c.block, c.index);
    EXPECT_EQ(message.value_or("(accepted)"), c.message ? c.message : "(accepted)") << c.block[c.index];
  }
  EXPECT_FALSE(ReadLimitBlock({"1", "2", "x", "4"}));
  EXPECT_EQ(ReadLimitBlock({"1", "2", "3", "4.5"}).value(), (TTrackAlarms{1, 2, 3, 4.5f}));
}

TEST(SystemSetupPlan, NewModulesDoubleTheLastIntervalAndRemovedOnesGo) {
  std::vector<TModuleRow> rows(2);
  rows[0].Interval = "00:01:00";
  rows[1].Interval = "00:10:00";
  ResizeModuleRows(rows, 4, "Oven", "Statistics");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].Interval, "00:20:00");
  EXPECT_EQ(rows[3].Interval, "00:40:00");
  EXPECT_EQ(rows[3].Name, "Oven Statistics 4");
  EXPECT_EQ(rows[3].ButtonText, "RecStat4");
  EXPECT_FALSE(rows[3].RecButton);
  EXPECT_TRUE(rows[3].Comments.empty());

  rows[1].Comments = {"a", "b"};
  ResizeModuleRows(rows, 1, "Oven", "Statistics");
  ASSERT_EQ(rows.size(), 1u);
  ResizeModuleRows(rows, 2, "Oven", "Statistics");
  EXPECT_TRUE(rows[1].Comments.empty());  // removed rows drop their comments
  EXPECT_EQ(rows[1].Interval, "00:02:00");

  for (const char* last : {"00:00:00", "junk"}) {
    std::vector<TModuleRow> r(1);
    r[0].Interval = last;
    ResizeModuleRows(r, 3, "L", "S");
    EXPECT_EQ(r[1].Interval, "00:00:10") << last;
    EXPECT_EQ(r[2].Interval, "00:00:20") << last;
  }
  EXPECT_EQ(CommentsCellText({}), "");
  EXPECT_EQ(CommentsCellText({"one"}), "one");
  EXPECT_EQ(CommentsCellText({"one", "two"}), "one ...");
}

TEST(SystemSetupPlan, IntervalsRiseDownTheRows) {
  std::vector<TModuleRow> rows(3);
  rows[0] = {"00:00:01", "Raw", {}, "", false};
  rows[1] = {"00:01:00", "Minute", {}, "", false};
  rows[2] = {"00:10:00", "Ten", {}, "", false};
  EXPECT_FALSE(CheckIntervalCell(rows, 1));
  rows[1].Interval = "00:20:00";
  EXPECT_EQ(CheckIntervalCell(rows, 1).value_or(""), "Input must be lower than \"Ten\" (00:10:00)");
  rows[1].Interval = "00:00:01";
  EXPECT_EQ(CheckIntervalCell(rows, 1).value_or(""), "Input must be greater than \"Raw\" (00:00:01)");
  rows[1].Interval = "soon";
  EXPECT_EQ(CheckIntervalCell(rows, 1).value_or(""), "Invalid input");
}

TEST(SystemSetupPlan, ChainKeepsRenamesFromTheFirstChangeAndFreesTheRest) {
  const auto rows = [](std::vector<std::string> names) {
    std::vector<TModuleRow> r;
    for (auto& n : names) r.push_back({"00:00:10", n, {}, "", false});
    return r;
  };
  struct Case {
    std::vector<std::string> chain, names;
    TChainPlan plan;
  };
  const Case cases[] = {
      {{"A", "B", "C"}, {"A"}, {1, 0, 1, 2}},
      {{"A", "B"}, {"A", "X", "B"}, {2, 1, 1, 0}},
      {{"A", "B"}, {"A", "B", "N"}, {2, 1, 2, 0}},
      {{"A", "B"}, {"Z", "B"}, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TChainPlan p = PlanChain(c.chain, rows(c.names));
    EXPECT_EQ(p.Kept, c.plan.Kept);
    EXPECT_EQ(p.Created, c.plan.Created);
    EXPECT_EQ(p.FirstRenamed, c.plan.FirstRenamed);
    EXPECT_EQ(p.Freed, c.plan.Freed);
  }
}

TEST(SystemSetupPlan, RightsByteAndLoopFolder) {
  std::array<bool, 7> boxes{};
  boxes[1] = boxes[2] = true;  // "Sensor Setup", "Data Polling"
  EXPECT_EQ(RightsByte(boxes), 36);
  EXPECT_EQ(RightBoxes(36), boxes);
  EXPECT_EQ(RightsByte(RightBoxes(0x7F)), 0x7F);
  EXPECT_EQ(RightsByte(RightBoxes(arAdministrator)), 0);  // not an operator's box

  EXPECT_EQ(LoopDevSetupPath("/data/zv", "Line/A"), "/data/zv/Line_A Devices/");
  EXPECT_EQ(LoopDevSetupPath("/data/zv", ".."), "/data/zv/_ Devices/");
}
