#pragma once

#include <string>

#include "ConfigTestSupport.h"
#include "app/AccessLock.h"
#include "app/ConfigFile.h"
#include "app/SystemSetupPlan.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"

namespace cfgtest {

// One line of two instruments in groups "Tobj" (0) and "Tint" (1); the
// first records both values, the second only its object temperature; the
// line's list has two statistic modules behind it, the second recorded.
inline const std::string SetupLineCfg =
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
    WriteFile(data / "line.cfg", SetupLineCfg);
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

}  // namespace cfgtest
