#include <gtest/gtest.h>

#include <cmath>

#include "recording/IniFile.h"
#include "views/CustomSetValueBar.h"
#include "views/SetValueViewSetup.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"



namespace {

const std::string kDegC = "\xC2\xB0" "C";
const std::string kDegF = "\xC2\xB0" "F";

class SetValueTest : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    axis.SetTextMetrics(&metrics);
    axis.SetSize(40, 220);  // usable: 220 - 0 - 20 pixels
  }
  void Bind(int set = 0, int track = 0) {
    bar.Binding().SetListIdx(set);
    bar.Binding().SetEntryIdx(track);
    bar.Binding().SetTrackList(list.get());
  }
  int Y(double v) const { return axis.ValueToPixel(v) + axis.SpaceEndVal(); }

  TFixedMetrics metrics;
  TCustomAxis axis{"AxisLeft"};
  TManualTimer timer;
  TCustomSetValueBar bar{axis, timer, &host};
};

}  // namespace

TEST_F(SetValueTest, BarFromSetValueToPosition) {
  EXPECT_EQ(axis.Origin(), 0);
  EXPECT_EQ(axis.EndVal(), 100);
  EXPECT_EQ(axis.SpaceOrigin(), 0);
  const TCustomSetValueBar::TStyle& style = bar.Style();
  struct TCase {
    float position;
    int y1, y2;
    TColor fill;
  } cases[] = {
      {70, Y(70), Y(50), style.UpperBar},
      {30, Y(50), Y(30), style.LowerBar},
      {150, Y(100), Y(50), style.UpperBar},  // clipped at the axis end
      {-80, Y(50), Y(0), style.LowerBar},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.position);
    bar.SetPosition(c.position);
    const TSetValueRows r = bar.Rows(220);
    EXPECT_EQ(r.Y1, c.y1);
    EXPECT_EQ(r.Y2, c.y2);
    EXPECT_EQ(r.Fill, c.fill);
    EXPECT_EQ(r.CenterY, Y(50));
  }
  EXPECT_EQ(Y(100), 20);
  EXPECT_EQ(Y(0), 220);
}

TEST_F(SetValueTest, HoldAndUnitChange) {
  for (float v : {40.0f, 80.0f, 60.0f})
    bar.SetPosition(v);
  EXPECT_EQ(bar.HoldMax(), 80);
  EXPECT_EQ(bar.HoldMin(), 40);
  EXPECT_EQ(bar.Rows(220).HoldMaxY, Y(80));
  EXPECT_EQ(bar.Rows(220).HoldMinY, Y(40));
  bar.ResetHold();
  EXPECT_EQ(bar.HoldMax(), 50);
  EXPECT_EQ(bar.HoldMin(), 50);
  bar.SetHoldModeEnabled(false);
  EXPECT_FALSE(bar.Rows(220).HoldMaxY);

  bar.SetLimits({10, 20, 80, 90});
  bar.SetScaleStr("\xB0" "F");
  EXPECT_EQ(bar.ScaleStr(), kDegF);
  EXPECT_FLOAT_EQ(bar.SetValue(), 122);
  EXPECT_FLOAT_EQ(bar.Delta(), 180);
  EXPECT_FLOAT_EQ(bar.Position(), 122);
  EXPECT_FLOAT_EQ(bar.HoldMax(), 122);
  EXPECT_DOUBLE_EQ(axis.Origin(), 32);
  EXPECT_DOUBLE_EQ(axis.EndVal(), 212);
  EXPECT_EQ(axis.ScaleUnit().Caption, kDegF);
  EXPECT_FLOAT_EQ(bar.Limits()[3], 194);
  bar.SetScaleStr(kDegC);
  EXPECT_NEAR(bar.SetValue(), 50, 1e-4);
  EXPECT_NEAR(bar.Delta(), 100, 1e-4);
}

TEST_F(SetValueTest, DeltaAboveZeroOnly) {
  for (float d : {0.0f, -5.0f, std::nanf("")})
    EXPECT_FALSE(bar.SetDelta(d)) << d;
  EXPECT_EQ(bar.Delta(), 100);
  TTempDir dir;
  TIniFile ini(dir.File("v.cfg"));
  ini.WriteString("v", "Delta", "-5");
  ini.WriteString("v", "SetValue", "20");
  bar.ReadFromIni(ini, "v", "OrbSetValueBar1");
  EXPECT_EQ(bar.Delta(), 100);
  EXPECT_EQ(bar.SetValue(), 20);
  EXPECT_EQ(axis.Origin(), -30);
}

TEST_F(SetValueTest, CaptionPanelTakesTheAlarmColour) {
  host.Colors.Colors = {1, 2, 3, 4, 5};
  list->Sets(0)->SetTrackAlarms(0, {10, 20, 80, 90});
  Bind();
  EXPECT_EQ(bar.Caption(), "Device 1");
  EXPECT_EQ(bar.Legend(), "Tobj");
  EXPECT_EQ(bar.Limits(), (TTrackAlarms{10, 20, 80, 90}));
  EXPECT_EQ(bar.Style().Alarm, (std::array<TColor, 4>{1, 2, 4, 5}));
  Add(0, 95);
  bar.Refresh();
  EXPECT_EQ(bar.Position(), 95);
  EXPECT_EQ(bar.AlarmStatus(), asAlarmHigh);
  EXPECT_EQ(bar.CaptionColor(), 5u);
  EXPECT_EQ(bar.Hint(), "95.0 " + kDegC);
  bar.SetAlarmColorMode(OrbSetValueBar::acFontColor);  // stored, changes nothing here
  EXPECT_EQ(bar.CaptionColor(), bar.Style().Back);
  bar.SetAlarmColorMode(OrbSetValueBar::acBackground);
  Add(0, 50);
  bar.Refresh();
  EXPECT_EQ(bar.CaptionColor(), bar.Style().Back);

  list->SetListCount(0);  // the set goes: no bar
  const TSetValueRows r = bar.Rows(220);
  EXPECT_EQ(r.Y1, r.Y2);
  EXPECT_EQ(bar.Hint(), "");
}

TEST_F(SetValueTest, KeyOrderRoundTripAndMissingKeys) {
  TTempDir dir;
  TIniFile ini(dir.File("view.cfg"));
  Bind(1, 1);
  bar.SetDelta(40);
  bar.SetSetValue(300);
  TCustomSetValueBar::TStyle s = bar.Style();
  s.UpperBar = clBlue;
  s.CenterLineWidth = 7;
  bar.SetStyle(s);
  TFontRecord font = TFontRecord::Make("Courier", 12);
  bar.SetLegendFont(font);
  bar.WriteToIni(ini, "vfSetValueView", "OrbSetValueBar1");
  const std::vector<std::string> expected = {
      "OrbSetValueBar1Charset", "OrbSetValueBar1Name", "OrbSetValueBar1Color", "OrbSetValueBar1Size",
      "OrbSetValueBar1Style", "SetValue", "Delta", "HoldModeEnabled", "Caption", "Legend", "List", "Entry",
      "AlarmColorMode", "ColorBack", "ColorLowerBar", "ColorUpperBar", "CenterLineColor", "CenterLineWidth",
      "HoldLineWidth", "TrackList"};
  EXPECT_EQ(ini.ReadSection("vfSetValueView"), expected);

  TCustomAxis otherAxis("AxisLeft");
  TManualTimer t;
  TCustomSetValueBar back(otherAxis, t, &host);
  back.ReadFromIni(ini, "vfSetValueView", "OrbSetValueBar1");
  EXPECT_EQ(back.Binding().TrackList(), list.get());
  EXPECT_EQ(back.Binding().ListIdx(), 1);
  EXPECT_EQ(back.Binding().EntryIdx(), 1);
  EXPECT_EQ(back.Delta(), 40);
  EXPECT_EQ(back.SetValue(), 300);
  EXPECT_EQ(back.Style(), bar.Style());
  EXPECT_EQ(back.LegendFont().Name, "Courier");
  EXPECT_EQ(back.Legend(), "Tint");

  // missing keys keep what the control holds, the font too
  TIniFile sparse(dir.File("sparse.cfg"));
  sparse.WriteString("v", "OrbSetValueBar1Size", "14");
  sparse.WriteString("v", "CenterLineWidth", "99");
  back.ReadFromIni(sparse, "v", "OrbSetValueBar1");
  EXPECT_EQ(back.Style().UpperBar, clBlue);
  EXPECT_EQ(back.Style().CenterLineWidth, 7);
  EXPECT_EQ(back.LegendFont().Name, "Courier");
  EXPECT_EQ(back.LegendFont().Size, 14);
}

// ---- setup dialog ----------------------------------------------------------

TEST_F(SetValueTest, SetupBoundsFromTheInstrument) {
  auto limits = [](const TTracks& set, int) -> std::optional<TValueLimits> {
    if (set.ListIndex() == 1)
      return TValueLimits{0, 500};
    return TValueLimits{0.1f, 1.0f};
  };
  Bind(1, 0);
  TSetValueViewSetup setup(host.Lists, limits);
  setup.Load(bar);
  EXPECT_EQ(setup.DeltaBounds(), (TEditBounds{4, 500}));
  EXPECT_EQ(setup.SetValueBounds(), (TEditBounds{0, 500}));
  setup.SetDelta(-3);
  EXPECT_EQ(setup.Settings().Delta, 4);
  setup.ChooseSet(0);  // a span below 4: the edit spans it all
  EXPECT_NEAR(setup.DeltaBounds().Lo, 0.9, 1e-6);
  EXPECT_NEAR(setup.Settings().Delta, 0.9, 1e-6);
  EXPECT_NEAR(setup.Settings().SetValue, 0.55, 1e-6);
  setup.SetDelta(0);
  EXPECT_GT(setup.Settings().Delta, 0);

  EXPECT_TRUE(setup.Apply(bar));
  EXPECT_EQ(bar.Binding().ListIdx(), 0);
  EXPECT_NEAR(bar.Delta(), 0.9, 1e-6);
  EXPECT_NEAR(bar.SetValue(), 0.55, 1e-6);
  EXPECT_EQ(TSetValueViewSetup::ItemWidth(3), 7);
  EXPECT_EQ(TSetValueViewSetup::WidthItem(5), 2);
}

TEST_F(SetValueTest, SetupWithoutInstrumentRefusesNoDelta) {
  Bind(0, 0);
  TSetValueViewSetup setup(host.Lists, nullptr);
  setup.Load(bar);
  setup.SetDelta(-10);
  EXPECT_GT(setup.Settings().Delta, 0);
  bar.SetPosition(70);
  setup.Edit().Style.UpperBar = clAqua;
  EXPECT_TRUE(setup.Apply(bar));
  EXPECT_EQ(bar.Style().UpperBar, clAqua);
  EXPECT_EQ(bar.HoldMax(), bar.SetValue());  // same track: the hold starts again
}

// What a new view takes from a track's or an instrument's range: the "no
// range" marks and inverted or empty ranges leave the control's own.
TEST(UsableLimits, MarksAndInvertedRangesGiveNone) {
  const struct {
    float lo, hi;
    bool usable;
  } cases[] = {{0, 600, true},
               {-50, 150, true},
               {DefaultDynRangeMin, DefaultDynRangeMax, false},
               {0, DefaultDynRangeMax, false},
               {100, 0, false},
               {5, 5, false},
               {std::nanf(""), 1, false}};
  for (const auto& c : cases)
    EXPECT_EQ(UsableLimits(c.lo, c.hi).has_value(), c.usable) << c.lo << " " << c.hi;
}
