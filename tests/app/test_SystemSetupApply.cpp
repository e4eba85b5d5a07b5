#include <gtest/gtest.h>

#include "SystemSetupTestLine.h"
#include "recording/IniFile.h"

using namespace cfgtest;

TEST_F(TSetupFixture, DevicesGridPutsEachTrackInTheBlockOfItsGroup) {
  Line().Devices(0)->Tracks()->SetTrackAlarms(1, {1, 2, 3, 4});
  const TDevicesGridPlan plan = PlanDevicesGrid(Line(), false);
  EXPECT_EQ(plan.GroupCaptions, (std::vector<std::string>{"Tobj", "Tint"}));
  EXPECT_EQ(plan.ColumnCount(), 12);
  ASSERT_EQ(plan.Rows.size(), 2u);
  EXPECT_EQ(plan.Rows[0].Name, "Furnace");
  EXPECT_EQ(plan.Rows[0].TrackBlocks, (std::vector<int>{0, 1}));
  ASSERT_TRUE(plan.Rows[0].Blocks[1]);
  EXPECT_EQ(*plan.Rows[0].Blocks[1], (TTrackAlarms{1, 2, 3, 4}));
  EXPECT_FALSE(plan.Rows[1].Blocks[1]);  // no value of that group: empty cells
}

TEST_F(TSetupFixture, OkTakesNamesLimitsAndAFolderInsideTheDataFolder) {
  TSystemSetupEdits e = EditsAsShown();
  e.LoopName = "Line/A";
  e.DeviceNames[1] = "Oven";
  e.DeviceBlocks[0][0] = {"10.0", "15.0", "60.0", "90.0"};
  e.DeviceBlocks[1][0] = {"10.0", "x", "60.0", "90.0"};  // not all numbers: limits kept
  e.AlarmColors[4] = 0x123456;
  const TTrackAlarms kilnBefore = Line().Devices(1)->Tracks()->TrackAlarms(0);
  Apply(e);
  EXPECT_EQ(Line().Caption, "Line/A");
  EXPECT_EQ(Line().DevSetupPath, (data / "Line_A Devices").string() + "/");
  EXPECT_EQ(Line().TrackList()->Caption(), "Line/A");
  EXPECT_EQ(Line().Devices(1)->Caption(), "Oven");
  EXPECT_EQ(Line().Devices(1)->Tracks()->Caption(), "Oven");
  EXPECT_EQ(Line().Devices(0)->Tracks()->TrackAlarms(0), (TTrackAlarms{10, 15, 60, 90}));
  EXPECT_EQ(Line().Devices(1)->Tracks()->TrackAlarms(0), kilnBefore);
  EXPECT_EQ(host.AlarmColor(4), 0x123456u);
}

TEST_F(TSetupFixture, FewerModulesFreeTheirListsAndRecordButtons) {
  TSystemSetupEdits e = EditsAsShown();
  ASSERT_EQ(e.Modules.size(), 3u);
  EXPECT_TRUE(e.Modules[2].RecButton);
  EXPECT_EQ(e.Modules[2].ButtonText, "Hourly");
  e.ModulesVisited = true;
  ResizeModuleRows(e.Modules, 1, e.LoopName, "Statistics");
  Apply(e);
  EXPECT_EQ(host.Lists.size(), 1u);
  EXPECT_TRUE(host.Buttons.empty());
  EXPECT_EQ(Line().TrackList()->ChainedTrackList(), nullptr);

  config.SaveToCfgFile();
  TIniFile saved((data / "line.cfg").string());
  int lists = 0;
  for (const std::string& key : saved.ReadSection("Creation")) lists += key.rfind("TL", 0) == 0;
  EXPECT_EQ(lists, 1);
}

TEST_F(TSetupFixture, MoreModulesAreChainedRenamedAndGetTheirButtons) {
  TSystemSetupEdits e = EditsAsShown();
  e.ModulesVisited = true;
  ResizeModuleRows(e.Modules, 4, e.LoopName, "Statistics");
  e.Modules[3].RecButton = true;
  e.Modules[3].Comments = {"kiln", "line 2"};
  Apply(e);
  ASSERT_EQ(host.Lists.size(), 4u);
  TTrackList* fourth = Line().TrackList()->ChainedTrackList()->ChainedTrackList()->ChainedTrackList();
  ASSERT_EQ(fourth, host.Lists[3].get());
  EXPECT_EQ(fourth->GetCaption(), "Loop 1 Statistics 4");
  EXPECT_EQ(fourth->FileMemo, e.Modules[3].Comments);
  double days = 0;
  ASSERT_TRUE(TextToDuration(e.Modules[3].Interval, days));
  EXPECT_DOUBLE_EQ(fourth->Interval(), days);
  ASSERT_EQ(host.Buttons.size(), 2u);
  EXPECT_EQ(host.Buttons[1].Text, "RecStat4");
  EXPECT_EQ(host.Buttons[1].ListIdx, 3);
}

TEST_F(TSetupFixture, PasswordsChangeOnlyWhenTypedOrRemoved) {
  lock.SetPassword(0, "admin");
  lock.SetPassword(1, "one");
  const std::string adminHash = lock.StoredPassword(0);
  TSystemSetupEdits e = EditsAsShown();
  e.PasswordsVisited = true;
  e.HoldSeconds = 1.5;
  e.Passwords[1].Remove = true;
  e.Passwords[2].Typed = "two";
  e.OperatorRights = {arViews, arSensorSetup | arPollData, 0};
  Apply(e);
  EXPECT_EQ(lock.StoredPassword(0), adminHash);  // an empty field keeps it
  EXPECT_FALSE(lock.HasPassword(1));
  EXPECT_TRUE(lock.HasPassword(2));
  EXPECT_NE(lock.StoredPassword(2), "two");
  EXPECT_EQ(lock.Hold().HoldTime(), 1500);
  EXPECT_EQ(lock.Rights(2), 36);

  TIniFile ini((temp.path / "settings.ini").string());
  lock.SaveToIni(ini);
  EXPECT_EQ(ini.ReadString("Main", "PWM2"), "36");
}
