#include <gtest/gtest.h>

#include <map>

#include "bus/DeviceTypeText.h"
#include "recording/IniFile.h"
#include "views/CustomVindrelView.h"
#include "views/VindrelViewSetup.h"
#include "ViewsCoreFixture.h"
#include "VindrelSourcesStub.h"
#include "ViewsTestSupport.h"

namespace {

// Three sets of two tracks fed by three instruments on a bus master with
// the groups "Tobj" and "Tint".
class VindrelViewTest : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    list->SetListCount(3);
    list->SetDataSourceList(&bus);
    sources.Bus = &bus;
    for (int s = 0; s < 3; ++s) {
      TTracks* set = list->Sets(s);
      set->SetTrackCount(2);
      set->SetTrackName(0, "Tobj");
      set->SetTrackName(1, "Tint");
      for (int t = 0; t < 2; ++t)
        set->SetValueToStr(t, ValueToStrOf(6));
      set->SetDataSource(&devices[s]);
      sources.Devices[&devices[s]].Caption = "Sensor " + std::to_string(s + 1);
    }
  }
  void Add3(int set, float v0, float v1) {
    const float values[] = {v0, v1};
    list->Sets(set)->AddEntry(values, time += 1.0 / 86400);
  }
  int Row(int k) const { return view.FixedRows() + k; }
  int Col(int g) const { return view.FixedCols() + g; }

  TNexComponent bus;
  TNexComponent devices[3];
  TStubSources sources;
  TManualTimer timer;
  TFixedMetrics metrics;
  TCustomVindrelView view{timer, &sources, &metrics, &host};
};

}  // namespace

TEST(DeviceTypeText, FirstFamilyPrefixLeavesUnlessCodesAreShown) {
  EXPECT_EQ(DeviceTypeDisplayText("QVTQJPX5", false), "QJPX5");
  EXPECT_EQ(DeviceTypeDisplayText("QVTQJPX5", true), "QVTQJPX5");
  EXPECT_EQ(DeviceTypeDisplayText("ZQ7QVTQVT", false), "ZQ7QVT");
  EXPECT_EQ(DeviceTypeDisplayText("", false), "");
}

TEST_F(VindrelViewTest, RowsFollowTheIndexMask) {
  view.SetIndexMask({0, 2});
  view.SetTrackList(list.get());
  EXPECT_EQ(view.DataRowCount(), 2);
  EXPECT_EQ(view.Cell(view.NameCol, Row(0)), "Sensor 1");
  EXPECT_EQ(view.Cell(view.NameCol, Row(1)), "Sensor 3");
  EXPECT_EQ(view.Cell(view.IndexCol, Row(1)), "2");
  EXPECT_EQ(view.Cell(view.DevTypeCol, Row(0)), "QJPX5");  // "QVT" leaves
  EXPECT_EQ(view.Cell(view.AddrCol, Row(0)), "3");
  EXPECT_EQ(view.Cell(view.IDCol, Row(0)), "12345");
  EXPECT_EQ(view.Cell(Col(0), 0), "Tobj");
  EXPECT_EQ(view.Cell(Col(1), 0), "Tint");

  Add3(2, 123.4f, 25.0f);
  Add3(1, 99.0f, 99.0f);  // not shown
  EXPECT_EQ(view.Pending(), (std::vector<std::pair<int, int>>{{2, 1}}));
  view.ProcessUpdates();
  EXPECT_EQ(view.Cell(Col(0), Row(1)), "123.4");
  EXPECT_EQ(view.Cell(Col(1), Row(1)), "25.0");
  EXPECT_EQ(view.Cell(Col(0), Row(0)), "");
}

// An empty mask shows every set; row k hears of set k.
TEST_F(VindrelViewTest, EmptyMaskShowsEverySet) {
  view.SetTrackList(list.get());
  EXPECT_EQ(view.DataRowCount(), 3);
  Add3(2, 50.0f, 20.0f);
  view.ProcessUpdates();
  EXPECT_EQ(view.Cell(Col(0), Row(2)), "50.0");
  EXPECT_EQ(view.Cell(view.NameCol, Row(2)), "Sensor 3");
}

TEST_F(VindrelViewTest, SamplesWithinTheDelayUpdateTheRowOnce) {
  view.SetTrackList(list.get());
  const int starts = timer.Starts;
  for (int i = 0; i < 10; ++i)
    Add3(1, 40.0f + i, 0.0f);
  EXPECT_EQ(view.Pending().size(), 1u);
  EXPECT_EQ(timer.Starts, starts + 1);
  view.ProcessUpdates();
  EXPECT_EQ(view.Cell(Col(0), Row(1)), "49.0");
  EXPECT_FALSE(timer.Active());
  EXPECT_TRUE(view.Pending().empty());
}

TEST_F(VindrelViewTest, CellsTakeTheAlarmColourOfTheirTrack) {
  view.SetTrackList(list.get());
  list->Sets(0)->AlarmCheck = true;
  Add3(0, 90.0f, 50.0f);  // limits 20/30/70/80: alarm high, no alarm
  view.ProcessUpdates();
  EXPECT_EQ(view.CellColors(Col(0), Row(0)).Back, clRed);
  EXPECT_EQ(view.CellColors(Col(1), Row(0)).Back, view.DefaultCellColor);
  view.SetAlarmEnabled(false);
  EXPECT_EQ(view.CellColors(Col(0), Row(0)).Back, view.DefaultCellColor);
}

TEST_F(VindrelViewTest, AnInstrumentNotInitializedShowsNoAddressOrId) {
  sources.Devices[&devices[1]].Initialized = false;
  view.ShowFamilyCodes = true;
  view.SetTrackList(list.get());
  EXPECT_EQ(view.Cell(view.AddrCol, Row(1)), "");
  EXPECT_EQ(view.Cell(view.IDCol, Row(1)), "");
  EXPECT_EQ(view.Cell(view.AddrCol, Row(0)), "3");
  EXPECT_EQ(view.Cell(view.DevTypeCol, Row(0)), "QVTQJPX5");
}

// A group map from another line: values of groups beyond the columns are
// dropped, nothing is written outside the grid.
TEST_F(VindrelViewTest, GroupsBeyondTheColumnsWriteNothing) {
  sources.Devices[&devices[0]].GroupIndexMap = {7, 1};
  view.SetTrackList(list.get());
  const int cols = view.ColCount();
  Add3(0, 60.0f, 21.0f);
  view.ProcessUpdates();
  EXPECT_EQ(view.ColCount(), cols);
  EXPECT_EQ(view.Cell(Col(0), Row(0)), "");
  EXPECT_EQ(view.Cell(Col(1), Row(0)), "21.0");
}

TEST_F(VindrelViewTest, StatisticsListHasACaptionGroupPerDynamicGroup) {
  TTrackList stats;
  list->SetChainedTrackList(&stats);
  ASSERT_TRUE(stats.IsStatistics());
  ASSERT_EQ(stats.RootSourceList(), &bus);
  view.SetGroupMask({0, 1});
  view.SetTrackList(&stats);
  EXPECT_EQ(view.FixedRows(), 2);
  EXPECT_EQ(view.ColCount(), view.FixedCols() + 6);
  ASSERT_EQ(view.Groups().size(), 2u);
  EXPECT_EQ(view.Groups()[1].Caption, "Tint");
  EXPECT_EQ(view.Groups()[1].LeftCol, Col(3));
  EXPECT_EQ(view.Groups()[1].RightCol, Col(5));
  const char* words[] = {"Avg", "Max", "Min", "Avg", "Max", "Min"};
  for (int j = 0; j < 6; ++j)
    EXPECT_EQ(view.Cell(Col(j), 1), words[j]) << j;
  EXPECT_EQ(view.Cell(view.NameCol, Row(0)), "Sensor 1");  // through the source set

  // Back to a plain list: one header row again.
  view.SetTrackList(list.get());
  EXPECT_EQ(view.FixedRows(), 1);
  EXPECT_TRUE(view.Groups().empty());
}

TEST_F(VindrelViewTest, GroupMaskHidesTheOtherColumns) {
  view.SetTrackList(list.get());
  view.SetGroupMask({1});
  EXPECT_EQ(view.FixedWidth(Col(0)), TListStringGrid::HiddenWidth);
  EXPECT_EQ(view.ColWidth(Col(0)), 0);
  EXPECT_EQ(view.FixedWidth(Col(1)), 0);  // automatic
  view.SetGroupMask({0, 1});
  EXPECT_EQ(view.FixedWidth(Col(0)), 0);
  EXPECT_GT(view.ColWidth(Col(0)), 0);
}

TEST_F(VindrelViewTest, IniRoundTrip) {
  TTempDir dir;
  TIniFile ini(dir.File("list.cfg"));
  view.SetIndexMask({2, 0});
  view.SetGroupMask({0});
  view.SetAlarmEnabled(false);
  view.SetTrackList(list.get());
  view.WriteToIni(ini, "vfVindrelView");
  const std::vector<std::string> keys = ini.ReadSection("vfVindrelView");
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
            (std::vector<std::string>{"IndexMask", "GroupMask", "AlarmEnabled", "TrackList"}));
  EXPECT_EQ(ini.ReadString("vfVindrelView", "IndexMask"), "2 0");

  // An older file names the groups "TrackMask".
  ini.WriteString("vfVindrelView", "GroupMask", "");
  ini.WriteString("vfVindrelView", "TrackMask", "1");
  TManualTimer t2;
  TCustomVindrelView copy{t2, &sources, &metrics, &host};
  copy.ReadFromIni(ini, "vfVindrelView");
  EXPECT_EQ(copy.IndexMask(), (std::vector<int>{2, 0}));
  EXPECT_EQ(copy.GroupMask(), (std::vector<int>{1}));
  EXPECT_FALSE(copy.AlarmEnabled());
  EXPECT_EQ(copy.TrackList(), list.get());
  EXPECT_EQ(copy.Cell(copy.NameCol, copy.FixedRows()), "Sensor 3");
  EXPECT_EQ(copy.FixedWidth(copy.FixedCols()), TListStringGrid::HiddenWidth);
}

// A new list's empty mask shows every group, also once it is stored and read.
TEST_F(VindrelViewTest, AnEmptyGroupMaskShowsEveryGroupAfterLoading) {
  TTempDir dir;
  TIniFile ini(dir.File("list.cfg"));
  view.SetTrackList(list.get());
  view.WriteToIni(ini, "vfVindrelView");
  EXPECT_EQ(ini.ReadString("vfVindrelView", "GroupMask"), "");
  TManualTimer t2;
  TCustomVindrelView copy{t2, &sources, &metrics, &host};
  copy.ReadFromIni(ini, "vfVindrelView");
  ASSERT_EQ(copy.TrackList(), list.get());
  ASSERT_GT(copy.ColCount(), copy.FixedCols());
  for (int c = copy.FixedCols(); c < copy.ColCount(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_NE(copy.FixedWidth(c), TListStringGrid::HiddenWidth);
  }
}

// The setup dialog's rules: identity columns hidden and shown again, the
// device and parameter selections (never all cleared), a list of no bus
// master refused.
TEST_F(VindrelViewTest, SetupDialogBuildsTheMasks) {
  view.SetTrackList(list.get());
  TTrackList other;
  other.SetListCount(1);
  TVindrelViewSetup setup({list.get(), &other}, &sources);
  setup.Load(view, "Line");
  EXPECT_EQ(setup.Settings().Devices, (std::vector<bool>{true, true, true}));  // empty masks show all
  EXPECT_EQ(setup.Settings().Parameters, (std::vector<bool>{true, true}));
  EXPECT_FALSE(setup.Apply(view));  // nothing changed

  setup.SetColumn(TVindrelViewSetup::cbScale, false);
  setup.SetDevice(1, false);
  setup.SetParameter(0, false);
  setup.SetParameter(1, false);  // the last: the first comes back
  EXPECT_EQ(setup.Settings().Parameters, (std::vector<bool>{true, false}));
  EXPECT_TRUE(setup.Apply(view));
  EXPECT_EQ(view.FixedWidth(view.ScaleCol), TListStringGrid::HiddenWidth);
  EXPECT_EQ(view.ColWidth(view.ScaleCol), 0);
  EXPECT_EQ(view.IndexMask(), (std::vector<int>{0, 2}));
  EXPECT_EQ(view.GroupMask(), (std::vector<int>{0}));
  EXPECT_EQ(view.DataRowCount(), 2);
  EXPECT_EQ(view.Cell(view.NameCol, Row(1)), "Sensor 3");

  setup.Load(view, "Line");
  EXPECT_FALSE(setup.Settings().Columns[TVindrelViewSetup::cbScale]);
  EXPECT_EQ(setup.Settings().Devices, (std::vector<bool>{true, false, true}));
  setup.SetColumn(TVindrelViewSetup::cbScale, true);
  EXPECT_TRUE(setup.Apply(view));
  EXPECT_EQ(view.FixedWidth(view.ScaleCol), 0);  // automatic again
  EXPECT_GT(view.ColWidth(view.ScaleCol), 0);

  EXPECT_EQ(setup.ChooseList(1), "ComSocket lost!");
  EXPECT_EQ(setup.Settings().List, list.get());
}
