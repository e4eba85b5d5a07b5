#include <gtest/gtest.h>

#include "recording/IniFile.h"
#include <map>

#include "views/BarGraphSetup.h"
#include "views/CustomBarGraph.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

const std::string kDegC = "\xC2\xB0" "C";
const std::string kDegF = "\xC2\xB0" "F";

class BarGraphTest : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    left.SetAutoAdjust(false);
    left.SetSize(40, 200);
    graph.SetSize(400, 300);
  }
  // A sample of `set`, then the update timer's expiry.
  void Show(int set, float v0, float v1 = 0.0f) {
    Add(set, v0, v1);
    graph.UpdateTick();
  }
  TColor Fill(int bar = 0) const { return graph.Bar(bar).FillColor(); }

  TCustomAxis left{"AxisLeft"}, right{"AxisRight"};
  TManualTimer update, flash;
  TFixedMetrics metrics;
  TCustomBarGraph graph{left, right, update, flash, &metrics, &host};
};

}  // namespace

// Limits 20/30/70/80 (the defaults): the fill takes the colour of the limit
// crossed, a value on a limit crosses nothing.
TEST_F(BarGraphTest, FillTakesTheColourOfTheCrossedLimit) {
  graph.SetTrackList(list.get());
  const TBarState& bar = graph.Bar(0);
  ASSERT_EQ(bar.Lines.Upper().size(), 2u);
  EXPECT_EQ(bar.Lines.Upper()[0].Value, 70.0);  // ascending
  EXPECT_EQ(bar.Lines.Upper()[0].Code, 2);
  EXPECT_EQ(bar.Lines.Upper()[1].Code, 1);
  EXPECT_EQ(bar.Lines.Lower()[0].Value, 30.0);  // descending
  EXPECT_EQ(bar.Lines.Lower()[0].Code, 1);
  EXPECT_EQ(bar.Lines.Lower()[1].Code, 2);
  struct {
    float value;
    TColor fill;
  } cases[] = {{75, 65535},    {85, 255},     {70, clGray},   {25, 16776960}, {10, 16711680},
               {30, clGray},   {80, 65535},   {20, 16776960}, {50, clGray}};
  for (const auto& c : cases) {
    Show(0, c.value);
    EXPECT_EQ(Fill(), c.fill) << c.value;
  }
}

TEST_F(BarGraphTest, NewLimitsRecolourAnUnchangedValue) {
  graph.SetTrackList(list.get());
  Show(0, 65);
  EXPECT_EQ(Fill(), clGray);
  list->Sets(0)->SetTrackAlarms(0, {20, 30, 60, 80});
  EXPECT_EQ(Fill(), clYellow);
  EXPECT_EQ(graph.Bar(0).Value, 65.0);
}

// Code 1 (alarm high) is dark every other tick, code 2 (warning high) one
// tick in four; back inside the limits the bar leaves the list and the
// timer stops with the list empty.
TEST_F(BarGraphTest, FlashPhases) {
  graph.SetBarCount(2);
  graph.SetTrackList(list.get());
  Show(0, 85);
  Show(1, 75);
  EXPECT_TRUE(flash.Active());
  std::vector<int> dark0, dark1;
  for (int tick = 1; tick <= 10; ++tick) {
    graph.FlashTick();
    if (graph.Bar(0).Dark) {
      dark0.push_back(tick);
      EXPECT_EQ(Fill(0), graph.Bar(0).ColBarOff);
    }
    if (graph.Bar(1).Dark)
      dark1.push_back(tick);
    EXPECT_TRUE(flash.Active());
  }
  EXPECT_EQ(dark0, (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(dark1, (std::vector<int>{2, 6, 10}));

  Show(1, 50);  // during its dark phase
  EXPECT_FALSE(graph.Flash().Listed(1));
  EXPECT_FALSE(graph.Bar(1).Dark);
  EXPECT_EQ(Fill(1), clGray);
  Show(0, 50);
  EXPECT_EQ(graph.Flash().Count(), 0);
  EXPECT_FALSE(flash.Active());

  graph.SetAlarmFlash(false);
  Show(0, 90);
  EXPECT_EQ(graph.Flash().Count(), 0);
  EXPECT_EQ(Fill(0), clRed);
}

// Bars on the same set: the first carries the subscription, every one of
// them is updated; samples within the delay give one update.
TEST_F(BarGraphTest, PendingBarsFanOutToTheirSet) {
  graph.SetBarCount(3);
  graph.SetIndexMask({1, 0, 1});
  graph.SetBarEntryIdx(2, 1);
  graph.SetTrackList(list.get());
  const int starts = update.Starts;
  for (int k = 0; k < 10; ++k)
    Add(1, 40.0f + k, 10.0f + k);
  EXPECT_EQ(update.Starts, starts + 1);
  graph.UpdateTick();
  EXPECT_EQ(graph.Bar(0).Value, 49.0);
  EXPECT_EQ(graph.Bar(1).Value, 0.0);  // set 0 had nothing
  EXPECT_EQ(graph.Bar(2).Value, 19.0);
  EXPECT_FALSE(update.Active());
}

// Indexes from a configuration that the list does not have: those bars show
// nothing, the others work.
TEST_F(BarGraphTest, BarsBeyondTheListShowNothing) {
  graph.SetBarCount(4);
  graph.SetIndexMask({1, 7});  // shorter than the bars; set 7 does not exist
  graph.SetBarEntryIdx(2, 5);  // beyond the set's tracks
  graph.SetTrackList(list.get());
  EXPECT_TRUE(graph.SourceValid(0));
  EXPECT_FALSE(graph.SourceValid(1));
  EXPECT_FALSE(graph.SourceValid(2));
  EXPECT_FALSE(graph.SourceValid(3));  // bar 3 shows set 3
  Show(1, 55);
  Show(0, 33);
  EXPECT_EQ(graph.Bar(0).Value, 55.0);
  EXPECT_EQ(graph.Bar(2).Value, 0.0);
  EXPECT_TRUE(graph.Bar(1).Lines.Upper().empty());
}

TEST_F(BarGraphTest, Layout) {
  graph.SetBarCount(4);
  EXPECT_EQ(graph.Layout().BarWidth, (400 - 2 - 46) / 4);
  EXPECT_EQ(graph.Bar(0).Left, 1 + 3 + 40);
  EXPECT_EQ(graph.Bar(3).Left, 44 + 3 * 88);
  EXPECT_EQ(graph.Layout().AxisRightX, 44 + 4 * 88);

  // Legends: horizontal while the longest fits into the bar width - 3.
  graph.SetTrackList(list.get());
  EXPECT_EQ(graph.Bar(0).Legend.Caption, "Device 1 Tobj");  // 91 pixels
  EXPECT_TRUE(graph.Layout().TurnedLegends);
  EXPECT_EQ(left.SpaceOrigin(), 91 + 3);
  graph.SetUseTrackCaption(false);  // "Tobj": 28 pixels
  EXPECT_FALSE(graph.Layout().TurnedLegends);
  EXPECT_EQ(left.SpaceOrigin(), 13 + 3);
  EXPECT_EQ(left.SpaceEndVal(), 13);  // the title
  graph.SetSize(150, 300);            // 26 pixels a bar
  EXPECT_TRUE(graph.Layout().TurnedLegends);

  graph.SetSize(30, 300);  // too narrow: width 0, never less
  EXPECT_EQ(graph.Layout().BarWidth, 0);
  graph.SetBarCount(0);
  EXPECT_EQ(graph.Layout().BarWidth, 0);
  EXPECT_EQ(graph.Space(), 5);
}

TEST_F(BarGraphTest, LegendTexts) {
  graph.SetTrackList(list.get());
  graph.SetUseTrackName(false);
  EXPECT_EQ(graph.Bar(0).Legend.Caption, "Device 1");
  graph.SetUseTrackCaption(false);
  graph.SetUseTrackName(true);
  EXPECT_EQ(graph.Bar(0).Legend.Caption, "Tobj");
  graph.SetUseTrackName(false);
  graph.Bar(0).Legend.Caption = "Kiln";
  list->Sets(0)->SetCaption("Renamed");
  EXPECT_EQ(graph.Bar(0).Legend.Caption, "Kiln");
}

TEST_F(BarGraphTest, UnitChangeConvertsAxisAndLines) {
  graph.SetTrackList(list.get());
  graph.ScaleChanged(kDegC);
  left.SetRange(100, 0);
  graph.ScaleChanged(kDegF);
  EXPECT_NEAR(left.Origin(), 32, 1e-9);
  EXPECT_NEAR(left.EndVal(), 212, 1e-9);
  const TBarState& bar = graph.Bar(0);
  EXPECT_NEAR(bar.Lines.Lower()[1].Value, 68, 1e-4);
  EXPECT_NEAR(bar.Lines.Upper()[1].Value, 176, 1e-4);
  EXPECT_EQ(left.ScaleUnit().Caption, kDegF);
  EXPECT_EQ(bar.Lines.Upper()[1].Pixel, left.ValueToPixel(176));
  graph.ScaleChanged(kDegC);
  EXPECT_NEAR(left.EndVal(), 100, 1e-9);
}

TEST_F(BarGraphTest, IniRoundTrip) {
  TTempDir dir;
  TIniFile ini(dir.File("bars.cfg"));
  graph.SetBarCount(2);
  graph.SetIndexMask({1, 0});
  graph.SetSpace(7);
  graph.SetBarEntryIdx(1, 1);
  graph.SetTrackList(list.get());
  graph.SetUseTrackCaption(false);
  graph.SetUseTrackName(false);
  graph.Bar(0).Legend.Caption = "Outer";
  graph.Bar(1).Legend.Caption = "Inner";
  graph.SetBarColors(1, clRed, clRed);
  graph.SetBarAlarmEnabled(1, false);
  graph.WriteToIni(ini, "vfBarGraph");

  std::vector<std::string> keys = ini.ReadSection("vfBarGraph");
  auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  const std::vector<std::string> order = {
      "TitleCharset", "LegendCharset", "AxisLeftNameCharset", "AxisRightNameCharset", "Title", "TitleVisible",
      "MarginTop", "MarginLeft", "MarginRight", "MarginBottom", "Space", "Entry", "AlarmEnabled", "AlarmFlash",
      "AlarmLinWidth", "ShowGrid", "ShowSubGrid", "LegendVisible", "Color", "ColBar", "ColBarOff",
      "UseTrackCaption", "UseTrackName", "IndexMask", "BarCount", "TrackList", "Bar0Charset", "Bar0Legend",
      "Bar0EntryIdx", "Bar0Alarm", "Bar0ColBar", "Bar1Charset", "Bar1ColBar"};
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_LT(at(order[i]), static_cast<long>(keys.size())) << order[i];
    if (i > 0) {
      EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i];
    }
  }
  EXPECT_EQ(ini.ReadString("vfBarGraph", "Space"), "7");
  EXPECT_EQ(ini.ReadString("vfBarGraph", "IndexMask"), "1 0");

  TCustomAxis left2{"x"}, right2{"y"};
  TManualTimer u2, f2;
  TCustomBarGraph copy{left2, right2, u2, f2, &metrics, &host};
  copy.ReadFromIni(ini, "vfBarGraph");
  EXPECT_EQ(copy.BarCount(), 2);
  EXPECT_EQ(copy.IndexMask(), (std::vector<int>{1, 0}));
  EXPECT_EQ(copy.Space(), 7);
  EXPECT_EQ(copy.TrackList(), list.get());
  EXPECT_EQ(copy.Bar(0).Legend.Caption, "Outer");
  EXPECT_EQ(copy.Bar(1).Legend.Caption, "Inner");
  EXPECT_EQ(copy.Bar(1).EntryIdx, 1);
  EXPECT_FALSE(copy.Bar(1).AlarmEnabled);
  EXPECT_EQ(copy.Bar(1).ColBar, clRed);
  EXPECT_TRUE(copy.Bar(0).AlarmEnabled);

  // BarCount 0 in a configuration: no bars, nothing divided by zero.
  ini.WriteInteger("vfBarGraph", "BarCount", 0);
  copy.ReadFromIni(ini, "vfBarGraph");
  EXPECT_EQ(copy.BarCount(), 0);
  EXPECT_EQ(copy.Layout().BarWidth, 0);
}

// The BarGraph command: one bar per track of a list with one set, else one
// per set; the axis spans the instruments' ranges when they give one.
TEST_F(BarGraphTest, NewGraphTakesItsBarsAndAxisFromTheList) {
  std::map<const TTracks*, TBarSourceRanges> ranges;
  ranges[list->Sets(0)] = {{-10, 0}, {500, 100}, "\xB0" "C"};
  ranges[list->Sets(1)] = {{-50}, {1200}, kDegF};
  auto source = [&](const TTracks& s) { return ranges.count(&s) ? ranges[&s] : TBarSourceRanges{}; };
  graph.SetupNew(list.get(), source);
  EXPECT_EQ(graph.BarCount(), 2);
  EXPECT_TRUE(graph.IndexMask().empty());
  EXPECT_EQ(left.Origin(), -50);
  EXPECT_EQ(left.EndVal(), 1200);
  EXPECT_EQ(left.ScaleUnit().Caption, kDegF);  // the last instrument's
  EXPECT_EQ(graph.Title().Caption, "");
  EXPECT_EQ(graph.Space(), 2);
  EXPECT_EQ(graph.TrackList(), list.get());

  list->SetListCount(1);
  TCustomAxis l2{"a"}, r2{"b"};
  TManualTimer u2, f2;
  TCustomBarGraph one{l2, r2, u2, f2, &metrics, &host};
  one.SetupNew(list.get(), source);
  EXPECT_EQ(one.BarCount(), 2);  // the set's two tracks
  EXPECT_EQ(one.IndexMask(), (std::vector<int>{0, 0}));
  EXPECT_EQ(one.Bar(1).EntryIdx, 1);
  EXPECT_EQ(l2.Origin(), -10);
  EXPECT_EQ(l2.EndVal(), 500);
  Show(0, 42, 17);
  one.UpdateTick();
  EXPECT_EQ(one.Bar(0).Value, 42.0);
  EXPECT_EQ(one.Bar(1).Value, 17.0);

  // Without ranges the axis keeps its own.
  ranges.clear();
  TCustomAxis l3{"a"}, r3{"b"};
  TCustomBarGraph none{l3, r3, u2, f2, &metrics, &host};
  none.SetupNew(list.get(), source);
  EXPECT_EQ(l3.Origin(), 0);
  EXPECT_EQ(l3.EndVal(), 100);
}

TEST_F(BarGraphTest, SetupDialogRules) {
  graph.SetTrackList(list.get());
  TBarGraphSetup setup({list.get()});
  setup.Load(graph);
  ASSERT_EQ(setup.Settings().Rows.size(), 1u);
  EXPECT_EQ(setup.MaxBarCount(), 4);  // two sets of two tracks
  setup.SetBarCount(9);
  EXPECT_EQ(setup.Settings().Rows.size(), 4u);
  EXPECT_EQ(setup.Settings().Rows[1].Set, 1);
  EXPECT_EQ(setup.Settings().Rows[1].Legend, "Device 2 Tobj");
  setup.SetBarCount(2);
  setup.Edit().Rows[1].Entry = 1;
  setup.Edit().Rows[1].Alarm = false;
  setup.Edit().Rows[1].Color = clRed;
  setup.Edit().LegendInBarColor = true;
  setup.Edit().Space = 9;

  setup.Edit().AxisMin = 50;
  setup.Edit().AxisMax = 50;
  EXPECT_FALSE(setup.Check().empty());
  EXPECT_FALSE(setup.Apply(graph));
  EXPECT_EQ(graph.BarCount(), 1);

  setup.Edit().AxisMin = -20;
  setup.Edit().AxisMax = 120;
  EXPECT_TRUE(setup.Apply(graph));
  EXPECT_EQ(graph.BarCount(), 2);
  EXPECT_EQ(graph.IndexMask(), (std::vector<int>{0, 1}));
  EXPECT_EQ(graph.Bar(1).EntryIdx, 1);
  EXPECT_FALSE(graph.Bar(1).AlarmEnabled);
  EXPECT_EQ(graph.Bar(1).ColBar, clRed);
  EXPECT_EQ(graph.Bar(1).ColBarOff, clRed);
  EXPECT_EQ(graph.Bar(1).Legend.Font.Color, clRed);
  EXPECT_EQ(graph.Bar(1).Legend.Caption, "Device 2 Tint");
  EXPECT_EQ(graph.Space(), 9);
  EXPECT_EQ(left.Origin(), -20);
  EXPECT_EQ(graph.TrackList(), list.get());
}
