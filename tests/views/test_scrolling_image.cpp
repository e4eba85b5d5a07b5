#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording/IniFile.h"
#include "views/CustomScrollingImage.h"
#include "views/ScrollingImageSetup.h"
#include "views/controls/JpegFile.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

const std::string kDegF = "\xC2\xB0" "F";

class ScrollingImageTest : public TTrackListFixture {
protected:
  void SetUp() override {
    TTrackListFixture::SetUp();
    axis.SetAutoAdjust(false);
    axis.SetSize(40, 200);
    image.SetSize(400, 300);
  }
  // One sample of set s at the current clock, then the clock moves on.
  void Sample(int s, float v0, float v1 = 0.0f, int stepMs = 100) {
    Add(s, v0, v1);
    now += stepMs;
  }
  std::vector<std::uint8_t> Row(int r) const {
    std::vector<std::uint8_t> row;
    for (int c = 0; c < image.PixelCount(); ++c)
      row.push_back(image.Pixel(c, r));
    return row;
  }
  std::vector<std::uint8_t> Bottom() const { return Row(TCustomScrollingImage::Rows - 1); }

  std::int64_t now = 1000000;
  TCustomAxis axis{"AxisLeft"};
  TFixedMetrics metrics;
  TCustomScrollingImage image{axis, &metrics, &host, [this] { return now; }};
  int rows = 0;
};

}  // namespace

TEST(ProfilePalette, AnchorsExactAndARampBetween) {
  const TProfilePalette& p = ProfilePalette();
  ASSERT_EQ(p.size(), 236u);
  EXPECT_EQ(p[0], RGBColor(0, 0, 0));
  EXPECT_EQ(p[10], RGBColor(0, 4, 97));
  EXPECT_EQ(p[120], RGBColor(162, 77, 0));
  EXPECT_EQ(p[230], RGBColor(255, 251, 235));
  EXPECT_EQ(p[235], RGBColor(255, 255, 255));
  // Each channel between its anchors, linear, halves up: 0 → 97 over ten
  // steps gives 48.5 → 49 half way.
  EXPECT_EQ(ColorBlue(p[5]), 49);
  EXPECT_EQ(ColorGreen(p[5]), 2);
  for (int i = 0; i < 235; ++i) {
    const int lo = i / 10 * 10, hi = std::min(lo + 10, 235);
    for (auto ch : {ColorRed, ColorGreen, ColorBlue}) {
      const int a = ch(p[lo]), b = ch(p[hi]), v = ch(p[i]);
      EXPECT_GE(v, std::min(a, b)) << i;
      EXPECT_LE(v, std::max(a, b)) << i;
    }
  }
}

TEST_F(ScrollingImageTest, ValuesToPaletteIndexes) {
  struct {
    double min, max, value;
    int index;
  } cases[] = {
      {0, 100, 50, 118},     // 117.5: halves to even
      {0, 100, 30, 70},      // 70.5
      {0, 100, 100, 235},    {0, 100, 1000, 235},  {0, 100, -5, 0},
      {0, 100, 49.6, 118},   // the value is rounded to an integer first
      {-50, 150, 50, 118},   // (50 + 50) · 235 / 200
      {0, 100, std::numeric_limits<double>::quiet_NaN(), 0},
      {0, 100, std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    image.SetRange(c.max, c.min);
    EXPECT_EQ(image.IndexOf(c.value), c.index) << c.min << ".." << c.max << ": " << c.value;
  }
  // A range that is none leaves the axis as it was.
  image.SetRange(150, -50);
  image.SetRange(0, 100);
  image.SetRange(std::numeric_limits<double>::infinity(), 0);
  image.SetRange(5, 5);
  EXPECT_EQ(axis.Origin(), -50.0);
  EXPECT_EQ(axis.EndVal(), 150.0);
  EXPECT_DOUBLE_EQ(image.Factor(), 235.0 / 200.0);
}

// Columns from sets 0, 1, 0, 1: a row comes when set 1 (the last column's)
// reports; set 0's columns give their latest values.
TEST_F(ScrollingImageTest, RowsComeWithTheLastColumnsSet) {
  image.SetColumns({0, 1, 0, 1});
  image.SetEntries({0, 0, 1, 1});
  image.SetTrackList(list.get());
  image.OnRowAdded = [this] { ++rows; };
  Sample(0, 50, 30);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(image.PendingRow(), (std::vector<std::uint8_t>{118, 0, 70, 0}));
  Sample(1, 100, -5);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Bottom(), (std::vector<std::uint8_t>{118, 235, 70, 0}));
  EXPECT_EQ(Row(TCustomScrollingImage::Rows - 2), std::vector<std::uint8_t>(4, 0));
}

TEST_F(ScrollingImageTest, IntervalSpacesTheRows) {
  image.SetColumns({0});
  image.SetInterval(1000);
  image.SetTrackList(list.get());
  std::vector<std::int64_t> times;
  image.OnRowAdded = [&] { times.push_back(now); };
  for (int i = 0; i < 40; ++i)
    Sample(0, 20);
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_EQ(times[i] - times[i - 1], 1100);  // more than the interval must have passed
}

TEST_F(ScrollingImageTest, Row257PushesTheFirstOut) {
  image.SetColumns({0});
  image.SetTrackList(list.get());
  Sample(0, 100);  // the first row: white
  for (int i = 1; i < TCustomScrollingImage::Rows; ++i)
    Sample(0, 0);
  EXPECT_EQ(image.Pixel(0, 0), 235);
  Sample(0, 0);
  EXPECT_EQ(image.Pixel(0, 0), 0);
}

TEST_F(ScrollingImageTest, FahrenheitConvertsTheRangeNotTheRows) {
  image.SetColumns({0, 1});
  image.SetTrackList(list.get());
  Sample(0, 40);
  Sample(1, 60);
  const std::vector<std::uint8_t> before(image.ImageBits(), image.ImageBits() + image.Stride() * 256);
  list->Sets(1)->SetScaleStr(0, kDegF);
  list->Sets(1)->NotifyScaleStr();
  EXPECT_DOUBLE_EQ(axis.Origin(), 32.0);
  EXPECT_DOUBLE_EQ(axis.EndVal(), 212.0);
  EXPECT_EQ(axis.ScaleUnit().Caption, kDegF);
  EXPECT_EQ(image.ScaleStr(), kDegF);
  EXPECT_DOUBLE_EQ(image.Factor(), 235.0 / 180.0);
  EXPECT_EQ(std::vector<std::uint8_t>(image.ImageBits(), image.ImageBits() + image.Stride() * 256), before);
  list->Sets(0)->SetScaleStr(0, "\xB0" "C");  // as an instrument sends it
  list->Sets(0)->NotifyScaleStr();
  EXPECT_NEAR(axis.Origin(), 0.0, 1e-9);
  EXPECT_NEAR(axis.EndVal(), 100.0, 1e-9);
}

// Masks from a file of another line: short entry masks, tracks and sets
// the list lacks. Such columns keep their pending index.
TEST_F(ScrollingImageTest, MissingSetsAndTracksKeepTheirPendingIndex) {
  image.SetColumns({0, 7, 1, 0});
  image.SetEntries({9});
  EXPECT_EQ(image.EntryMask(), (std::vector<int>{9, 0, 0, 0}));
  image.SetTrackList(list.get());
  image.OnRowAdded = [this] { ++rows; };
  Sample(1, 50);
  Sample(0, 100);  // the last column's set
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(Bottom(), (std::vector<std::uint8_t>{0, 0, 118, 235}));
  image.SetEntries({0, 0, 0, 0, 5, 6});
  EXPECT_EQ(image.EntryMask().size(), 4u);
  EXPECT_EQ(image.Labels()[1], "");
  EXPECT_EQ(image.Labels()[2], "Device 2 Tobj");
}

TEST_F(ScrollingImageTest, KeysInOrderAndBack) {
  image.SetColumns({0, 1, 1});
  image.SetEntries({0, 0, 1});
  image.SetRange(850, -20.5);
  image.SetInterval(2500);
  image.SetLegendVisible(false);
  image.SetTrackList(list.get());
  TTempDir dir;
  TIniFile ini(dir.File("profile.cfg"));
  image.WriteToIni(ini, "vfScrollingImage");
  EXPECT_EQ(ini.ReadSection("vfScrollingImage"),
            (std::vector<std::string>{"Tmin", "Tmax", "TimeInterval", "IndexMask", "EntryMask", "TrackList",
                                      "PixelCount", "LegendVisible"}));
  EXPECT_EQ(ini.ReadString("vfScrollingImage", "IndexMask"), "0 1 1");
  EXPECT_EQ(ini.ReadString("vfScrollingImage", "EntryMask"), "0 0 1");

  TCustomAxis otherAxis{"AxisLeft"};
  TCustomScrollingImage copy{otherAxis, &metrics, &host, [this] { return now; }};
  copy.ReadFromIni(ini, "vfScrollingImage");
  EXPECT_EQ(copy.IndexMask(), image.IndexMask());
  EXPECT_EQ(copy.EntryMask(), image.EntryMask());
  EXPECT_EQ(copy.PixelCount(), 3);
  EXPECT_EQ(copy.Interval(), 2500u);
  EXPECT_FALSE(copy.LegendVisible());
  EXPECT_EQ(copy.TrackList(), list.get());
  EXPECT_DOUBLE_EQ(otherAxis.Origin(), -20.5);
  EXPECT_DOUBLE_EQ(otherAxis.EndVal(), 850.0);

  // An inverted range keeps the default axis; a pixel count unlike the
  // columns stops the rows.
  ini.WriteFloat("vfScrollingImage", "Tmin", 500.0);
  ini.WriteFloat("vfScrollingImage", "Tmax", 100.0);
  ini.WriteInteger("vfScrollingImage", "PixelCount", 5);
  TCustomAxis thirdAxis{"AxisLeft"};
  TCustomScrollingImage third{thirdAxis, &metrics, &host, [this] { return now; }};
  third.ReadFromIni(ini, "vfScrollingImage");
  EXPECT_EQ(thirdAxis.Origin(), 0.0);
  EXPECT_EQ(thirdAxis.EndVal(), 100.0);
  EXPECT_EQ(third.PixelCount(), 5);
  int thirdRows = 0;
  third.OnRowAdded = [&] { ++thirdRows; };
  Sample(1, 50);
  EXPECT_EQ(thirdRows, 0);
  EXPECT_EQ(third.PendingRow()[1], 118);
}

TEST_F(ScrollingImageTest, LabelsRunVerticallyWhenTheColumnsAreNarrow) {
  image.SetColumns({0, 1});
  image.SetTrackList(list.get());
  ASSERT_EQ(image.Labels(), (std::vector<std::string>{"Device 1 Tobj", "Device 2 Tobj"}));
  // 13 characters of 7 pixels: 91 + 4 fits a column of 400 - 3 - 66 = 331 / 2.
  const TScrollingImageLayout& l = image.Layout();
  EXPECT_EQ(l.Left, l.BarLeft + 16 + 8);
  EXPECT_EQ(l.BarLeft, 2 + axis.Width());
  EXPECT_FALSE(l.RotatedLabels);
  EXPECT_EQ(l.Bottom, 300 - 13 - 3);
  EXPECT_DOUBLE_EQ(image.ColumnCentre(1), l.Left + 1.5 * image.ColumnWidth());
  image.SetSize(200, 300);
  EXPECT_TRUE(image.Layout().RotatedLabels);
  EXPECT_EQ(image.Layout().Bottom, 300 - 91 - 3);
  image.SetLegendVisible(false);
  EXPECT_EQ(image.Layout().Bottom, 300 - 3);
  list->Sets(0)->SetCaption("Oven");
  EXPECT_EQ(image.Labels()[0], "Oven Tobj");
  list.reset();  // the list goes: the labels go with it
  EXPECT_EQ(image.TrackList(), nullptr);
  EXPECT_EQ(image.Labels(), (std::vector<std::string>{"", ""}));
}

TEST_F(ScrollingImageTest, NewProfileHasAColumnPerSet) {
  image.SetupNew(list.get(), [](int set) {
    TCustomScrollingImage::TSourceRange r;
    r.Valid = true;
    r.Min = set == 0 ? -30 : 0;
    r.Max = set == 0 ? 500 : 1000;
    r.ScaleStr = "\xB0" "F";
    return r;
  });
  EXPECT_EQ(image.IndexMask(), (std::vector<int>{0, 1}));
  EXPECT_EQ(image.EntryMask(), (std::vector<int>{0, 0}));
  EXPECT_EQ(image.PixelCount(), 2);
  EXPECT_EQ(axis.Origin(), -30.0);
  EXPECT_EQ(axis.EndVal(), 1000.0);
  EXPECT_EQ(axis.ScaleUnit().Caption, kDegF);
  EXPECT_EQ(image.TrackList(), list.get());

  TCustomAxis otherAxis;
  TCustomScrollingImage none{otherAxis, &metrics, &host};
  none.SetupNew(nullptr, nullptr);
  EXPECT_EQ(none.PixelCount(), 1);
}

// ---- the JPEG writer ------------------------------------------------------

TEST(JpegFile, WritesOverwritesAndRefuses) {
  TTempDir dir;
  const std::string file = dir.File("picture.jpg");
  std::vector<std::uint8_t> rgb(32 * 16 * 3, 200);
  std::string error;
  ASSERT_TRUE(WriteJpegFile(file, rgb, 32, 16, 100, TJpegWriteMode::Exclusive, error)) << error;
  EXPECT_FALSE(WriteJpegFile(file, rgb, 32, 16, 100, TJpegWriteMode::Exclusive, error));
  EXPECT_NE(error.find("picture.jpg"), std::string::npos) << error;
  EXPECT_TRUE(WriteJpegFile(file, rgb, 32, 16, 50, TJpegWriteMode::Overwrite, error)) << error;
  EXPECT_TRUE(error.empty());
  struct {
    int w, h, quality;
    size_t bytes;
  } bad[] = {{0, 16, 100, rgb.size()}, {32, 16, 0, rgb.size()}, {32, 16, 101, rgb.size()}, {32, 17, 100, rgb.size()}};
  for (const auto& b : bad) {
    EXPECT_FALSE(WriteJpegFile(dir.File("bad.jpg"), std::span(rgb.data(), b.bytes), b.w, b.h, b.quality,
                               TJpegWriteMode::Overwrite, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("bad.jpg")));
  }
  EXPECT_FALSE(WriteJpegFile(dir.File("no/such/folder.jpg"), rgb, 32, 16, 100, TJpegWriteMode::Overwrite, error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// ---- the setup dialog's rules ---------------------------------------------

class ScrollingImageSetupTest : public ScrollingImageTest {
protected:
  using TRow = TScrollingImageSetup::TRow;
  void SetUp() override {
    ScrollingImageTest::SetUp();
    list->SetChainedTrackList(&stats);  // three tracks per value: avg, max, min
    image.SetColumns({0});
    image.SetTrackList(list.get());
    setup.Load(image);
  }
  void TearDown() override { list->SetChainedTrackList(nullptr); }

  TTrackList stats;
  TScrollingImageSetup setup{{nullptr, nullptr}};
};

TEST_F(ScrollingImageSetupTest, NewRowsTakeUnusedTracksSetBySet) {
  setup = TScrollingImageSetup({list.get(), &stats});
  setup.Load(image);
  EXPECT_EQ(setup.MaxColumnCount(), 4);  // the tracks of the list, not its sets
  setup.SetColumnCount(3);
  EXPECT_EQ(setup.Settings().Rows, (std::vector<TRow>{{0, 0}, {1, 0}, {0, 1}}));
  setup.SetColumnCount(9);
  EXPECT_EQ(setup.Settings().Rows, (std::vector<TRow>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  setup.SetColumnCount(0);
  EXPECT_EQ(setup.Settings().Rows.size(), 1u);
}

TEST_F(ScrollingImageSetupTest, AnotherListKindMapsTheTracks) {
  ASSERT_TRUE(stats.IsStatistics());
  ASSERT_EQ(stats.ListCount(), 2);
  setup = TScrollingImageSetup({list.get(), &stats});
  setup.Load(image);
  setup.SetColumnCount(4);
  setup.ChooseList(1);  // ×3: the same values' averages
  EXPECT_EQ(setup.Settings().Rows, (std::vector<TRow>{{0, 0}, {1, 0}, {0, 3}, {1, 3}}));
  setup.SetRowTrack(2, 4);  // a maximum: back on the list it is value 1 again
  setup.ChooseList(0);
  EXPECT_EQ(setup.Settings().Rows, (std::vector<TRow>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  setup.ChooseList(1);
  setup.SetRowTrack(1, 1);
  setup.SetRowTrack(0, 2);
  setup.SetRowSet(3, 0);
  setup.ChooseList(0);  // 0/2 and 0/0 both become 0/0: one goes
  EXPECT_EQ(setup.Settings().Rows, (std::vector<TRow>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST_F(ScrollingImageSetupTest, ApplyWritesTheProfileOnlyWhenChanged) {
  setup = TScrollingImageSetup({list.get()});
  setup.Load(image);
  int changes = 0;
  image.OnChange = [&] { ++changes; };
  EXPECT_TRUE(setup.Apply(image));
  EXPECT_EQ(changes, 0);
  setup.Edit().Max = -5;
  EXPECT_FALSE(setup.Check().empty());
  EXPECT_FALSE(setup.Apply(image));
  setup.Edit().Min = -50;
  setup.Edit().Interval = 250;
  setup.SetColumnCount(2);
  ASSERT_TRUE(setup.Apply(image));
  EXPECT_EQ(axis.Origin(), -50.0);
  EXPECT_EQ(axis.EndVal(), -5.0);
  EXPECT_EQ(image.IndexMask(), (std::vector<int>{0, 1}));
  EXPECT_EQ(image.PixelCount(), 2);
  EXPECT_EQ(image.Interval(), 250u);
  EXPECT_EQ(image.TrackList(), list.get());
  EXPECT_TRUE(setup.State().ViewChanged());
}
