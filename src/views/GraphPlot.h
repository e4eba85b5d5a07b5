#pragma once
// The logic of the graph control: pens on the tracks of one track list, the
// decimated point buffers they are drawn from, the axes' layout, scrolling,
// auto-range, the legend's layout and mouse rules, and the graph's
// persistence. The widgets (TNexCustomGraph, TNexGraph) paint what this
// holds and forward input. User-interface thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recording/TrackNotify.h"
#include "views/controls/Colors.h"
#include "views/controls/CustomAxis.h"
#include "views/controls/ScaleText.h"

class TDrainScheduler;
class TIniFile;
class TTrackList;
class TTracks;
class TNexComponent;
class TPenList;

// A point of a pen in plot pixels: x from the plot's left edge, y from its top.
struct TPlotPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPlotPoint&) const = default;
};

// The default pen colours, repeated after 11 pens.
constexpr std::array<TColor, 11> DefaultPenColors = {16711680, 32768,    255,     8388608, 8421376, 128,
                                                      16776960, 65280,    16711935, 32896,   8388736};
inline TColor DefaultPenColor(int i) { return DefaultPenColors[static_cast<size_t>(i % 11)]; }

// One line of the graph: a track of a set, its drawing pen and its buffer of
// screen points, decimated to pixel columns.
class TTrackPen {
public:
  // Pen style codes: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
  // 5 clear, 6 inside-frame.
  enum : int { psSolid = 0, psClear = 5 };

  const std::string& Name() const { return FName; }
  int ListIdx() const { return FListIdx; }
  int TrackIdx() const { return FTrackIdx; }
  bool Visible() const { return FVisible; }
  TColor Color() const { return FColor; }
  int Style() const { return FStyle; }
  int Width() const { return FWidth; }
  void SetName(const std::string& s);
  void SetListIdx(int i);
  void SetTrackIdx(int i);
  void SetVisible(bool b);
  void SetColor(TColor c);
  void SetStyle(int s);
  void SetWidth(int w);

  // ---- point buffer
  const std::vector<TPlotPoint>& Points() const { return FPoints; }
  int Capacity() const { return FCapacity; }
  // The column still open: its x and the y extent seen in it (the extremes
  // join the points when the line moves on to another column).
  bool HasOpenColumn() const { return !FPoints.empty(); }
  int ColumnX() const { return FPoints.empty() ? 0 : FPoints.back().X; }
  int ColumnMin() const { return FColMin; }
  int ColumnMax() const { return FColMax; }
  // Adds a point; false once the buffer is within 4 points of its capacity.
  bool AddPoint(int x, int y);
  // Adds `count` points of the open column at once whose y span lo..hi, as
  // that many AddPoint calls in the column would (false: none taken). A
  // column must be open.
  bool WidenColumn(int lo, int hi, int count);
  void ClearPoints();
  // Capacity := n points (existing ones beyond it are dropped).
  void SetCapacity(int n);
  // Moves the points left by dx, dropping those left of the plot but the
  // last of them (the line still enters the plot from the left edge).
  void ShiftPoints(int dx);
  // A painted line is reused while both stay: the pen's own serial (unique
  // among all pens) and the count of changes of its points.
  std::uint64_t Serial() const { return FSerial; }
  std::uint64_t PointsVersion() const { return FVersion; }

private:
  friend class TPenList;
  void Changed(bool redraw);

  TPenList* FOwner = nullptr;
  std::string FName;
  int FListIdx = 0;
  int FTrackIdx = 0;
  bool FVisible = true;
  TColor FColor = clBlack;
  int FStyle = psSolid;
  int FWidth = 1;
  std::vector<TPlotPoint> FPoints;
  int FCapacity = 0;
  int FColMin = 0;
  int FColMax = 0;
  std::uint64_t FSerial = NextSerial();
  std::uint64_t FVersion = 0;
  static std::uint64_t NextSerial();
};

// The ordered pens of a graph; adding, clearing and changes are told to the
// graph: redraw for what changes the points (indexes), repaint for the rest.
class TPenList {
public:
  TPenList() = default;
  TPenList(const TPenList&) = delete;
  TPenList& operator=(const TPenList&) = delete;

  int Count() const { return static_cast<int>(FPens.size()); }
  TTrackPen& operator[](int i) { return *FPens[static_cast<size_t>(i)]; }
  const TTrackPen& operator[](int i) const { return *FPens[static_cast<size_t>(i)]; }
  TTrackPen& Add(const std::string& name, int listIdx, int width, int style, TColor color, int trackIdx);
  void Clear();
  // Changes made inside one update are told once, at its end.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

  // Legend mouse rules. Left: show or hide the pen. Right: show only that
  // pen, or all of them when it already is the only visible one.
  void LeftClick(int i);
  void RightClick(int i);

  // redraw: points must be rebuilt; otherwise only the painting changed.
  std::function<void(bool redraw)> OnChange;

private:
  friend class TTrackPen;
  void Changed(bool redraw);

  std::vector<std::unique_ptr<TTrackPen>> FPens;
  int FUpdating = 0;
  bool FPendingRedraw = false;
  bool FPendingRepaint = false;
};

// The pen name the name switches give: caption and track name, the caption
// alone, or the track name.
std::string PenNameFor(const TTracks& set, int trackIdx, bool useCaption, bool useName);

enum TAutoRangeMode { arOff = 0, arOverAll = 1, arViewWindow = 2 };

// Where the parts of the control lie, in its pixels. The Y axis stands at
// (0, TitleHeight), the X axis at (0, XAxisTop).
struct TGraphRects {
  int TitleHeight = 0;
  int XAxisTop = 0;
  int PlotLeft = 0, PlotTop = 0, PlotWidth = 1, PlotHeight = 1;
};
// Lays both axes out in an area of width × height whose top titleHeight
// pixels hold the title: Y at the left, X at the bottom, each one's origin
// space the other's thickness.
TGraphRects LayoutAxes(TCustomAxis& x, TCustomAxis& y, int width, int height, int titleHeight);

// The legend: each name's place, in rows of equal height.
struct TLegendLayout {
  std::vector<int> X;    // left edge of name i
  std::vector<int> Row;  // row of name i
  int Rows = 0;
};
// Names of these widths in a strip `width` wide.
TLegendLayout LayoutLegend(const std::vector<int>& widths, int width);

// The logic of TNexGraph and its plot.
class TGraphPlot {
public:
  // The axes belong to the widgets (or the test); drain is asked once per
  // burst of new data and then calls Drain().
  TGraphPlot(TCustomAxis& xAxis, TCustomAxis& yAxis, TDrainScheduler& drain);
  ~TGraphPlot();
  TGraphPlot(const TGraphPlot&) = delete;
  TGraphPlot& operator=(const TGraphPlot&) = delete;

  TCustomAxis& XAxis() { return FX; }
  TCustomAxis& YAxis() { return FY; }
  const TCustomAxis& XAxis() const { return FX; }
  const TCustomAxis& YAxis() const { return FY; }
  TPenList& Pens() { return FPens; }
  const TPenList& Pens() const { return FPens; }

  // ---- binding
  TTrackList* TrackList() const { return FList; }
  void SetTrackList(TTrackList* list);
  // The distinct set indexes of the pens, in pen order: the subscriptions'
  // index array (set indexes[j] notifies with tag j).
  const std::vector<int>& IndexArray() const { return FIndexes; }
  bool UseTrackCaption() const { return FUseTrackCaption; }
  bool UseTrackName() const { return FUseTrackName; }
  void SetUseTrackCaption(bool b);
  void SetUseTrackName(bool b);
  // The pen's track, or nullptr when its indexes are outside the list.
  const TTracks* PenSet(const TTrackPen& pen) const;
  bool PenValid(const TTrackPen& pen) const;

  // ---- layout: the control's size and the title's height; sets the axes'
  // sizes and spaces and resizes the pens' buffers.
  void SetSize(int width, int height, int titleHeight);
  const TGraphRects& Rects() const { return FRects; }
  // Usable X length with a floor of 1 pixel.
  int PlotXLength() const;

  // ---- drawing
  bool ShiftModeX() const { return FShiftModeX; }
  void SetShiftModeX(bool b) { FShiftModeX = b; }
  // Runs the queued work: new data appended, or everything rebuilt.
  void Drain();
  // Rebuilds the points of every pen from the recording (asked through the
  // scheduler: several changes in a row cost one rebuild).
  void Invalidate();
  void Redraw();
  int RedrawCount() const { return FRedraws; }
  int DrawCount() const { return FDraws; }
  // Pen i afresh from the recording over the X range of the axes x and y
  // (laid out elsewhere, e.g. on a page), decimated to their pixel columns
  // for a line `width` pixels wide. Empty when its track is missing.
  TTrackPen PenFromRecording(int i, const TCustomAxis& x, const TCustomAxis& y, int width) const;
  // The set indexes with new data not drawn yet.
  const std::vector<int>& Pending() const { return FPending; }
  // Called after the points changed and the plot must be painted again;
  // shifted: the X axis scrolled.
  std::function<void(bool shifted)> OnPaint;
  std::function<void()> OnNewRangeX, OnNewRangeY;

  // ---- auto-range of the Y axis
  TAutoRangeMode OnLineAutoRange() const { return FAutoRange; }
  void SetOnLineAutoRange(TAutoRangeMode m) { FAutoRange = m; }
  double AutoRangeMinDelta() const { return FAutoRangeMinDelta; }
  void SetAutoRangeMinDelta(double d) { FAutoRangeMinDelta = d; }

  // ---- texts, colours, switches of the control
  TGraphText Title;
  TShadowText LegendText;
  bool TitleVisible = true;
  bool LegendVisible = true;
  int MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  TColor ColBackGround = clBtnFace;
  TColor ColPlotFrame = clNavy;
  TColor ColGrid = clGray;
  TColor ColSubGrid = clSilver;
  TColor ColPlotArea = clWhite;
  bool ShowGrid = true;
  bool ShowSubGrid = true;
  bool RangerXvisible = true;
  bool RangerYvisible = true;
  // Pushes the background to both axes' texts and the frame colour to
  // their axis lines.
  void ApplyColors();

  // The horizontal slider's extent: from the first entry of the first set
  // that has entries (else the axis origin) to the axis end.
  void SliderExtentX(double& lo, double& hi) const;

  // "TrackList" is written only while bound and writeTrackList.
  void ReadFromIni(TIniFile& ini, const std::string& section,
                   const std::function<TTrackList*(const std::string&)>& findList);
  void WriteToIni(TIniFile& ini, const std::string& section, bool writeTrackList = true) const;

private:
  void Unbind();
  void Subscribe();
  void SubscribeSets();
  void UnsubscribeSets();
  void RebuildIndexes();
  void PensChanged(bool redraw);
  void RenamePens();
  void ResizeBuffers();

  // A pen fed by one pass over entries. The entries after the first of its
  // open column are held as raw extremes and reach the pen when the column
  // closes (the pixel mapping keeps their order).
  struct TPenFeed {
    TTrackPen* Pen = nullptr;
    size_t Track = 0;
    float Lo = 0, Hi = 0;          // of the values that are numbers
    bool Missing = false;          // a value was NaN
    float SeenLo = 0, SeenHi = 0;  // of the finite values, for the auto-range
  };
  struct TSeenValues {
    double Min = 0.0, Max = 0.0;
    bool Any = false;
  };
  // Feeds entries from..to of the set to the pens in one pass, mapped to the
  // pixels of x and y; a pen whose buffer is full drops out. With TrackSeen,
  // seen takes the finite values the pens took.
  template <bool TrackSeen>
  static void Decimate(std::vector<TPenFeed>& feeds, const TTracks& set, int from, int to, const TCustomAxis& x,
                       const TCustomAxis& y, TSeenValues& seen);
  // FFeeds := the valid pens of set s (with points only, when withPoints).
  void CollectFeeds(int s, bool withPoints);
  // Adds entries from..to of the set to the pens in FFeeds.
  void AppendEntries(const TTracks& set, int from, int to);
  void DrawNewData(int setIndex, bool& drawn, bool& shifted, bool& rebuild);
  void FollowAutoRange();
  void ResetSetState();

  // notification handlers
  void NewData(TNexComponent* sender, int listIndex, int tag);
  void ClearTracks(TNexComponent* sender, int listIndex, int tag);
  void CaptionChanged(TNexComponent* sender, int listIndex, int tag);
  void ScaleStrChanged(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);
  void ViewUpdate(TNexComponent* sender, int listIndex, int tag);

  TCustomAxis& FX;
  TCustomAxis& FY;
  TDrainScheduler& FDrain;
  TPenList FPens;
  TTrackList* FList = nullptr;
  std::vector<int> FIndexes;
  bool FUseTrackCaption = true;
  bool FUseTrackName = true;
  bool FShiftModeX = false;
  TAutoRangeMode FAutoRange = arOff;
  double FAutoRangeMinDelta = 10.0;
  TGraphRects FRects;

  // Per set: hints of the first entry to draw and of the last drawn one,
  // and the time of the last drawn entry (indexes move when a full set
  // recycles its oldest entries; times do not).
  std::vector<int> FFirstHint, FLastHint;
  std::vector<double> FLastTime;
  std::vector<int> FPending;
  bool FRebuildPending = false;
  int FRedraws = 0;
  int FDraws = 0;
  // Values added since the last full redraw, for the auto-range.
  TSeenValues FSeen;
  // The pens of the pass being drawn (kept: no allocation per pass).
  std::vector<TPenFeed> FFeeds;
};
