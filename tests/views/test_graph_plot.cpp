#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

#include "recording/IniFile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/DrainScheduler.h"
#include "views/GraphPage.h"
#include "views/GraphPlot.h"
#include "views/GraphSetup.h"
#include "ViewsTestSupport.h"

namespace {

constexpr double Second = 1.0 / 86400;
const std::string kDegC = "\xC2\xB0" "C";
const std::string kDegF = "\xC2\xB0" "F";

// A drain fired by hand: counts the requests of one turn of the UI loop.
class TManualDrain : public TDrainScheduler {
public:
  void Request() override { Pending = true; ++Requests; }
  // One turn of the loop: runs the drain if asked.
  void Fire() {
    if (!Pending || !Plot)
      return;
    Pending = false;
    Plot->Drain();
  }
  TGraphPlot* Plot = nullptr;
  bool Pending = false;
  int Requests = 0;
};

// A graph of 800 × 400 pixels over a list of two sets ("Device 1",
// "Device 2") with the tracks "Tobj" and "Tint".
class GraphPlot : public testing::Test {
protected:
  void SetUp() override {
    x.SetTextMetrics(&metrics);
    y.SetTextMetrics(&metrics);
    plot = std::make_unique<TGraphPlot>(x, y, drain);
    drain.Plot = plot.get();
    plot->SetSize(800, 400, 0);
    list.SetComponentName("TrackList1");
    list.SetListCount(2);
    for (int s = 0; s < 2; ++s) {
      TTracks* set = list.Sets(s);
      set->SetCaption("Device " + std::to_string(s + 1));
      set->SetTrackCount(2);
      set->SetTrackName(0, "Tobj");
      set->SetTrackName(1, "Tint");
      set->SetScaleStr(0, kDegC);
    }
    x.SetScaleMode(smTimeAbsolute);
    y.SetRange(100.0, 0.0);
  }
  void TearDown() override { plot.reset(); }

  void Add(int set, double t, float v0, float v1 = 0.0f) {
    const float values[] = {v0, v1};
    list.Sets(set)->AddEntry(values, t);
  }
  // An x range in whole seconds from t0.
  void XRange(double t0, double seconds) { x.SetRange(t0 + seconds * Second, t0); }

  TFixedMetrics metrics;
  TCustomAxis x{"XAxis"};
  TCustomAxis y{"YAxis"};
  TManualDrain drain;
  std::unique_ptr<TGraphPlot> plot;
  TTrackList list;
  const double t0 = 46000.5;  // a day at noon
};

int ColumnCount(const TTrackPen& pen, int columnX) {
  int n = 0;
  for (const TPlotPoint& p : pen.Points())
    n += p.X == columnX;
  return n;
}

}  // namespace

// Entries falling into one pixel column leave the column's extremes once the
// line moves on, and never more than four points per column.
TEST_F(GraphPlot, OneColumnKeepsItsMinimumAndMaximum) {
  XRange(t0, 1000);
  plot->Pens().Add("p", 0, 1, 0, clBlue, 0);
  plot->SetTrackList(&list);
  drain.Fire();
  // 1000 entries within the first millisecond: all in pixel column 0.
  for (int i = 0; i < 1000; ++i)
    Add(0, t0 + i * 1e-6 * Second, 20.0f + static_cast<float>((i * 37) % 61));
  Add(0, t0 + 500 * Second, 50.0f);
  drain.Fire();
  const TTrackPen& pen = plot->Pens()[0];
  const int top = y.DataToPixel(80.0f), bottom = y.DataToPixel(20.0f);
  bool haveTop = false, haveBottom = false;
  for (const TPlotPoint& p : pen.Points())
    if (p.X == 0) {
      haveTop |= p.Y == top;
      haveBottom |= p.Y == bottom;
    }
  EXPECT_TRUE(haveTop);
  EXPECT_TRUE(haveBottom);
  EXPECT_LE(ColumnCount(pen, 0), 3);
}

// A zigzag over many entries per column fills every column with extremes:
// the buffer stays within (XL + 2) × 4 points and still reaches the end.
TEST_F(GraphPlot, BufferNeverExceedsItsCapacity) {
  XRange(t0, 100);
  plot->Pens().Add("p", 0, 1, 0, clBlue, 0);
  plot->SetTrackList(&list);
  for (int i = 0; i < 20000; ++i)
    Add(0, t0 + i * 0.005 * Second, i % 2 ? 5.0f : 95.0f);
  drain.Fire();
  const TTrackPen& pen = plot->Pens()[0];
  const int capacity = (plot->PlotXLength() + 2) * 4;
  EXPECT_EQ(pen.Capacity(), capacity);
  EXPECT_LE(static_cast<int>(pen.Points().size()), capacity);
  EXPECT_GE(pen.Points().back().X, plot->PlotXLength() - 1);
  // A window shrunk to nothing keeps a floor of one pixel.
  plot->SetSize(0, 0, 0);
  drain.Fire();
  EXPECT_EQ(plot->PlotXLength(), 1);
  EXPECT_EQ(plot->Pens()[0].Capacity(), 12);
  EXPECT_LE(plot->Pens()[0].Points().size(), 12u);
}

// A burst decimated in one pass gives each pen the points and open column
// that the same entries drawn one at a time give (each one a point of its
// own): over runs of entries in one column, missing and infinite values,
// values far off the plot, a Y axis running either way, a tiny plot, and
// buffers filling up beyond the end of the X range.
TEST_F(GraphPlot, BurstGivesTheLineOfEntriesDrawnOneByOne) {
  struct {
    const char* name;
    double dataFact;
    int width, height;
  } cases[] = {{"plain", 1.0, 800, 400}, {"flipped Y data", -1.0, 800, 400}, {"one pixel", 1.0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTrackList data;
    data.SetListCount(1);
    data.Sets(0)->SetTrackCount(2);
    data.Sets(0)->SetMaxEntryCount(20000);
    // burst: drained once at the end of each phase; single: after every entry
    struct TGraph {
      TCustomAxis x{"XAxis"}, y{"YAxis"};
      TManualDrain drain;
      std::unique_ptr<TGraphPlot> plot;
    } burst, single;
    for (TGraph* g : {&burst, &single}) {
      g->x.SetTextMetrics(&metrics);
      g->y.SetTextMetrics(&metrics);
      g->plot = std::make_unique<TGraphPlot>(g->x, g->y, g->drain);
      g->drain.Plot = g->plot.get();
      g->plot->SetSize(c.width, c.height, 0);
      g->x.SetScaleMode(smTimeAbsolute);
      g->x.SetRange(t0 + 100 * Second, t0);
      g->y.SetRange(100.0, -100.0);
      g->y.SetDataFact(c.dataFact);
      g->plot->Pens().Add("a", 0, 1, 0, clBlue, 0);
      g->plot->Pens().Add("b", 0, 3, 0, clRed, 1);
      g->plot->Pens().Add("hidden", 0, 1, 0, clNavy, 1);
      g->plot->Pens()[2].SetVisible(false);
      g->plot->SetTrackList(&data);
    }
    unsigned seed = 12345;
    auto value = [&] {
      seed = seed * 1103515245u + 12345u;
      const unsigned r = (seed >> 8) % 1000;
      if (r < 30)
        return NAN;
      if (r < 40)
        return r % 2 ? INFINITY : -INFINITY;
      if (r < 50)
        return r % 2 ? 1e6f : -1e6f;
      return static_cast<float>(r) / 5.0f - 100.0f;
    };
    auto add = [&](double t) {
      const float v[] = {value(), value()};
      data.Sets(0)->AddEntry(v, t);
      single.drain.Fire();
    };
    // Inside the range: runs of entries a microsecond apart, so columns hold
    // many entries.
    double t = t0;
    for (int i = 0; i < 4000; ++i) {
      t += ((seed >> 4) % 12 == 0 ? 0.13 : 1e-6) * Second;
      add(t);
    }
    burst.drain.Fire();
    // Beyond the end, three entries per column, until every buffer is full.
    const double perPixel = 100 * Second / burst.plot->PlotXLength();
    t = t0 + 100 * Second;
    for (int col = 1; col <= 4000; ++col)
      for (int k = 0; k < 3; ++k)
        add(t + (col + k * 0.2) * perPixel);
    burst.drain.Fire();

    ASSERT_EQ(burst.plot->RedrawCount(), 1);
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const TTrackPen& a = burst.plot->Pens()[k];
      const TTrackPen& b = single.plot->Pens()[k];
      EXPECT_EQ(a.Points(), b.Points());
      EXPECT_EQ(a.ColumnMin(), b.ColumnMin());
      EXPECT_EQ(a.ColumnMax(), b.ColumnMax());
      EXPECT_GE(static_cast<int>(a.Points().size()), a.Capacity() - 4);  // the buffer filled up
    }
  }
}

// The Y axis follows the finite values in view, also those inside a column.
TEST_F(GraphPlot, AutoRangeSpansTheFiniteValuesInView) {
  XRange(t0, 100);
  plot->SetOnLineAutoRange(arViewWindow);
  plot->SetAutoRangeMinDelta(1.0);
  plot->Pens().Add("a", 0, 1, 0, clBlue, 0);
  plot->Pens().Add("b", 0, 1, 0, clBlue, 1);
  plot->SetTrackList(&list);
  // Ten entries per column; one extreme inside a column, the other a
  // column's first entry.
  for (int i = 0; i < 100; ++i) {
    const float v0 = i == 43 ? -17.5f : i == 44 ? NAN : 20.0f;
    const float v1 = i == 50 ? 88.25f : i == 58 ? INFINITY : 30.0f;
    Add(0, t0 + (10 + i / 10) * Second + (i % 10) * 1e-3 * Second, v0, v1);
  }
  drain.Fire();
  drain.Fire();  // the new range redraws once more
  EXPECT_NEAR(y.DataOrigin(), -17.5, 1e-9);
  EXPECT_NEAR(y.DataEnd(), 88.25, 1e-9);
}

// A burst of new data is drawn in one pass, and two pens on one set both
// get it from the one queued index.
TEST_F(GraphPlot, BurstIsDrawnOnceForBothPensOfASet) {
  XRange(t0, 180);
  plot->Pens().Add("a", 0, 1, 0, clBlue, 0);
  plot->Pens().Add("b", 0, 1, 0, clRed, 1);
  plot->SetTrackList(&list);
  Add(0, t0 + Second, 10.0f, 90.0f);
  drain.Fire();  // the first entry in view builds the points
  const int redraws = plot->RedrawCount();
  const size_t a = plot->Pens()[0].Points().size(), b = plot->Pens()[1].Points().size();
  const int draws = plot->DrawCount();
  for (int i = 0; i < 50; ++i)
    Add(0, t0 + (2 + i) * Second, 10.0f + i, 90.0f - i);
  EXPECT_EQ(plot->Pending(), std::vector<int>{0});
  drain.Fire();
  EXPECT_EQ(plot->DrawCount(), draws + 1);
  EXPECT_EQ(plot->RedrawCount(), redraws);  // appended, not rebuilt
  EXPECT_GT(plot->Pens()[0].Points().size(), a + 40);
  EXPECT_GT(plot->Pens()[1].Points().size(), b + 40);
  EXPECT_TRUE(plot->Pending().empty());
}

// In a 3-minute window with ShiftTreshHold 3, a value 2 pixels beyond the
// end does not scroll; 10 pixels beyond scrolls by 10 pixels' worth of time.
// The shift brings the newest value onto the plot's last column but one.
TEST_F(GraphPlot, ScrollsByWholePixelsFromTheThreshold) {
  plot->SetShiftModeX(true);
  XRange(t0, 180);
  plot->Pens().Add("p", 0, 2, 0, clBlue, 0);
  plot->SetTrackList(&list);
  Add(0, t0 + 10 * Second, 50.0f);
  drain.Fire();
  const double range = x.Range(), origin = x.Origin();
  const double perPixel = range / x.UsableLength();
  const int pointsX = plot->Pens()[0].Points().back().X;

  Add(0, x.DataEnd() + 1 * perPixel, 50.0f);  // a shift of 2 pixels: below the threshold
  drain.Fire();
  EXPECT_EQ(x.Origin(), origin);

  Add(0, x.DataEnd() + 9 * perPixel, 50.0f);
  drain.Fire();
  EXPECT_NEAR((x.Origin() - origin) / perPixel, 10.0, 1.0);
  EXPECT_NEAR(x.Range(), range, 1e-9);
  // the points moved with the axis
  EXPECT_EQ(plot->Pens()[0].Points().front().X, pointsX - std::lround((x.Origin() - origin) / perPixel));
}

TEST_F(GraphPlot, PenNamesFollowTheSwitches) {
  struct {
    bool caption, name;
    const char* expected;
  } cases[] = {{true, true, "Device 2 Tint"}, {true, false, "Device 2"}, {false, true, "Tint"}, {false, false, "Tint"}};
  for (const auto& c : cases)
    EXPECT_EQ(PenNameFor(*list.Sets(1), 1, c.caption, c.name), c.expected) << c.caption << c.name;

  plot->Pens().Add("mine", 1, 1, 0, clBlue, 1);
  plot->SetTrackList(&list);
  EXPECT_EQ(plot->Pens()[0].Name(), "Device 2 Tint");
  plot->SetUseTrackName(false);
  EXPECT_EQ(plot->Pens()[0].Name(), "Device 2");
  list.Sets(1)->SetCaption("Oven");
  EXPECT_EQ(plot->Pens()[0].Name(), "Oven");
}

// Configurations can hold any index: such a pen draws nothing, reads no
// entry and keeps every pen's name.
TEST_F(GraphPlot, PenOnAMissingTrackDrawsNothing) {
  XRange(t0, 180);
  plot->Pens().Add("kept", 0, 1, 0, clBlue, 0);
  plot->Pens().Add("ghost", 0, 1, 0, clBlue, 7);
  plot->Pens().Add("nowhere", 5, 1, 0, clBlue, 0);
  plot->Pens().Add("negative", -1, 1, 0, clBlue, -1);
  plot->SetTrackList(&list);
  for (int i = 0; i < 10; ++i)
    Add(0, t0 + i * Second, 30.0f);
  drain.Fire();
  drain.Fire();
  EXPECT_FALSE(plot->Pens()[0].Points().empty());
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(plot->Pens()[i].Points().empty()) << i;
    EXPECT_FALSE(plot->PenValid(plot->Pens()[i]));
  }
  EXPECT_EQ(plot->Pens()[0].Name(), "kept");
  // and it costs no rebuild per new entry
  const int redraws = plot->RedrawCount();
  Add(0, t0 + 20 * Second, 30.0f);
  drain.Fire();
  EXPECT_EQ(plot->RedrawCount(), redraws);
}

// A change of the set's unit between °C and °F takes the Y range along.
TEST_F(GraphPlot, ScaleChangeConvertsTheYRange) {
  plot->Pens().Add("p", 0, 1, 0, clBlue, 0);
  TGraphText unit = y.ScaleUnit();
  unit.Caption = kDegC;
  y.SetScaleUnit(unit);
  plot->SetTrackList(&list);
  list.Sets(0)->SetScaleStr(0, "\xB0" "F");  // as the instrument sends it
  list.Sets(0)->NotifyScaleStr();
  EXPECT_NEAR(y.Origin(), 32.0, 1e-6);
  EXPECT_NEAR(y.EndVal(), 212.0, 1e-6);
  EXPECT_EQ(y.ScaleUnit().Caption, kDegF);
}

// ---- the printed page

// Lengths in millimetres at the printer's resolution; on an A4 landscape
// page the plot lies inside the margins between title and legend, and the
// axes' copies take the page's tick length and text offsets.
TEST(GraphPage, SizesInMillimetresAtThePrintersResolution) {
  struct {
    int dpi, margin, tic, titleOffset;
    std::vector<int> penWidths;  // of screen pens 1, 2, 3 pixels wide
  } cases[] = {{300, 59, 18, 24, {2, 4, 5}}, {600, 118, 35, 47, {4, 7, 11}}};
  for (const auto& c : cases) {
    const TPageSizes s = PageSizesFor(c.dpi);
    EXPECT_EQ(std::make_tuple(s.Margin, s.TicLength, s.TextOffset, s.TitleOffset),
              std::make_tuple(c.margin, c.tic, c.tic, c.titleOffset))
        << c.dpi;
    EXPECT_EQ((std::vector<int>{s.PenWidth(1), s.PenWidth(2), s.PenWidth(3)}), c.penWidths) << c.dpi;

    TFixedMetrics metrics;
    TCustomAxis x{"XAxis"}, y{"YAxis"};
    x.SetOrientation(orHorizontal);
    x.SetScaleMode(smTimeAbsolute);
    x.SetRange(46000.5 + 180 * Second, 46000.5);
    for (TCustomAxis* a : {&x, &y})
      a->SetTextMetrics(&metrics);
    const int w = static_cast<int>(std::lround(297 / 25.4 * c.dpi));
    const int h = static_cast<int>(std::lround(210 / 25.4 * c.dpi));
    int askedWidth = 0;
    const TGraphPage page = LayoutGraphPage(w, h, c.dpi, 13, [&](int width) {
      askedWidth = width;
      return 40;
    }, x, y);
    EXPECT_EQ(std::make_tuple(page.Left, page.Top, page.Width, page.Height),
              std::make_tuple(c.margin, c.margin, w - 2 * c.margin, h - 2 * c.margin));
    EXPECT_EQ(askedWidth, page.Width);
    const TGraphRects& r = page.Graph;
    EXPECT_EQ(r.TitleHeight, 13 + c.titleOffset);
    EXPECT_GE(r.PlotLeft, y.Thickness());
    EXPECT_GE(r.PlotTop, r.TitleHeight);
    EXPECT_LE(r.PlotLeft + r.PlotWidth, page.Width);
    EXPECT_LE(page.Top + r.PlotTop + r.PlotHeight, page.LegendTop);
    EXPECT_EQ(page.Top + r.XAxisTop + x.Height(), page.LegendTop);
    EXPECT_EQ(page.LegendTop + page.LegendHeight, h - c.margin);
    EXPECT_EQ(page.LegendHeight, 40);
    for (const TCustomAxis* a : {&x, &y}) {
      EXPECT_EQ(a->TicLength(), c.tic);
      EXPECT_EQ(a->ScaleTxt().Offset, c.tic);
      EXPECT_EQ(a->ScaleUnit().Offset, c.tic);
    }
  }
  // A legend never takes more than half the height; a window's pixel font
  // keeps its size in points.
  TCustomAxis x{"XAxis"}, y{"YAxis"};
  x.SetOrientation(orHorizontal);
  EXPECT_EQ(LayoutGraphPage(1000, 700, 100, 0, [](int) { return 5000; }, x, y).LegendHeight, (700 - 2 * 20) / 2);
  TFontRecord fitted = TFontRecord::Make("Arial", 8);
  fitted.PixelHeight = 16;
  EXPECT_EQ(PageFont(fitted).Size, 12);
  EXPECT_EQ(PageFont(fitted).PixelHeight, 0);
}

// A page's pen is decimated afresh from the entries to the page's columns;
// the screen's buffer stays as it was.
TEST_F(GraphPlot, PenFromRecordingFollowsThePageAxes) {
  XRange(t0, 100);
  plot->Pens().Add("p", 0, 1, 0, clBlue, 1);
  plot->Pens().Add("ghost", 0, 1, 0, clBlue, 7);
  plot->SetTrackList(&list);
  for (int i = 0; i <= 10000; ++i)
    Add(0, t0 + i * 0.01 * Second, 0.0f, 50.0f);
  drain.Fire();
  const std::vector<TPlotPoint> screen = plot->Pens()[0].Points();

  TCustomAxis px{"XAxis"}, py{"YAxis"};
  px.Assign(x);
  py.Assign(y);
  px.SetSize(3000, 30);
  py.SetSize(30, 1500);
  const TTrackPen page = plot->PenFromRecording(0, px, py, 4);
  ASSERT_FALSE(page.Points().empty());
  EXPECT_EQ(page.Width(), 4);
  EXPECT_EQ(page.Color(), clBlue);
  EXPECT_EQ(page.Points().front(), (TPlotPoint{0, py.DataToPixel(50.0)}));
  EXPECT_EQ(page.Points().back().X, px.UsableLength());
  EXPECT_GT(page.Points().size(), screen.size() * 3);  // a point per page column
  EXPECT_LE(static_cast<int>(page.Points().size()), (px.UsableLength() + 2) * 4);
  EXPECT_EQ(plot->Pens()[0].Points(), screen);
  EXPECT_TRUE(plot->PenFromRecording(1, px, py, 4).Points().empty());
}

TEST(GraphLegend, LayoutInOneRowOrAGrid) {
  struct {
    std::vector<int> widths;
    int width;
    std::vector<int> x, row;
  } cases[] = {
      {{}, 300, {}, {}},
      {{50}, 300, {125}, {0}},                                     // one name, centred
      {{50, 50}, 304, {69, 185}, {0, 0}},                          // gaps of (300 - 100) / 3
      {{100, 100, 100}, 204, {2, 102, 2}, {0, 0, 1}},              // a grid of two columns
      {{90, 90, 90, 90, 90}, 304, {2, 102, 202, 2, 102}, {0, 0, 0, 1, 1}},
      {{0, 0}, 104, {35, 68}, {0, 0}},                             // empty names
      {{40, 40}, 0, {2, 2}, {0, 1}},                               // a minimised window
  };
  for (const auto& c : cases) {
    const TLegendLayout l = LayoutLegend(c.widths, c.width);
    EXPECT_EQ(l.X, c.x) << c.width;
    EXPECT_EQ(l.Row, c.row) << c.width;
  }
}

TEST(GraphLegend, ClickRules) {
  TPenList pens;
  for (int i = 0; i < 3; ++i)
    pens.Add("p", 0, 1, 0, clBlue, i);
  auto visible = [&] {
    std::string s;
    for (int i = 0; i < pens.Count(); ++i)
      s += pens[i].Visible() ? '1' : '0';
    return s;
  };
  pens.LeftClick(1);
  EXPECT_EQ(visible(), "101");
  pens.RightClick(2);
  EXPECT_EQ(visible(), "001");
  pens.RightClick(2);  // the only visible one: all again
  EXPECT_EQ(visible(), "111");
  pens.LeftClick(7);  // outside: nothing
  EXPECT_EQ(visible(), "111");
}

// Three pens written and read back: the keys in their order, the values
// exact; "TrackList" only while bound, and never for a loaded recording.
TEST_F(GraphPlot, IniRoundTripOfThreePens) {
  plot->Pens().Add("A", 0, 2, 0, 255, 0);
  plot->Pens().Add("B", 1, 3, 1, 32768, 1);
  plot->Pens().Add("C", 1, 1, 2, 16711680, 0);
  plot->SetUseTrackCaption(false);
  plot->SetUseTrackName(false);
  plot->SetTrackList(&list);
  TTempDir dir;
  TIniFile ini(dir.File("a.cfg"));
  plot->WriteToIni(ini, "vfGraph");
  const std::vector<std::string> keys = ini.ReadSection("vfGraph");
  auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  const std::vector<std::string> penKeys = {"PenCount",     "Pen0Name",     "Pen0ListIdx", "Pen0TrackIdx", "Pen0Color",
                                            "Pen0Style",    "Pen0Width",    "Pen1Name",    "Pen1ListIdx",  "Pen1TrackIdx",
                                            "Pen1Color",    "Pen1Style",    "Pen1Width",   "Pen2Name",     "Pen2ListIdx",
                                            "Pen2TrackIdx", "Pen2Color",    "Pen2Style",   "Pen2Width",    "TrackList"};
  const auto first = at("PenCount");
  ASSERT_EQ(static_cast<size_t>(first) + penKeys.size(), keys.size());
  for (size_t i = 0; i < penKeys.size(); ++i)
    EXPECT_EQ(keys[static_cast<size_t>(first) + i], penKeys[i]);
  EXPECT_LT(at("TitleCharset"), at("LegendCharset"));
  EXPECT_LT(at("RangerY"), at("XAxisNameCharset"));
  EXPECT_LT(at("XAxisColBackGround"), at("YAxisNameCharset"));
  EXPECT_EQ(ini.ReadString("vfGraph", "Pen1Name"), "B");
  EXPECT_EQ(ini.ReadString("vfGraph", "TrackList"), "TrackList1");

  TCustomAxis x2{"XAxis"}, y2{"YAxis"};
  TManualDrain drain2;
  TGraphPlot copy(x2, y2, drain2);
  copy.ReadFromIni(ini, "vfGraph", [&](const std::string& n) { return n == "TrackList1" ? &list : nullptr; });
  ASSERT_EQ(copy.Pens().Count(), 3);
  EXPECT_EQ(copy.TrackList(), &list);
  for (int i = 0; i < 3; ++i) {
    const TTrackPen &a = plot->Pens()[i], &b = copy.Pens()[i];
    EXPECT_EQ(std::make_tuple(a.Name(), a.ListIdx(), a.TrackIdx(), a.Color(), a.Style(), a.Width()),
              std::make_tuple(b.Name(), b.ListIdx(), b.TrackIdx(), b.Color(), b.Style(), b.Width()));
  }
  TIniFile again(dir.File("b.cfg"));
  copy.WriteToIni(again, "vfGraph");
  EXPECT_EQ(again.ReadSection("vfGraph"), keys);
  TIniFile loaded(dir.File("c.cfg"));
  copy.WriteToIni(loaded, "vfGraph", false);
  EXPECT_FALSE(loaded.ValueExists("vfGraph", "TrackList"));
  copy.SetTrackList(nullptr);
}

// ---- opening a graph and the setup rules

TEST_F(GraphPlot, TwelveTracksGiveElevenPensAndASmallLegend) {
  TTrackList one;
  one.SetListCount(1);
  TTracks* set = one.Sets(0);
  set->SetCaption("Line");
  set->SetTrackCount(12);
  set->SetScaleStr(0, "\xB0" "C");
  set->SetDynRangeMin(0, -40.0f);
  set->SetDynRangeMax(0, 600.0f);
  set->SetDynRangeMin(3, -50.0f);
  set->SetDynRangeMax(3, 1200.0f);
  OpenGraphFor(*plot, &one, t0, t0 + 60 * Second);
  ASSERT_EQ(plot->Pens().Count(), 11);
  EXPECT_EQ(plot->Pens()[10].Color(), DefaultPenColors[10]);
  EXPECT_EQ(plot->Pens()[3].Name(), "Line Track3");
  EXPECT_EQ(plot->Pens()[3].Width(), 2);
  EXPECT_EQ(plot->LegendText.Font.Size, 8);
  EXPECT_EQ(plot->LegendText.Shadow, 0);
  EXPECT_EQ(plot->Title.Caption, "");
  // tracks left at the sentinel range take no part
  EXPECT_EQ(y.Origin(), -50.0);
  EXPECT_EQ(y.EndVal(), 1200.0);
  EXPECT_EQ(y.ScaleUnit().Caption, kDegC);
  plot->SetTrackList(nullptr);
}

TEST_F(GraphPlot, SentinelRangesNeverBecomeTheYRange) {
  OpenGraphFor(*plot, &list, t0, t0 + 60 * Second);  // every track at ±2147483648
  EXPECT_EQ(plot->Pens().Count(), 2);                 // one pen per set
  EXPECT_EQ(plot->Pens()[1].Name(), "Device 2 Tobj");
  EXPECT_EQ(y.Origin(), 0.0);
  EXPECT_EQ(y.EndVal(), 100.0);
  EXPECT_EQ(plot->LegendText.Shadow, 2);
  plot->SetTrackList(nullptr);
}

TEST_F(GraphPlot, WithoutAListTheGraphIsEmptyOverTheNextMinute) {
  OpenGraphFor(*plot, nullptr, t0, t0 + 60 * Second);
  drain.Fire();
  EXPECT_EQ(plot->Pens().Count(), 0);
  EXPECT_EQ(plot->TrackList(), nullptr);
  EXPECT_NEAR(x.DataOrigin(), t0, Second);
  EXPECT_NEAR(x.Range(), 60 * Second, 1e-9);
}

TEST(GraphSetupRules, NextFreePenIsTrackMajor) {
  TTrackList l;
  l.SetListCount(2);
  l.Sets(0)->SetTrackCount(2);
  l.Sets(1)->SetTrackCount(3);
  std::vector<TPenRow> rows;
  std::vector<std::pair<int, int>> got;
  int s = -1, t = -1;
  while (NextFreePen(l, rows, s, t)) {
    got.push_back({s, t});
    rows.push_back(NewPenRow(&l, rows));
  }
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}}));
  EXPECT_EQ(rows[2].Color, DefaultPenColors[2]);
  EXPECT_EQ(rows[2].Legend, "Tracks1 Track1");
  EXPECT_EQ(MaxRowCount(&l), 5);
}

TEST(GraphSetupRules, StatisticsMappingAndBack) {
  std::vector<TPenRow> rows = {{0, 1, 2, 0, ""}, {1, 0, 2, 0, ""}};
  ConvertRowsForList(rows, false, true, 2);
  EXPECT_EQ(rows[0].TrackIdx, 3);  // the average of track 1
  EXPECT_EQ(rows[1].TrackIdx, 0);
  rows.push_back({0, 4, 2, 0, ""});  // the maximum of track 1
  ConvertRowsForList(rows, true, false, 2);
  ASSERT_EQ(rows.size(), 2u);  // its duplicate went
  EXPECT_EQ(rows[0].TrackIdx, 1);
  std::vector<TPenRow> many(7);
  for (int i = 0; i < 7; ++i)
    many[static_cast<size_t>(i)].TrackIdx = i;
  ConvertRowsForList(many, false, true, 2);
  EXPECT_EQ(many.size(), 4u);  // at most twice the number of sets
}

// Ten minutes entered start the X axis at set 0's first entry.
TEST_F(GraphPlot, ApplyStartsANewXRangeAtTheFirstEntry) {
  Add(0, t0 + 30 * Second, 20.0f);
  Add(0, t0 + 90 * Second, 21.0f);
  XRange(t0 + 3600 * Second, 180);
  TGraphSetup s = ReadGraphSetup(*plot);
  EXPECT_EQ(s.XRange, DurationToText(3 * 60 * Second));
  s.XRange = "00:10:00";
  s.List = &list;
  s.Rows = {NewPenRow(&list, {})};
  s.Title.Caption = "Oven";
  s.LegendShadow = false;
  ApplyGraphSetup(*plot, s, t0 + 7200 * Second);
  EXPECT_NEAR(x.DataOrigin(), t0 + 30 * Second, 1e-9);
  EXPECT_NEAR(x.Range(), 600 * Second, 1e-9);
  EXPECT_EQ(plot->TrackList(), &list);
  ASSERT_EQ(plot->Pens().Count(), 1);
  EXPECT_EQ(plot->Pens()[0].Name(), "Device 1 Tobj");
  EXPECT_EQ(plot->Title.Caption, "Oven");
  EXPECT_EQ(plot->LegendText.Shadow, 0);
  // An unchanged range text leaves the range alone.
  XRange(t0 + 3600 * Second, 600);
  s = ReadGraphSetup(*plot);
  ApplyGraphSetup(*plot, s, t0);
  EXPECT_NEAR(x.DataOrigin(), t0 + 3600 * Second, 1e-9);
  EXPECT_TRUE(LegendIsDerived(&list, s.Rows, "Device 1"));
  EXPECT_FALSE(LegendIsDerived(&list, s.Rows, "Furnace"));
  plot->SetTrackList(nullptr);
}
