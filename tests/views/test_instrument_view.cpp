#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <numbers>

#include "recording/IniFile.h"
#include "views/CustomRndInstrument.h"
#include "views/InstrumentViewSetup.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

const std::string kDegC = "\xC2\xB0" "C";
const std::string kDegF = "\xC2\xB0" "F";

std::vector<std::string> Labels(const TCustomRndInstrument& in) {
  std::vector<std::string> out;
  for (const TDialPrimitive& p : in.Dial())
    if (p.Kind == TDialPrimitive::Label && p.FontHeight == in.Radius() / 6)
      out.push_back(p.Text);
  return out;
}

// The mark from the given radius fraction to the rim at value v.
bool HasMark(const TCustomRndInstrument& in, double v, double inner) {
  const TDialPoint a = in.PointAt(v, inner), b = in.PointAt(v, 1.0);
  for (const TDialPrimitive& p : in.Dial())
    if (p.Kind == TDialPrimitive::Line && p.Points.size() == 2 && p.Points[0] == a && p.Points[1] == b)
      return true;
  return false;
}

int TextCount(const TDialPrimitives& list) {
  int n = 0;
  for (const TDialPrimitive& p : list)
    n += p.Kind == TDialPrimitive::Label || p.Kind == TDialPrimitive::ValueBox;
  return n;
}

// The needle (drawn last, over the hold marks).
std::optional<TDialPrimitive> NeedleOf(const TDialPrimitives& list) {
  if (list.empty() || list.back().Kind != TDialPrimitive::Line || list.back().PenWidth != 3)
    return std::nullopt;
  return list.back();
}

class InstrumentTest : public TTrackListFixture {
protected:
  void Bind(int set = 0, int track = 0) {
    in.Binding().SetListIdx(set);
    in.Binding().SetEntryIdx(track);
    in.Binding().SetTrackList(list.get());
  }

  TManualTimer timer;
  TFixedMetrics metrics;
  TCustomRndInstrument in{timer, &metrics, &host};
};

}  // namespace

TEST_F(InstrumentTest, ScaleStepsLabelsAndReadOut) {
  struct TCase {
    float min, max;
    double step;
    std::vector<std::string> labels;  // first and last
    int decimals;                     // of the read-out
    std::string readOut;              // of the value 1
  } cases[] = {
      {0, 100, 10, {"0", "100"}, 1, "1.0"},
      {0, 2, 0.2, {"0.0", "2.0"}, 2, "1.00"},
      {0, 550, 100, {"0", "500"}, 1, "1.0"},
      {0, 1000, 100, {"0", "1000"}, 1, "1.0"},
      {0, 10, 1, {"0", "10"}, 1, "1.0"},
      {-50, 150, 20, {"0", "-40"}, 1, "1.0"},
  };
  in.SetSize(200, 200);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.max);
    in.SetRange(c.max, c.min);
    EXPECT_DOUBLE_EQ(in.Step(), c.step);
    const std::vector<std::string> labels = Labels(in);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), c.labels[0]);
    EXPECT_EQ(labels.back(), c.labels[1]);
    in.SetPosition(1.0f);
    EXPECT_EQ(in.ReadOut(), c.readOut);
    EXPECT_EQ(in.LabelDecimals() + 1, c.decimals);
  }

  // 0-100: labels 0, 10, ..., 100 and small marks at 5, 15, ..., 95
  in.SetRange(100, 0);
  std::vector<std::string> expected;
  for (int v = 0; v <= 100; v += 10)
    expected.push_back(std::to_string(v));
  EXPECT_EQ(Labels(in), expected);
  for (int v = 5; v < 100; v += 10)
    EXPECT_TRUE(HasMark(in, v, 0.93)) << v;
  EXPECT_FALSE(HasMark(in, 2.5, 0.93));
  // 0-2: 0.0, 0.2, ..., 2.0
  in.SetRange(2, 0);
  EXPECT_EQ(Labels(in).size(), 11u);
  EXPECT_EQ(Labels(in)[1], "0.2");
  // -50-150 (step 20): marks below 0 down to -50
  in.SetRange(150, -50);
  for (int v : {-10, -30, -50})
    EXPECT_TRUE(HasMark(in, v, 0.93)) << v;
  for (int v : {-20, -40})
    EXPECT_TRUE(HasMark(in, v, 0.85)) << v;
  EXPECT_FALSE(HasMark(in, -60, 0.85));
}

TEST_F(InstrumentTest, NeedleReadOutAndHold) {
  in.SetSize(200, 200);
  in.SetPosition(150.0f);  // above the range: the needle stops at Max
  EXPECT_EQ(in.ReadOut(), "150.0");
  const std::optional<TDialPrimitive> needle = NeedleOf(in.Needles());
  ASSERT_TRUE(needle);
  EXPECT_EQ(needle->Points[1], in.PointAt(100, 0.88));
  EXPECT_NEAR(in.AngleOf(100), -std::numbers::pi / 4, 1e-9);
  EXPECT_NEAR(in.AngleOf(0), 5 * std::numbers::pi / 4, 1e-9);
  in.SetPosition(1234.5f);
  EXPECT_EQ(in.ReadOut(), "1235");
  in.SetPosition(-999.9f);  // an instrument error code: its text, never a hold value
  EXPECT_EQ(in.ReadOut(), "EEEE");

  in.SetRange(100, 0);
  for (float v : {40.0f, 80.0f, 60.0f})
    in.SetPosition(v);
  EXPECT_EQ(in.HoldMin(), 0.0f);
  EXPECT_EQ(in.HoldMax(), 80.0f);
  in.ResetHold();
  EXPECT_EQ(in.HoldMin(), 60.0f);
  EXPECT_EQ(in.HoldMax(), 60.0f);
  in.SetHoldMode(hmOff);
  in.SetPosition(90.0f);
  EXPECT_EQ(in.HoldMax(), 60.0f);
  EXPECT_EQ(in.Needles().size(), 2u);  // read-out and needle, no hold marks
}

TEST_F(InstrumentTest, SmallDialsLeaveTextsOut) {
  struct TCase {
    int size;
    bool texts, labels;
  } cases[] = {{64, false, false}, {86, true, false}, {88, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.size);
    in.SetSize(c.size, c.size);
    in.SetPosition(static_cast<float>(c.size));
    EXPECT_EQ(TextCount(in.Dial()) > 0, c.texts);
    EXPECT_EQ(TextCount(in.Needles()) > 0, c.texts);  // the read-out
    EXPECT_EQ(!Labels(in).empty(), c.labels);
  }
}

TEST_F(InstrumentTest, FahrenheitConvertsRangeLimitsAndHold) {
  in.SetScaleStr(kDegC);
  in.SetPosition(30.0f);
  in.SetPosition(60.0f);
  in.SetScaleStr("\xB0" "F");  // a single-byte unit from an instrument
  EXPECT_EQ(in.ScaleStr(), kDegF);
  EXPECT_FLOAT_EQ(in.Min(), 32);
  EXPECT_FLOAT_EQ(in.Max(), 212);
  EXPECT_EQ(in.Limits(), (TTrackAlarms{50, 68, 176, 194}));
  EXPECT_FLOAT_EQ(in.Position(), 140);
  EXPECT_FLOAT_EQ(in.HoldMax(), 140);
  EXPECT_FLOAT_EQ(in.HoldMin(), 32);
  in.SetScaleStr(kDegC);
  EXPECT_NEAR(in.Min(), 0, 1e-4);
  EXPECT_NEAR(in.Max(), 100, 1e-4);
  EXPECT_NEAR(in.Limits()[3], 90, 1e-4);
  EXPECT_NEAR(in.HoldMax(), 60, 1e-4);
  in.SetScaleStr("V");  // no temperature: nothing converted
  EXPECT_NEAR(in.Max(), 100, 1e-4);
}

// A range read from a file may be empty, inverted or no number: the dial
// must still be drawn, without a scale step that never ends.
TEST_F(InstrumentTest, RangesThatGiveNoStep) {
  TTempDir dir;
  TIniFile ini(dir.File("view.cfg"));
  ini.WriteString("v", "Min", "0");
  ini.WriteString("v", "Delta", "-5");
  auto read = std::async(std::launch::async, [&] {
    TManualTimer t;
    TCustomRndInstrument back(t, &metrics, nullptr);
    back.ReadFromIni(ini, "v");
    return std::pair{back.Min(), back.Max()};
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto [min, max] = read.get();
  EXPECT_EQ(min, 0.0f);
  EXPECT_GE(max, min + TCustomRndInstrument::MinSpan);

  for (auto [hi, lo] : {std::pair{5.0f, 5.0f}, {1e7f, 1e7f}, {-3.0f, 4.0f}}) {
    in.SetRange(hi, lo);
    EXPECT_GT(in.Max(), in.Min()) << lo;
    EXPECT_GE(in.Step(), 0.0);
  }
  in.SetRange(std::nanf(""), 0);
  EXPECT_GT(in.Max(), in.Min());
  in.SetMin(50);
  in.SetMax(20);  // at or below Min: just above it
  EXPECT_FLOAT_EQ(in.Max(), 50.0001f);
  in.SetMin(60);  // at or above Max: Max moves along
  EXPECT_FLOAT_EQ(in.Max(), 60.0001f);
}

TEST_F(InstrumentTest, BindingFollowsTheSet) {
  list->Sets(1)->SetTrackAlarms(1, {1, 2, 3, 4});
  host.Colors.Colors = {1, 2, 3, 4, 5};
  Bind(1, 1);
  EXPECT_EQ(in.Caption(), "Device 2");
  EXPECT_EQ(in.Legend(), "Tint");
  EXPECT_EQ(in.Limits(), (TTrackAlarms{1, 2, 3, 4}));
  EXPECT_EQ(in.Colors().Zones, (std::array<TColor, 4>{1, 2, 4, 5}));

  // ten entries within the delay: one refresh, one new position
  int changes = 0;
  in.OnValueChanged = [&] { ++changes; };
  for (int i = 0; i < 10; ++i)
    Add(1, 0, 20.0f + i);
  EXPECT_EQ(timer.Starts, 1);
  in.Refresh();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(in.Position(), 29.0f);

  // a new set carries every kind along, not only the values
  in.Binding().SetListIdx(0);
  EXPECT_EQ(in.Caption(), "Device 1");
  list->Sets(0)->SetCaption("Furnace");
  EXPECT_EQ(in.Caption(), "Furnace");
  list->Sets(1)->SetCaption("Kiln");
  EXPECT_EQ(in.Caption(), "Furnace");
  list->Sets(0)->SetScaleStr(1, kDegF);
  list->Sets(0)->NotifyScaleStr();  // as an instrument announces its unit
  EXPECT_EQ(in.ScaleStr(), kDegF);

  // the set goes: nothing is shown
  list->SetListCount(0);
  EXPECT_FALSE(in.HasValue());
  EXPECT_EQ(in.ReadOut(), "");
  EXPECT_FALSE(NeedleOf(in.Needles()));
}

TEST_F(InstrumentTest, KeyOrderAndRoundTrip) {
  TTempDir dir;
  TIniFile ini(dir.File("view.cfg"));
  Bind(1, 1);
  in.SetRange(550, -50);
  in.SetHoldMode(hmShortNeedles);
  in.SetAlarmColorMode(acBackGround);
  TCustomRndInstrument::TColors c = in.Colors();
  c.Needle = clBlue;
  c.DigitBack = clWhite;
  in.SetColors(c);
  in.WriteToIni(ini, "vfInstrumentView");
  const std::vector<std::string> expected = {
      "Min", "Delta", "Caption", "Legend", "Entry", "List", "AlarmColorMode", "HoldMode", "ColorScaleBack",
      "ColorFont", "ColorNeedle", "ColorHold", "ColorDigit", "ColorDigitBack", "TrackList"};
  EXPECT_EQ(ini.ReadSection("vfInstrumentView"), expected);
  EXPECT_EQ(ini.ReadFloat("vfInstrumentView", "Delta"), 600.0);

  TManualTimer t;
  TCustomRndInstrument back(t, &metrics, &host);
  back.ReadFromIni(ini, "vfInstrumentView");
  EXPECT_EQ(back.Binding().TrackList(), list.get());
  EXPECT_EQ(back.Binding().ListIdx(), 1);
  EXPECT_EQ(back.Binding().EntryIdx(), 1);
  EXPECT_EQ(back.Min(), -50.0f);
  EXPECT_EQ(back.Max(), 550.0f);
  EXPECT_EQ(back.HoldMode(), hmShortNeedles);
  EXPECT_EQ(back.AlarmColorMode(), acBackGround);
  EXPECT_EQ(back.Colors().Needle, clBlue);
  EXPECT_EQ(back.Colors().DigitBack, clWhite);
  EXPECT_EQ(back.Caption(), "Device 2");

  // no list bound: no "TrackList"; bad modes keep the current ones
  TIniFile other(dir.File("other.cfg"));
  TCustomRndInstrument unbound(t, &metrics, &host);
  unbound.WriteToIni(other, "v");
  EXPECT_FALSE(other.ValueExists("v", "TrackList"));
  other.WriteInteger("v", "HoldMode", 9);
  other.WriteInteger("v", "AlarmColorMode", -1);
  unbound.ReadFromIni(other, "v");
  EXPECT_EQ(unbound.HoldMode(), hmLineAndNeedles);
  EXPECT_EQ(unbound.AlarmColorMode(), acFontColor);
}

// ---- setup dialog ----------------------------------------------------------

TEST_F(InstrumentTest, SetupScaleEditsNeverCross) {
  // set 1 records an instrument value from 0.1 to 1.0; set 0 none
  auto limits = [](const TTracks& set, int) -> std::optional<TValueLimits> {
    if (set.ListIndex() == 1)
      return TValueLimits{0.1f, 1.0f};
    return std::nullopt;
  };
  Bind(0, 0);
  TInstrumentViewSetup setup(host.Lists, limits);
  setup.Load(in);
  EXPECT_EQ(setup.MinBounds(), (TEditBounds{-1000, 90}));
  EXPECT_EQ(setup.MaxBounds(), (TEditBounds{10, 10000}));
  setup.SetScaleMin(95);  // would cross: kept 10 below Scale Max
  EXPECT_EQ(setup.Settings().ScaleMin, 90);
  setup.SetScaleMax(-5000);
  EXPECT_EQ(setup.Settings().ScaleMax, 100);

  setup.ChooseSet(1);  // an instrument: bounded and filled by its limits
  EXPECT_NEAR(setup.Settings().ScaleMin, 0.1, 1e-6);
  EXPECT_NEAR(setup.Settings().ScaleMax, 1.0, 1e-6);
  for (double v : {-3.0, 0.5, 7.0}) {
    setup.SetScaleMin(v);
    setup.SetScaleMax(v);
    EXPECT_LT(setup.Settings().ScaleMin, setup.Settings().ScaleMax) << v;
    EXPECT_GE(setup.Settings().ScaleMin, 0.1 - 1e-6);
    EXPECT_LE(setup.Settings().ScaleMax, 1.0 + 1e-6);
  }
  setup.ChooseSet(0);  // no instrument: the edits' own range again
  EXPECT_EQ(setup.MaxBounds().Hi, 10000);
}

TEST_F(InstrumentTest, SetupApplyBindsAndSetsTheRange) {
  Bind(0, 0);
  in.SetPosition(40);
  in.SetPosition(70);
  TInstrumentViewSetup setup(host.Lists, nullptr);
  setup.Load(in);
  EXPECT_FALSE(setup.Apply(in));  // nothing changed
  setup.ChooseSet(1);
  setup.ChooseTrack(1);
  setup.Edit().HoldMode = hmLine;
  setup.Edit().Colors.Needle = clBlue;
  setup.SetScaleMax(500);
  setup.SetScaleMin(-20);
  EXPECT_TRUE(setup.Apply(in));
  EXPECT_TRUE(setup.State().ViewChanged());
  EXPECT_EQ(in.Binding().TrackList(), list.get());
  EXPECT_EQ(in.Binding().ListIdx(), 1);
  EXPECT_EQ(in.Binding().EntryIdx(), 1);
  EXPECT_EQ(in.Legend(), "Tint");
  EXPECT_EQ(in.HoldMode(), hmLine);
  EXPECT_EQ(in.Colors().Needle, clBlue);
  EXPECT_EQ(in.Min(), -20.0f);
  EXPECT_EQ(in.Max(), 500.0f);
  EXPECT_EQ(in.HoldMin(), in.HoldMax());  // the new range reset the hold
}
