#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "app/AccessLock.h"
#include "app/ConfigFile.h"
#include "app/SystemSetupPlan.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"

using namespace cfgtest;

namespace {

// One line of two instruments in groups "Tobj" (0) and "Tint" (1); the
// first records both values, the second only its object temperature; the
// line's list has two statistic modules behind it, the second recorded.
const std::string LineCfg =
    "[Main]\nIniID=Vindrel Cfg File\nSimulation=1\n"
    "[Creation]\nTL0=TrackList1\nTL1=TrackList2\nTL2=TrackList3\nCS0=ComSocket1\n"
    "[TrackList1]\nCaption=Loop 1\nListCount=2\nChainedTrackList=TrackList2\n"
    "Tracks1Caption=Furnace\nTracks1TrackCount=2\nTracks2Caption=Kiln\nTracks2TrackCount=1\n"
    "[TrackList2]\nChainedTrackList=TrackList3\n[TrackList3]\n"
    "[StatButtons]\nBtnStatRec0Text=Hourly\nBtnStatRec0Hint=h\nBtnStatRec0Idx=2\n"
    "[ComSocket1]\nCaption=Loop 1\nProtocol=HART\nDeviceCount=2\nTrackList=TrackList1\n"
    "GroupCount=2\nDynGroupCaption0=Tobj\nDynGroupID0=0\nDynGroupCaption1=Tint\nDynGroupID1=1\n"
    "Device1DevFamily=TH\nDevice1Caption=Furnace\nDevice1DevAddrNo=1\nDevice1DynGroupListIndexMask=0 1\n"
    "Device1Tracks=Tracks1\n"
    "Device2DevFamily=TH\nDevice2Caption=Kiln\nDevice2DevAddrNo=2\nDevice2DynGroupListIndexMask=0\n"
    "Device2Tracks=Tracks2\n";

struct TSetupFixture : ::testing::Test {
  TTempDir temp;
  fs::path data = temp.path / "Vindrel";
  TTestHost host;
  TConfigFile config{host, data};
  TAccessLock lock{[] { return int64_t(0); }, 1000};

  void SetUp() override {
    fs::create_directories(data);
    SelectCommSimulation(true);
    WriteFile(data / "line.cfg", LineCfg);
    config.SetFileName((data / "line.cfg").string());
    ASSERT_TRUE(config.LoadFromCfgFile());
  }
  TNexComSocket& Line() { return *host.Lines.at(0); }

  TSystemSetupEdits EditsAsShown() {
    TSystemSetupEdits e;
    e.LoopName = Line().Caption;
    for (int s = 0; s < 5; ++s) e.AlarmColors[s] = host.AlarmColor(s);
    const TDevicesGridPlan plan = PlanDevicesGrid(Line(), false);
    for (const TSetupDeviceRow& row : plan.Rows) {
      e.DeviceNames.push_back(row.Name);
      std::vector<std::array<std::string, 4>> blocks;
      for (const auto& b : row.Blocks) {
        std::array<std::string, 4> cells;
        for (int i = 0; b && i < 4; ++i) cells[i] = LimitText((*b)[i]);
        blocks.push_back(cells);
      }
      e.DeviceBlocks.push_back(blocks);
    }
    e.Modules = ReadModuleRows(Line(), host);
    return e;
  }
  void Apply(const TSystemSetupEdits& e) {
    ApplySystemSetup(e, Line(), host, lock, data, [this](TTrackList* l) {
      std::erase_if(host.Lists, [l](const auto& p) { return p.get() == l; });
    });
  }
};

}  // namespace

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
