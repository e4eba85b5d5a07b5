#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recording/NexTracks.h"
#include "views/AlarmColors.h"
#include "views/CustomDigitView.h"
#include "views/controls/CustomAxis.h"
#include "views/controls/ScaleText.h"

class TIniFile;
class TTrackList;
class TViewHost;

// One alarm limit drawn across a bar.
struct TAlarmLine {
  double Value = 0.0;
  int Pixel = 0;  // from the top of the axis's usable length
  TColor Color = 0;
  std::uint8_t Code = 0;  // flash code, 1 .. 15

  bool operator==(const TAlarmLine&) const = default;
};

// The alarm lines of a bar: the upper ones in ascending, the lower ones in
// descending order of value.
class TBarAlarmLines {
public:
  // Lower: alarm low (code 2), warning low (1); upper: warning high (2),
  // alarm high (1); positions from the axis (none: 0).
  void Load(const TTrackAlarms& limits, const TAlarmColors& colors, const TCustomAxis* axis);
  void Clear();
  void AddUpper(const TAlarmLine& line);
  void AddLower(const TAlarmLine& line);
  // The line v has crossed, or nullptr; a value on a limit crosses nothing.
  const TAlarmLine* Crossed(double v) const;
  void Convert(bool toFahrenheit, const TCustomAxis* axis);
  void Place(const TCustomAxis* axis);

  const std::vector<TAlarmLine>& Upper() const { return FUpper; }
  const std::vector<TAlarmLine>& Lower() const { return FLower; }

private:
  std::vector<TAlarmLine> FUpper, FLower;
};

// Flashing bars: each listed bar has a bit mask (2^(code - 1)); on every
// tick the counter steps and a bar is dark exactly when its bit went from 0
// to 1 in that step. The timer runs while the list is not empty.
class TFlashScheduler {
public:
  static constexpr int IntervalMs = 250;

  explicit TFlashScheduler(TRefreshTimer& timer) : FTimer(timer) {}

  // Code 0 takes the bar out of the list.
  void SetCode(int bar, int code);
  void Remove(int bar) { SetCode(bar, 0); }
  void Clear();
  // The timer's expiry.
  void Tick();
  bool Dark(int bar) const;
  bool Listed(int bar) const;
  int Count() const { return static_cast<int>(FList.size()); }
  unsigned Counter() const { return FCounter; }

  std::function<void(int bar)> OnPhaseChanged;

private:
  struct TItem {
    int Bar;
    unsigned Mask;
    bool Dark;
  };
  TRefreshTimer& FTimer;
  std::vector<TItem> FList;
  unsigned FCounter = 0;
};

// One bar: the value of one track against the graph's left axis.
struct TBarState {
  std::string Name;  // "Bar" + index
  double Value = 0.0;
  TGraphText Legend;
  int SpaceLeft = 5, SpaceRight = 5;
  TColor ColBackGround = clSilver;
  TColor ColBar = clGray;
  TColor ColBarOff = clGray;
  int AlarmLineWidth = 3;
  bool AlarmEnabled = true;
  bool ShowGrid = true;
  bool ShowSubGrid = true;
  int EntryIdx = 0;
  int ListIdx = 0;
  TBarAlarmLines Lines;
  std::optional<TAlarmLine> Crossed;
  int LastCode = 0;
  bool Pending = false;
  bool Dark = false;  // dark phase of a flash

  // Where the layout put it, in the graph's coordinates.
  int Left = 0, Top = 0, Width = 0, Height = 0;

  TColor FillColor() const;
};

// What a new graph learns of the instrument behind a set.
struct TBarSourceRanges {
  std::vector<float> RangeMin, RangeMax;  // per value; empty: no instrument
  std::string ScaleStr;
};
using TBarSourceQuery = std::function<TBarSourceRanges(const TTracks& set)>;

// The result of a layout: what the widget places.
struct TBarGraphLayout {
  int BarWidth = 0;
  bool TurnedLegends = false;
  int LegendExtent = 0;
  int AxisLeftX = 0, AxisRightX = 0, AxisTop = 0, AxisHeight = 0;
  int TitleX = 0, TitleWidth = 0, TitleHeight = 0;
};

// The logic of the bar graph: bars with their alarm lines and flashing,
// bound to sets of a track list, laid out against a common left axis. The
// widget (TNexBarGraph) draws what this holds.
class TCustomBarGraph {
public:
  static constexpr int UpdateDelayMs = 100;
  static constexpr int BevelWidth = 1;

  // The axes belong to the caller (the widget's axis controls); right
  // follows left.
  TCustomBarGraph(TCustomAxis& axisLeft, TCustomAxis& axisRight, TRefreshTimer& updateTimer,
                  TRefreshTimer& flashTimer, const TTextMetrics* metrics, TViewHost* host);
  ~TCustomBarGraph();
  TCustomBarGraph(const TCustomBarGraph&) = delete;
  TCustomBarGraph& operator=(const TCustomBarGraph&) = delete;

  // ---- bars
  int BarCount() const { return static_cast<int>(FBars.size()); }
  // Negative counts are taken as 0.
  void SetBarCount(int n);
  TBarState& Bar(int i) { return *FBars[static_cast<size_t>(i)]; }
  const TBarState& Bar(int i) const { return *FBars[static_cast<size_t>(i)]; }
  // The set bar i shows: its IndexMask entry, else its own index.
  int BarSet(int i) const;
  void SetBarEntryIdx(int i, int entry);
  void SetBarAlarmEnabled(int i, bool b);
  void SetBarColors(int i, TColor bar, TColor barOff);
  // Nothing when v is the shown value; else the alarm check and a redraw of
  // the part between the old and the new top.
  void SetValue(int i, double v);
  // The top of bar i's fill for v, in the bar's pixels, inside the axis.
  int TopOf(int i, double v) const;
  // The bar's alarm check for its shown value (after limits changed).
  void CheckAlarm(int i);

  // ---- graph properties
  int MarginTop() const { return FMarginTop; }
  int MarginLeft() const { return FMarginLeft; }
  int MarginRight() const { return FMarginRight; }
  int MarginBottom() const { return FMarginBottom; }
  void SetMargins(int top, int left, int right, int bottom);
  int Space() const { return FBars.empty() ? 5 : FBars.front()->SpaceLeft; }
  void SetSpace(int s);
  int AlarmLineWidth() const { return FAlarmLineWidth; }
  void SetAlarmLineWidth(int w);
  bool AlarmEnabled() const { return FAlarmEnabled; }
  void SetAlarmEnabled(bool b);
  bool AlarmFlash() const { return FAlarmFlash; }
  void SetAlarmFlash(bool b);
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool b);
  bool ShowSubGrid() const { return FShowSubGrid; }
  void SetShowSubGrid(bool b);
  bool LegendVisible() const { return FLegendVisible; }
  void SetLegendVisible(bool b);
  int EntryIdx() const { return FEntryIdx; }
  void SetEntryIdx(int e) { FEntryIdx = e; }
  const TFontRecord& DefaultLegendFont() const { return FLegendFont; }
  void SetDefaultLegendFont(const TFontRecord& f) { FLegendFont = f; }
  const TGraphText& Title() const { return FTitle; }
  void SetTitle(const TGraphText& t);
  void SetTitleCaption(const std::string& s);
  bool TitleVisible() const { return FTitleVisible; }
  void SetTitleVisible(bool b);
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  TColor ColBar() const { return FColBar; }
  TColor ColBarOff() const { return FColBarOff; }
  void SetColBar(TColor c);
  void SetColBarOff(TColor c);
  bool UseTrackCaption() const { return FUseTrackCaption; }
  bool UseTrackName() const { return FUseTrackName; }
  void SetUseTrackCaption(bool b);
  void SetUseTrackName(bool b);
  const std::vector<int>& IndexMask() const { return FIndexMask; }
  void SetIndexMask(std::vector<int> mask);

  TCustomAxis& AxisLeft() { return FAxisLeft; }
  TCustomAxis& AxisRight() { return FAxisRight; }
  const TCustomAxis& AxisLeft() const { return FAxisLeft; }

  // ---- binding
  TTrackList* TrackList() const { return FList; }
  void SetTrackList(TTrackList* list);
  // Bar i's set and track exist in the bound list.
  bool SourceValid(int i) const;
  void RefreshLegends();

  // ---- timers
  void UpdateTick();
  void FlashTick() { FFlash.Tick(); }
  const TFlashScheduler& Flash() const { return FFlash; }

  // ---- layout
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const TBarGraphLayout& Layout() const { return FLayout; }
  void DoLayout();

  // ---- unit of the axis and the lines
  void ScaleChanged(const std::string& scale);

  // Configurations give at most this many bars.
  static constexpr int MaxBarCount = 1024;
  void ReadFromIni(TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  std::function<void()> OnChange;                // after every layout
  std::function<void(int bar)> OnBarChanged;     // redraw the whole bar
  // Redraw bar i between two tops (pixels of the bar's height).
  std::function<void(int bar, int fromY, int toY)> OnBarValue;

  // A new graph on the first track list: one bar per track of a list with
  // one set, else one bar per set; the axis spans the instruments' display
  // ranges when they give one. Bound, untitled, bars 2 pixels apart.
  void SetupNew(TTrackList* first, const TBarSourceQuery& source);

private:
  void Unbind();
  void Bind();
  std::vector<int> SetIndexes() const;
  void LoadBar(int i);
  TAlarmColors Colors() const;
  void FlashCode(int i, int code);
  void Changed(int bar) const;
  void ForEachBar(const std::function<void(TBarState&)>& f);

  void NewData(TNexComponent* sender, int listIndex, int tag);
  void AlarmLimitsChanged(TNexComponent* sender, int listIndex, int tag);
  void CaptionChanged(TNexComponent* sender, int listIndex, int tag);
  void ScaleStrChanged(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);

  TCustomAxis& FAxisLeft;
  TCustomAxis& FAxisRight;
  TRefreshTimer& FUpdateTimer;
  TFlashScheduler FFlash;
  const TTextMetrics* FMetrics;
  TViewHost* FHost;

  std::vector<std::unique_ptr<TBarState>> FBars;
  int FMarginTop = 3, FMarginLeft = 3, FMarginRight = 3, FMarginBottom = 3;
  int FAlarmLineWidth = 3;
  bool FAlarmEnabled = true;
  bool FAlarmFlash = true;
  bool FShowGrid = true;
  bool FShowSubGrid = true;
  bool FLegendVisible = true;
  int FEntryIdx = 0;
  TFontRecord FLegendFont;
  TGraphText FTitle;
  bool FTitleVisible = true;
  TColor FColor = clBtnFace;
  TColor FColBar = clGray;
  TColor FColBarOff = clGray;
  bool FUseTrackCaption = true;
  bool FUseTrackName = true;
  std::vector<int> FIndexMask;
  int FSpace = 5;  // of new bars
  TTrackList* FList = nullptr;

  int FWidth = 0, FHeight = 0;
  TBarGraphLayout FLayout;
};
