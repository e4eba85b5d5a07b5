#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/CustomAxis.h"
#include "ViewsTestSupport.h"

namespace {

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  double date = 0, time = 0;
  EncodeDate(y, mo, d, date);
  EncodeTime(h, mi, s, ms, time);
  return date + time;
}

constexpr double kSecond = 1.0 / 86400;

class AxisTest : public testing::Test {
protected:
  void SetUp() override {
    axis.SetTextMetrics(&metrics);
    axis.SetFormatProfile(&profile);
  }
  // 300 pixels long; the thickness is the axis's own business.
  void Vertical() {
    axis.SetOrientation(orVertical);
    axis.SetSize(40, 300);
  }
  void Horizontal() {
    axis.SetOrientation(orHorizontal);
    axis.SetSize(300, 40);
  }
  std::vector<double> TickValues() const {
    std::vector<double> v;
    for (const auto& t : axis.MainTicks())
      v.push_back(t.Value);
    return v;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> v;
    for (const auto& t : axis.MainTicks())
      v.push_back(t.Label);
    return v;
  }

  TFixedMetrics metrics;
  TFormatProfile profile = TFormatProfile::Pinned();
  TCustomAxis axis{"YAxis"};
};

std::vector<double> Series(double first, double step, int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i)
    v.push_back(first + i * step);
  return v;
}

}  // namespace

// Label pitch 1.5 x 13 = 19 px on a usable length of 300 - 20 - 20 = 260 px
// gives 13 labels' room; the step follows from the range.
TEST_F(AxisTest, NumberTicksOnVerticalAxis) {
  struct TCase {
    double origin, end, step;
    std::vector<double> ticks;
    std::string firstLabel, lastLabel;
  } cases[] = {
      {0, 100, 10, Series(0, 10, 11), "0", "100"},
      {-50, 50, 10, Series(-50, 10, 11), "-50", "50"},
      {20, 80, 5, Series(20, 5, 13), "20", "80"},
      {-80, -20, 5, Series(-80, 5, 13), "-80", "-20"},
      // 2.5 does not show with the range's 0 decimals: one more decimal
      {0, 30, 2.5, Series(0, 2.5, 13), "0.0", "30.0"},
      {0, 1, 0.1, Series(0, 0.1, 11), "0.0", "1.0"},
      {23, 77, 5, Series(25, 5, 11), "25", "75"},
  };
  Vertical();
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin << " .. " << c.end);
    axis.SetRange(c.end, c.origin);
    EXPECT_EQ(axis.UsableLength(), 260);
    EXPECT_DOUBLE_EQ(axis.Step(), c.step);
    const std::vector<double> ticks = TickValues();
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
    EXPECT_EQ(Labels().front(), c.firstLabel);
    EXPECT_EQ(Labels().back(), c.lastLabel);
    // along a vertical axis pixels grow downwards
    EXPECT_EQ(axis.MainTicks().front().Pixel, axis.ValueToPixel(c.ticks.front()));
    EXPECT_GT(axis.MainTicks().front().Pixel, axis.MainTicks().back().Pixel);
  }
}

TEST_F(AxisTest, HorizontalPitchFollowsLabelWidth) {
  Horizontal();
  axis.SetRange(100, 0);
  // "100" is 21 px wide, + 5 = 26 px pitch, 10 labels on 260 px: step 20
  EXPECT_DOUBLE_EQ(axis.Step(), 20);
  EXPECT_EQ(TickValues(), Series(0, 20, 6));
  EXPECT_EQ(axis.MainTicks()[1].Pixel, 52);
}

TEST_F(AxisTest, SubTicksHalveWhileWideEnough) {
  Vertical();
  axis.SetRange(100, 0);  // a step of 10 spans 26 px: no sub-division
  EXPECT_DOUBLE_EQ(axis.SubStep(), 10);
  // "100000" needs a pitch of 47 px: 5 labels, step 25000 = 65 px, halved
  // once (32.5 px); a second halving would span less than 30 px
  Horizontal();
  axis.SetRange(100000, 0);
  EXPECT_DOUBLE_EQ(axis.Step(), 25000);
  EXPECT_DOUBLE_EQ(axis.SubStep(), 12500);
  EXPECT_EQ(axis.SubTicks().size(), 8u);  // from 12500 to 100000
}

TEST_F(AxisTest, RangeSettersKeepOriginBelowEnd) {
  int ranges = 0;
  axis.OnNewRange = [&] { ++ranges; };
  axis.SetOrigin(100);
  axis.SetOrigin(150);
  axis.SetEndVal(0);
  axis.SetRange(10, 10);
  axis.SetRange(10, 20);
  axis.SetRange(NAN, 0);
  EXPECT_EQ(ranges, 0);
  EXPECT_EQ(axis.Origin(), 0);
  EXPECT_EQ(axis.EndVal(), 100);
  axis.SetOrigin(99);
  axis.SetRange(-5, -10);
  EXPECT_EQ(ranges, 2);
  EXPECT_EQ(axis.Origin(), -10);
  EXPECT_EQ(axis.EndVal(), -5);
}

TEST_F(AxisTest, MappingsAndClamp) {
  Vertical();
  axis.SetRange(100, 0);
  EXPECT_EQ(axis.DataToPixel(0), 260);
  EXPECT_EQ(axis.DataToPixel(50), 130);
  EXPECT_EQ(axis.DataToPixel(100), 0);
  EXPECT_EQ(axis.DataToPixel(1e9), -10000);
  EXPECT_EQ(axis.DataToPixel(-1e9), 10000);
  EXPECT_EQ(axis.DataToPixel(NAN), 10000);
  EXPECT_EQ(axis.ValueToPixel(200), -260);  // display mapping is not clamped
  for (int p = 0; p <= 260; ++p) {
    ASSERT_EQ(axis.ValueToPixel(axis.PixelToValue(p)), p);
    ASSERT_EQ(axis.DataToPixel(axis.PixelToData(p)), p);
  }
  EXPECT_DOUBLE_EQ(axis.PixelToValue(260), 0);
  EXPECT_DOUBLE_EQ(axis.PixelToValue(0), 100);

  // Display 0..100 with factor 10^1 x 2 and offset 5 shows data 5..10.
  Horizontal();
  axis.SetExponent(1);
  axis.SetDataFact(2);
  axis.SetDataOffs(5);
  EXPECT_DOUBLE_EQ(axis.DataOrigin(), 5);
  EXPECT_DOUBLE_EQ(axis.DataEnd(), 10);
  EXPECT_EQ(axis.DataToPixel(7.5), 130);
  EXPECT_DOUBLE_EQ(axis.PixelToData(130), 7.5);
  EXPECT_EQ(axis.DataToPixel(1e9), 10000);
  EXPECT_EQ(axis.ExponentText(), "*10");
  axis.SetExponent(3);
  EXPECT_EQ(axis.ExponentText(), "*1000");
  axis.SetExponent(-2);
  EXPECT_EQ(axis.ExponentText(), "*0.01");
  axis.SetExponent(0);
  EXPECT_EQ(axis.ExponentText(), "");
  axis.SetDataFact(0);  // refused: it would divide by zero
  EXPECT_DOUBLE_EQ(axis.DataFact(), 2);
}

TEST_F(AxisTest, TinyOrMinimisedAxisHasNoTicksAndNoFault) {
  Vertical();
  for (int length : {0, 1, 20, 40, 41, 45}) {
    SCOPED_TRACE(length);
    axis.SetSize(40, length);
    if (axis.UsableLength() <= 0) {
      EXPECT_TRUE(axis.MainTicks().empty());
      EXPECT_TRUE(axis.SubTicks().empty());
    }
    for (const auto& t : axis.MainTicks()) {
      EXPECT_GE(t.Pixel, 0);
      EXPECT_LE(t.Pixel, axis.UsableLength());
    }
    EXPECT_TRUE(std::isfinite(axis.PixelToValue(0)));
    EXPECT_TRUE(std::isfinite(axis.PixelToData(3)));
  }
  // without text metrics the pitch is 0: still a bounded number of ticks
  axis.SetTextMetrics(nullptr);
  axis.SetSize(40, 300);
  EXPECT_LE(axis.MainTicks().size(), 262u);
}

TEST_F(AxisTest, TimeFormatsAndCutOrigin) {
  const double t0 = At(2024, 3, 15, 10, 0, 17, 345);
  struct TCase {
    const char* name;
    double range;
    int format;
    double cutOrigin;
    std::string firstLabel;
    std::string unit;
  } cases[] = {
      {"3 seconds", 3 * kSecond, 1, At(2024, 3, 15, 10, 0, 17, 340), "10:00:17.3", "15.03.2024"},
      {"1 second", 1 * kSecond, 1, At(2024, 3, 15, 10, 0, 17, 300), "10:00:17.3", "15.03.2024"},
      {"10 minutes", 600 * kSecond, 2, At(2024, 3, 15, 10, 0, 17), "10:00:17", "15.03.2024"},
      {"2 hours", 7200 * kSecond, 3, At(2024, 3, 15, 10, 0), "10:00", "15.03.2024"},
      {"1.5 days", 1.5, 4, At(2024, 3, 15, 10), "15.03. 10:00", "2024"},
      {"3 days", 3, 5, At(2024, 3, 15), "15.03.", "2024"},
      {"400 days", 400, 6, At(2024, 3, 15), "15.03.24", ""},
  };
  Horizontal();
  axis.SetScaleMode(smTimeAbsolute);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    axis.SetRange(t0 + c.range, t0);
    EXPECT_EQ(axis.TimeFormat(), c.format);
    EXPECT_NEAR(axis.Origin(), c.cutOrigin, 1e-9 * kSecond);
    EXPECT_NEAR(axis.Range(), c.range, 1e-6 * kSecond);  // the range keeps its length
    ASSERT_FALSE(axis.MainTicks().empty());
    EXPECT_EQ(axis.MainTicks().front().Label, c.firstLabel);
    EXPECT_EQ(axis.UnitText(), c.unit);
  }
}

TEST_F(AxisTest, TimeStepsStayOnTheirGrid) {
  const double t0 = At(2024, 3, 15, 10, 0, 0);
  Horizontal();
  axis.SetScaleMode(smTimeAbsolute);
  // 10 minutes: steps of 1, 2, 5, 10, 15, 20, 30 s or whole minutes
  for (int width : {150, 200, 300, 600, 1200, 2400, 4800}) {
    SCOPED_TRACE(width);
    axis.SetSize(width, 40);
    axis.SetRange(t0 + 600 * kSecond, t0);
    ASSERT_EQ(axis.TimeFormat(), 2);
    const long secs = std::lround(axis.Step() / kSecond);
    EXPECT_NEAR(axis.Step() / kSecond, secs, 1e-6);
    const std::vector<long> grid = {1, 2, 5, 10, 15, 20, 30};
    EXPECT_TRUE(std::find(grid.begin(), grid.end(), secs) != grid.end() || secs % 60 == 0) << secs;
    // neighbouring labels differ
    const auto labels = Labels();
    for (size_t i = 1; i < labels.size(); ++i)
      EXPECT_NE(labels[i], labels[i - 1]);
  }
  // 3 days: whole days
  axis.SetSize(300, 40);
  axis.SetRange(t0 + 3, t0);
  EXPECT_EQ(axis.TimeFormat(), 5);
  EXPECT_DOUBLE_EQ(axis.Step(), 1.0);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"15.03.", "16.03.", "17.03.", "18.03."}));
}

TEST_F(AxisTest, TimeLabelsWithSlashDateSeparator) {
  profile.DateSeparator = "/";
  const double t0 = At(2024, 3, 15, 14, 0, 0);
  Horizontal();
  axis.SetScaleMode(smTimeAbsolute);
  axis.SetRange(t0 + 600 * kSecond, t0);
  EXPECT_EQ(axis.MainTicks().front().Label, "02:00:00 PM");
  axis.SetRange(t0 + 3, t0);
  EXPECT_EQ(axis.MainTicks().front().Label, "03/15/");
  axis.SetRange(t0 + 400, t0);
  EXPECT_EQ(axis.MainTicks().front().Label, "24/03/15/");
}

TEST_F(AxisTest, RelativeTimeHasTicksWithoutLabels) {
  Horizontal();
  axis.SetScaleMode(smTimeRelativ);
  axis.SetRange(600 * kSecond, 0);
  ASSERT_FALSE(axis.MainTicks().empty());
  for (const auto& t : axis.MainTicks())
    EXPECT_EQ(t.Label, "");
}

TEST_F(AxisTest, AutoAdjustSizesThicknessToTexts) {
  Vertical();
  axis.SetRange(100, 0);
  // name 13 + widest label "100" 21 + offset 3 + tick 5 + 1
  EXPECT_EQ(axis.Width(), 13 + 21 + 3 + 5 + 1);
  EXPECT_EQ(axis.Height(), 300);
  int sizeChanges = 0;
  axis.OnSizeChanged = [&] { ++sizeChanges; };
  axis.SetRange(10000, 0);
  EXPECT_EQ(axis.Width(), 13 + 35 + 3 + 5 + 1);
  EXPECT_EQ(sizeChanges, 1);

  Horizontal();
  TGraphText unit = axis.ScaleUnit();
  unit.Caption = "s";
  axis.SetScaleUnit(unit);
  // name 13 + unit 13 + label 13 + offset 3 + tick 5 + 1
  EXPECT_EQ(axis.Height(), 13 + 13 + 13 + 3 + 5 + 1);

  axis.SetAutoAdjust(false);
  axis.SetSize(300, 100);
  EXPECT_EQ(axis.Height(), 100);  // thick enough: left alone
  axis.SetSize(300, 10);
  EXPECT_EQ(axis.Height(), axis.NeededThickness());  // too thin: widened
}

TEST_F(AxisTest, MirrorFollowsWithOppositeFlip) {
  TCustomAxis mirror("YAxis2");
  axis.SetRange(50, -50);
  axis.SetColAxis(clRed);
  axis.SetMirrorAxis(&mirror);
  EXPECT_EQ(mirror.Origin(), -50);
  EXPECT_EQ(mirror.EndVal(), 50);
  EXPECT_TRUE(mirror.Flip());
  axis.SetRange(10, 0);
  axis.SetTicLength(8);
  EXPECT_EQ(mirror.EndVal(), 10);
  EXPECT_EQ(mirror.TicLength(), 8);
  EXPECT_EQ(mirror.ColAxis(), clRed);
}

TEST_F(AxisTest, ShiftMovesByWholePixelsFromTheThreshold) {
  const double t0 = At(2024, 3, 15, 10, 0, 0);
  Horizontal();
  axis.SetScaleMode(smTimeAbsolute);
  axis.SetRange(t0 + 180 * kSecond, t0);  // 3 minutes on 260 px
  const double perPixel = axis.Range() / axis.UsableLength();
  const auto before = axis.MainTicks();
  int shifted = 0;
  axis.OnScaleShift = [&](int px) { shifted = px; };

  EXPECT_EQ(axis.ShiftFor(axis.EndVal() + 1.0 * perPixel), 0);  // 2 px: below the threshold of 3
  EXPECT_EQ(axis.Origin(), t0);

  const int px = axis.ShiftFor(axis.EndVal() + 10.2 * perPixel);
  EXPECT_EQ(px, 11);  // pixel L + 10, shifted so that it lands on L - 1
  EXPECT_EQ(shifted, 11);
  EXPECT_NEAR(axis.Origin(), t0 + 11 * perPixel, 1e-9 * kSecond);
  EXPECT_NEAR(axis.Range(), 180 * kSecond, 1e-6 * kSecond);
  // surviving ticks moved left by exactly the shift
  for (const auto& t : axis.MainTicks()) {
    auto old = std::find_if(before.begin(), before.end(), [&](const auto& b) { return std::fabs(b.Value - t.Value) < 1e-9; });
    if (old != before.end()) {
      EXPECT_EQ(t.Pixel, old->Pixel - 11);
    }
    EXPECT_GE(t.Pixel, 0);
  }
}

TEST_F(AxisTest, PersistenceKeysAndOrder) {
  TTempDir dir;
  TIniFile ini(dir.File("axis.cfg"));
  axis.SetRange(80, 20);
  axis.SetExponent(2);
  axis.SetDataOffs(1.5);
  axis.SetColGrid(clRed);
  TGraphText name = axis.AxisName();
  name.Caption = "Temperature";
  axis.SetAxisName(name);
  axis.WriteToIni(ini, "vfGraph");

  std::vector<std::string> expected;
  for (const char* font : {"Name", "Scale", "Unit", "Exp"})
    for (const char* k : {"Charset", "Name", "Color", "Size", "Style"})
      expected.push_back(std::string("YAxis") + font + k);
  for (const char* k : {"Name", "Unit", "Origin", "Delta", "Exponent", "DataOffs", "DataFact", "ShiftTreshHold",
                        "ColGrid", "ColSubGrid", "ColAxis", "ColBackGround"})
    expected.push_back(std::string("YAxis") + k);
  EXPECT_EQ(ini.ReadSection("vfGraph"), expected);
  EXPECT_EQ(ini.ReadString("vfGraph", "YAxisNameName"), "Arial");
  EXPECT_EQ(ini.ReadString("vfGraph", "YAxisName"), "Temperature");
  EXPECT_EQ(ini.ReadString("vfGraph", "YAxisDelta"), "60");

  TCustomAxis back("YAxis");
  back.ReadFromIni(ini, "vfGraph");
  EXPECT_EQ(back.Origin(), 20);
  EXPECT_EQ(back.EndVal(), 80);
  EXPECT_EQ(back.Exponent(), 2);
  EXPECT_EQ(back.DataOffs(), 1.5);
  EXPECT_EQ(back.ColGrid(), clRed);
  EXPECT_EQ(back.AxisName(), axis.AxisName());

  // a section without the keys: fonts take the fixed defaults, the rest stays
  TCustomAxis bare("XAxis");
  bare.SetRange(5, 1);
  bare.ReadFromIni(ini, "Other");
  EXPECT_EQ(bare.AxisName().Font.Name, "MS Sans Serif");
  EXPECT_EQ(bare.AxisName().Caption, "Axis");
  EXPECT_EQ(bare.Origin(), 1);
  EXPECT_EQ(bare.EndVal(), 5);
}
