#include "views/GraphPlot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "recording/IniFile.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"
#include "views/DrainScheduler.h"
#include "views/controls/FontIni.h"

namespace {

using TEv = TTrackNotifyEvent;

// An axis's data-to-pixel mapping with its factors taken once, for the
// loops over many entries (TCustomAxis::DataToPixel, halves rounded up).
struct TAxisMap {
  explicit TAxisMap(const TCustomAxis& a)
      : Origin(a.DataOrigin()), Length(std::max(a.UsableLength(), 1)), Vertical(a.Vertical()) {
    Scale = Length / (a.DataEnd() - Origin);
  }
  int operator()(double v) const {
    double p = std::isnan(v) ? -1e9 : (v - Origin) * Scale;
    if (Vertical)
      p = Length - p;
    return static_cast<int>(std::floor(std::clamp(p, -10000.0, 10000.0) + 0.5));
  }
  double Origin, Scale;
  int Length;
  bool Vertical;
};

}  // namespace

// ---- TTrackPen -----------------------------------------------------------------

void TTrackPen::Changed(bool redraw) {
  if (FOwner)
    FOwner->Changed(redraw);
}

void TTrackPen::SetName(const std::string& s) {
  if (s == FName)
    return;
  FName = s;
  Changed(false);
}

void TTrackPen::SetListIdx(int i) {
  if (i == FListIdx)
    return;
  FListIdx = i;
  Changed(true);
}

void TTrackPen::SetTrackIdx(int i) {
  if (i == FTrackIdx)
    return;
  FTrackIdx = i;
  Changed(true);
}

void TTrackPen::SetVisible(bool b) {
  if (b == FVisible)
    return;
  FVisible = b;
  Changed(false);
}

void TTrackPen::SetColor(TColor c) {
  if (c == FColor)
    return;
  FColor = c;
  Changed(false);
}

void TTrackPen::SetStyle(int s) {
  if (s == FStyle)
    return;
  FStyle = s;
  Changed(false);
}

void TTrackPen::SetWidth(int w) {
  w = std::max(w, 1);
  if (w == FWidth)
    return;
  FWidth = w;
  Changed(true);  // the column rule depends on the width
}

std::uint64_t TTrackPen::NextSerial() {
  static std::uint64_t last = 0;
  return ++last;
}

bool TTrackPen::AddPoint(int x, int y) {
  if (static_cast<int>(FPoints.size()) >= FCapacity - 4)
    return false;
  ++FVersion;
  if (FPoints.empty()) {
    FPoints.push_back({x, y});
    FColMin = FColMax = y;
    return true;
  }
  const int colX = FPoints.back().X;
  if (x == colX) {
    FColMin = std::min(FColMin, y);
    FColMax = std::max(FColMax, y);
    return true;
  }
  // The line leaves the column: its extremes go in first, the one nearer
  // to the new point last, so the line covers the column's whole span.
  if (2 * (FColMax - FColMin) > FWidth) {
    const bool maxNearer = std::abs(FColMax - y) < std::abs(FColMin - y);
    FPoints.push_back({colX, maxNearer ? FColMin : FColMax});
    FPoints.push_back({colX, maxNearer ? FColMax : FColMin});
  }
  FPoints.push_back({x, y});
  FColMin = FColMax = y;
  return true;
}

bool TTrackPen::WidenColumn(int lo, int hi, int count) {
  if (static_cast<int>(FPoints.size()) >= FCapacity - 4)
    return false;
  FVersion += static_cast<std::uint64_t>(count);
  FColMin = std::min(FColMin, lo);
  FColMax = std::max(FColMax, hi);
  return true;
}

void TTrackPen::ClearPoints() {
  FPoints.clear();
  ++FVersion;
}

void TTrackPen::SetCapacity(int n) {
  FCapacity = std::max(n, 0);
  if (static_cast<int>(FPoints.size()) > FCapacity) {
    FPoints.resize(static_cast<size_t>(FCapacity));
    ++FVersion;
  }
  FPoints.reserve(static_cast<size_t>(FCapacity));
}

void TTrackPen::ShiftPoints(int dx) {
  ++FVersion;
  for (TPlotPoint& p : FPoints)
    p.X -= dx;
  // Keep the last point left of the plot: the line enters from there.
  size_t firstInside = 0;
  while (firstInside < FPoints.size() && FPoints[firstInside].X < 0)
    ++firstInside;
  if (firstInside > 1)
    FPoints.erase(FPoints.begin(), FPoints.begin() + static_cast<std::ptrdiff_t>(firstInside - 1));
}

// ---- TPenList ------------------------------------------------------------------

TTrackPen& TPenList::Add(const std::string& name, int listIdx, int width, int style, TColor color, int trackIdx) {
  auto pen = std::make_unique<TTrackPen>();
  pen->FName = name;
  pen->FListIdx = listIdx;
  pen->FWidth = std::max(width, 1);
  pen->FStyle = style;
  pen->FColor = color;
  pen->FTrackIdx = trackIdx;
  pen->FOwner = this;
  FPens.push_back(std::move(pen));
  Changed(true);
  return *FPens.back();
}

void TPenList::Clear() {
  if (FPens.empty())
    return;
  FPens.clear();
  Changed(true);
}

void TPenList::Changed(bool redraw) {
  (redraw ? FPendingRedraw : FPendingRepaint) = true;
  if (FUpdating > 0)
    return;
  const bool r = FPendingRedraw;
  FPendingRedraw = FPendingRepaint = false;
  if (OnChange)
    OnChange(r);
}

void TPenList::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0 && (FPendingRedraw || FPendingRepaint))
    Changed(FPendingRedraw);
}

void TPenList::LeftClick(int i) {
  if (i >= 0 && i < Count())
    (*this)[i].SetVisible(!(*this)[i].Visible());
}

void TPenList::RightClick(int i) {
  if (i < 0 || i >= Count())
    return;
  bool onlyVisible = (*this)[i].Visible();
  for (int k = 0; k < Count() && onlyVisible; ++k)
    onlyVisible = k == i || !(*this)[k].Visible();
  BeginUpdate();
  for (int k = 0; k < Count(); ++k)
    (*this)[k].SetVisible(onlyVisible || k == i);
  EndUpdate();
}

// ---- names and legend --------------------------------------------------------

std::string PenNameFor(const TTracks& set, int trackIdx, bool useCaption, bool useName) {
  const std::string caption = DecodeText(set.Caption());
  const std::string name = DecodeText(set.TrackName(trackIdx));
  if (useCaption && useName)
    return caption + " " + name;
  return useCaption ? caption : name;
}

TLegendLayout LayoutLegend(const std::vector<int>& widths, int width) {
  TLegendLayout l;
  const int count = static_cast<int>(widths.size());
  if (count == 0)
    return l;
  const int room = std::max(width - 4, 1);
  int total = 0, widest = 1;
  for (int w : widths) {
    total += std::max(w, 0);
    widest = std::max(widest, w);
  }
  l.X.resize(static_cast<size_t>(count));
  l.Row.assign(static_cast<size_t>(count), 0);
  if (total < room) {
    const int gap = count >= 2 ? (room - total) / (count + 1) : 0;
    int x = 2 + (room - total - gap * (count - 1)) / 2;
    for (int i = 0; i < count; ++i) {
      l.X[static_cast<size_t>(i)] = x;
      x += std::max(widths[static_cast<size_t>(i)], 0) + gap;
    }
    l.Rows = 1;
    return l;
  }
  int columns = std::max(room / widest, 1);
  const int rows = (count + columns - 1) / columns;
  columns = count / rows;
  while (rows * columns < count)
    ++columns;
  const int pitch = std::max(room / columns, 1);
  for (int i = 0; i < count; ++i) {
    l.X[static_cast<size_t>(i)] = 2 + (i % columns) * pitch;
    l.Row[static_cast<size_t>(i)] = i / columns;
  }
  l.Rows = rows;
  return l;
}

// ---- TGraphPlot: binding -------------------------------------------------------

TGraphPlot::TGraphPlot(TCustomAxis& xAxis, TCustomAxis& yAxis, TDrainScheduler& drain)
    : FX(xAxis), FY(yAxis), FDrain(drain) {
  Title.Font = TFontRecord::Make("Arial", 12);
  Title.Caption = "Graph";
  LegendText.Font = TFontRecord::Make("Arial", 10);
  FX.SetOrientation(orHorizontal);
  FY.SetOrientation(orVertical);
  FX.OnNewRange = [this] {
    Invalidate();
    if (OnNewRangeX)
      OnNewRangeX();
  };
  FY.OnNewRange = [this] {
    Invalidate();
    if (OnNewRangeY)
      OnNewRangeY();
  };
  FPens.OnChange = [this](bool redraw) { PensChanged(redraw); };
  ApplyColors();
}

TGraphPlot::~TGraphPlot() {
  Unbind();
  FX.OnNewRange = nullptr;
  FY.OnNewRange = nullptr;
}

void TGraphPlot::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unbind();
  FList = list;
  ResetSetState();
  if (FList) {
    Subscribe();
    RenamePens();
  }
  Invalidate();
}

void TGraphPlot::Unbind() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TGraphPlot::ListDestroyed>(this));
  FList->Unsubscribe(tnViewUpdate, TEv::Of<&TGraphPlot::ViewUpdate>(this));
  UnsubscribeSets();
  FList = nullptr;
  FPending.clear();
}

void TGraphPlot::Subscribe() {
  FList->Subscribe(tnDestroyTrackList, TEv::Of<&TGraphPlot::ListDestroyed>(this));
  FList->Subscribe(tnViewUpdate, TEv::Of<&TGraphPlot::ViewUpdate>(this));
  SubscribeSets();
}

void TGraphPlot::SubscribeSets() {
  FList->Subscribe(tnNewData, FIndexes, TEv::Of<&TGraphPlot::NewData>(this));
  FList->Subscribe(tnClearTracks, FIndexes, TEv::Of<&TGraphPlot::ClearTracks>(this));
  FList->Subscribe(tnCaption, FIndexes, TEv::Of<&TGraphPlot::CaptionChanged>(this));
  FList->Subscribe(tnScaleStr, FIndexes, TEv::Of<&TGraphPlot::ScaleStrChanged>(this));
}

void TGraphPlot::UnsubscribeSets() {
  FList->Unsubscribe(tnNewData, TEv::Of<&TGraphPlot::NewData>(this));
  FList->Unsubscribe(tnClearTracks, TEv::Of<&TGraphPlot::ClearTracks>(this));
  FList->Unsubscribe(tnCaption, TEv::Of<&TGraphPlot::CaptionChanged>(this));
  FList->Unsubscribe(tnScaleStr, TEv::Of<&TGraphPlot::ScaleStrChanged>(this));
}

void TGraphPlot::ResetSetState() {
  const size_t n = FList ? static_cast<size_t>(FList->ListCount()) : 0;
  FFirstHint.assign(n, -1);
  FLastHint.assign(n, -1);
  FLastTime.assign(n, 0.0);
  FPending.clear();
}

void TGraphPlot::RebuildIndexes() {
  FIndexes.clear();
  for (int i = 0; i < FPens.Count(); ++i)
    if (std::find(FIndexes.begin(), FIndexes.end(), FPens[i].ListIdx()) == FIndexes.end())
      FIndexes.push_back(FPens[i].ListIdx());
}

void TGraphPlot::PensChanged(bool redraw) {
  if (!redraw) {
    if (OnPaint)
      OnPaint(false);
    return;
  }
  RebuildIndexes();
  if (FList)
    SubscribeSets();
  ResizeBuffers();
  Invalidate();
}

const TTracks* TGraphPlot::PenSet(const TTrackPen& pen) const {
  const TTracks* set = FList ? FList->Sets(pen.ListIdx()) : nullptr;
  return set && pen.TrackIdx() >= 0 && pen.TrackIdx() < set->TrackCount() ? set : nullptr;
}

bool TGraphPlot::PenValid(const TTrackPen& pen) const { return PenSet(pen) != nullptr; }

void TGraphPlot::SetUseTrackCaption(bool b) {
  if (b == FUseTrackCaption)
    return;
  FUseTrackCaption = b;
  RenamePens();
}

void TGraphPlot::SetUseTrackName(bool b) {
  if (b == FUseTrackName)
    return;
  FUseTrackName = b;
  RenamePens();
}

// Names come from the tracks only while every pen finds its track: one pen
// on a missing track keeps all names as they are.
void TGraphPlot::RenamePens() {
  if (!FList || !(FUseTrackCaption || FUseTrackName))
    return;
  for (int i = 0; i < FPens.Count(); ++i)
    if (!PenValid(FPens[i]))
      return;
  FPens.BeginUpdate();
  for (int i = 0; i < FPens.Count(); ++i)
    FPens[i].SetName(PenNameFor(*PenSet(FPens[i]), FPens[i].TrackIdx(), FUseTrackCaption, FUseTrackName));
  FPens.EndUpdate();
}

// ---- layout ----------------------------------------------------------------------

int TGraphPlot::PlotXLength() const { return std::max(FX.UsableLength(), 1); }

TGraphRects LayoutAxes(TCustomAxis& x, TCustomAxis& y, int width, int height, int titleHeight) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  titleHeight = std::clamp(titleHeight, 0, height - 1);
  // Twice: each axis's thickness follows its labels, which follow the other's.
  for (int pass = 0; pass < 2; ++pass) {
    y.SetSpaceOrigin(x.Thickness());
    y.SetSize(y.Width(), height - titleHeight);
    x.SetSpaceOrigin(y.Thickness());
    x.SetSize(width, x.Height());
  }
  TGraphRects r;
  r.TitleHeight = titleHeight;
  r.XAxisTop = std::max(height - x.Height(), 0);
  r.PlotLeft = y.Thickness();
  r.PlotTop = titleHeight + y.SpaceEndVal();
  r.PlotWidth = std::max(x.UsableLength(), 1) + 1;
  r.PlotHeight = std::max(y.UsableLength(), 1) + 1;
  return r;
}

void TGraphPlot::SetSize(int width, int height, int titleHeight) {
  const int xBefore = FX.UsableLength(), yBefore = FY.UsableLength();
  FRects = LayoutAxes(FX, FY, width, height, titleHeight);
  ResizeBuffers();
  if (FX.UsableLength() != xBefore || FY.UsableLength() != yBefore)
    Invalidate();
}

void TGraphPlot::ResizeBuffers() {
  const int capacity = (PlotXLength() + 2) * 4;
  for (int i = 0; i < FPens.Count(); ++i)
    if (FPens[i].Capacity() != capacity) {
      FPens[i].SetCapacity(capacity);
      FRebuildPending = true;
    }
  if (FRebuildPending)
    FDrain.Request();
}

void TGraphPlot::ApplyColors() {
  for (TCustomAxis* a : {&FX, &FY}) {
    a->SetColBackGround(ColBackGround);
    a->SetColAxis(ColPlotFrame);
  }
  Title.ColBackground = ColBackGround;
  LegendText.ColBackground = ColBackGround;
}

// ---- drawing ---------------------------------------------------------------------

void TGraphPlot::Invalidate() {
  FRebuildPending = true;
  FDrain.Request();
}

// Each run of entries in one pixel column costs the pens one AddPoint (its
// first entry) and one WidenColumn (the extremes of the rest); between the
// two, an entry is a load, a comparison and a minimum and maximum per pen.
template <bool TrackSeen>
void TGraphPlot::Decimate(std::vector<TPenFeed>& feeds, const TTracks& set, int from, int to, const TCustomAxis& x,
                          const TCustomAxis& y, TSeenValues& seen) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const TAxisMap mx(x), my(y);
  auto see = [&](float lo, float hi) {
    if (lo > hi)
      return;
    seen.Min = seen.Any ? std::min(seen.Min, static_cast<double>(lo)) : lo;
    seen.Max = seen.Any ? std::max(seen.Max, static_cast<double>(hi)) : hi;
    seen.Any = true;
  };
  int colX = 0;
  int rest = 0;  // entries held since the open column's first
  auto closeColumn = [&] {
    if (rest == 0)
      return;
    std::erase_if(feeds, [&](const TPenFeed& f) {
      int lo = INT_MAX, hi = INT_MIN;
      auto take = [&](int py) {
        lo = std::min(lo, py);
        hi = std::max(hi, py);
      };
      if (f.Lo <= f.Hi) {
        take(my(f.Lo));
        take(my(f.Hi));
      }
      if (f.Missing)
        take(my(std::numeric_limits<double>::quiet_NaN()));
      if (!f.Pen->WidenColumn(lo, hi, rest))
        return true;
      if constexpr (TrackSeen)
        see(f.SeenLo, f.SeenHi);
      return false;
    });
    rest = 0;
  };
  for (int i = from; i <= to && !feeds.empty(); ++i) {
    const TTrackEntry e = set.Entry(i);
    const int px = mx(e.Time);
    if (i > from && px == colX) {
      for (TPenFeed& f : feeds) {
        const float v = e.Values[f.Track];
        // NaN passes both untouched.
        f.Lo = std::min(f.Lo, v);
        f.Hi = std::max(f.Hi, v);
        f.Missing |= std::isnan(v);
        if constexpr (TrackSeen)
          if (std::isfinite(v)) {
            f.SeenLo = std::min(f.SeenLo, v);
            f.SeenHi = std::max(f.SeenHi, v);
          }
      }
      ++rest;
      continue;
    }
    closeColumn();
    colX = px;
    std::erase_if(feeds, [&](TPenFeed& f) {
      const float v = e.Values[f.Track];
      if (!f.Pen->AddPoint(px, my(v)))
        return true;
      if constexpr (TrackSeen)
        if (std::isfinite(v))
          see(v, v);
      f.Lo = f.SeenLo = inf;
      f.Hi = f.SeenHi = -inf;
      f.Missing = false;
      return false;
    });
  }
  closeColumn();
}

void TGraphPlot::CollectFeeds(int s, bool withPoints) {
  FFeeds.clear();
  for (int i = 0; i < FPens.Count(); ++i) {
    TTrackPen& pen = FPens[i];
    if (pen.ListIdx() == s && PenValid(pen) && (!withPoints || !pen.Points().empty()))
      FFeeds.push_back({.Pen = &pen, .Track = static_cast<size_t>(pen.TrackIdx())});
  }
}

void TGraphPlot::AppendEntries(const TTracks& set, int from, int to) {
  if (FFeeds.empty())
    return;
  if (FAutoRange != arOff)
    Decimate<true>(FFeeds, set, from, to, FX, FY, FSeen);
  else
    Decimate<false>(FFeeds, set, from, to, FX, FY, FSeen);
}

TTrackPen TGraphPlot::PenFromRecording(int i, const TCustomAxis& x, const TCustomAxis& y, int width) const {
  const TTrackPen& screen = FPens[i];
  TTrackPen pen;
  pen.SetName(screen.Name());
  pen.SetListIdx(screen.ListIdx());
  pen.SetTrackIdx(screen.TrackIdx());
  pen.SetVisible(screen.Visible());
  pen.SetColor(screen.Color());
  pen.SetStyle(screen.Style());
  pen.SetWidth(width);
  pen.SetCapacity((std::max(x.UsableLength(), 1) + 2) * 4);
  const TTracks* set = PenSet(screen);
  int firstHint = -1, lastHint = -1;
  const int first = set ? set->FindEntryBefore(firstHint, x.DataOrigin()) : -1;
  if (first >= 0) {
    std::vector<TPenFeed> feeds{{.Pen = &pen, .Track = static_cast<size_t>(pen.TrackIdx())}};
    TSeenValues unused;
    Decimate<false>(feeds, *set, first, set->FindEntryAfter(lastHint, x.DataEnd()), x, y, unused);
  }
  return pen;
}

void TGraphPlot::Redraw() {
  FRebuildPending = false;
  FPending.clear();
  ++FRedraws;
  FSeen = {};
  for (int i = 0; i < FPens.Count(); ++i)
    FPens[i].ClearPoints();
  if (FList) {
    if (FFirstHint.size() != static_cast<size_t>(FList->ListCount()))
      ResetSetState();
    const double d0 = FX.DataOrigin(), d1 = FX.DataEnd();
    for (int s = 0; s < FList->ListCount(); ++s) {
      const TTracks* set = FList->Sets(s);
      const int first = set->FindEntryBefore(FFirstHint[static_cast<size_t>(s)], d0);
      const int last = set->FindEntryAfter(FLastHint[static_cast<size_t>(s)], d1);
      FLastTime[static_cast<size_t>(s)] = last >= 0 ? set->EntryTime(last) : 0.0;
      if (first < 0)
        continue;
      // Hidden pens are drawn too: showing one again costs no rebuild.
      CollectFeeds(s, false);
      AppendEntries(*set, first, last);
    }
  }
  FollowAutoRange();
  if (OnPaint)
    OnPaint(false);
}

void TGraphPlot::FollowAutoRange() {
  if (FAutoRange == arOff || !FSeen.Any)
    return;
  double lo = FSeen.Min, hi = FSeen.Max;
  if (FAutoRange == arOverAll) {
    lo = std::min(lo, FY.DataOrigin());
    hi = std::max(hi, FY.DataEnd());
  }
  if (hi - lo < FAutoRangeMinDelta) {
    const double mid = (hi + lo) / 2;
    lo = mid - FAutoRangeMinDelta / 2;
    hi = mid + FAutoRangeMinDelta / 2;
  }
  if (!(hi > lo))
    return;
  // Data to display units of the axis.
  const double f = std::pow(10.0, FY.Exponent()) * FY.DataFact();
  const double o = FY.DataOffs();
  double dlo = (lo - o) * f, dhi = (hi - o) * f;
  if (dlo > dhi)
    std::swap(dlo, dhi);
  if (dlo != FY.Origin() || dhi != FY.EndVal())
    FY.SetRange(dhi, dlo);  // redraws once more through the scheduler, then stays
}

void TGraphPlot::DrawNewData(int s, bool& drawn, bool& shifted, bool& rebuild) {
  const TTracks* set = FList ? FList->Sets(s) : nullptr;
  if (!set || set->EntryCount() == 0)
    return;
  if (static_cast<size_t>(FList->ListCount()) != FLastTime.size()) {
    rebuild = true;  // the list grew or shrank under the graph
    return;
  }
  const size_t si = static_cast<size_t>(s);
  const int newest = set->EntryCount() - 1;
  const double t = set->EntryTime(newest);
  int from = 0;
  if (FLastHint[si] >= 0) {
    from = set->FindEntryAfter(FLastHint[si], FLastTime[si]);
    if (set->EntryTime(from) <= FLastTime[si])
      from = newest + 1;  // nothing new
  }
  // A visible pen without points starts from the recording.
  for (int i = 0; i < FPens.Count(); ++i) {
    const TTrackPen& pen = FPens[i];
    if (pen.ListIdx() == s && PenValid(pen) && pen.Points().empty() && pen.Visible()) {
      if (FShiftModeX && t > FX.DataEnd())
        FX.SetRange(t + FX.Range(), t);
      if (t >= FX.DataOrigin() && t <= FX.DataEnd())
        rebuild = true;
    }
  }
  CollectFeeds(s, true);
  if (!FFeeds.empty()) {
    if (FShiftModeX) {
      if (const int shift = FX.ShiftFor(t); shift > 0) {
        for (int k = 0; k < FPens.Count(); ++k)
          FPens[k].ShiftPoints(shift);
        shifted = true;
      }
    }
    AppendEntries(*set, from, newest);
    drawn = true;
  }
  FFirstHint[si] = set->FindEntryBefore(FFirstHint[si], t - FX.Range());
  FLastHint[si] = set->FindEntryAfter(FLastHint[si], t);
  FLastTime[si] = t;
}

void TGraphPlot::Drain() {
  if (FRebuildPending) {
    Redraw();
    return;
  }
  bool drawn = false, shifted = false, rebuild = false;
  while (!FPending.empty() && !rebuild) {
    const int s = FPending.front();
    FPending.erase(FPending.begin());
    DrawNewData(s, drawn, shifted, rebuild);
  }
  if (rebuild) {
    Redraw();
    return;
  }
  if (drawn || shifted) {
    ++FDraws;
    if (OnPaint)
      OnPaint(shifted);
  }
}

void TGraphPlot::SliderExtentX(double& lo, double& hi) const {
  lo = FX.Origin();
  hi = FX.EndVal();
  if (!FList)
    return;
  for (int s = 0; s < FList->ListCount(); ++s)
    if (FList->Sets(s)->EntryCount() > 0) {
      lo = std::min(FList->Sets(s)->EntryTime(0), hi);
      return;
    }
}

// ---- notifications ------------------------------------------------------------

void TGraphPlot::NewData(TNexComponent*, int listIndex, int tag) {
  if (tag < 0 || tag >= static_cast<int>(FIndexes.size()))
    return;
  if (std::find(FPending.begin(), FPending.end(), listIndex) == FPending.end())
    FPending.push_back(listIndex);
  FDrain.Request();
}

void TGraphPlot::ClearTracks(TNexComponent*, int listIndex, int tag) {
  // The set's entries are about to go: its pens start again from nothing.
  for (int i = 0; i < FPens.Count(); ++i)
    if (FPens[i].ListIdx() == listIndex)
      FPens[i].ClearPoints();
  if (listIndex >= 0 && static_cast<size_t>(listIndex) < FLastHint.size()) {
    FFirstHint[static_cast<size_t>(listIndex)] = FLastHint[static_cast<size_t>(listIndex)] = -1;
    FLastTime[static_cast<size_t>(listIndex)] = 0.0;
  }
  if (FList && FList->OnWrLogFile)
    FList->OnWrLogFile("Graph OnClearTracks ListIdx:" + std::to_string(listIndex) +
                       " MaskIdx:" + std::to_string(tag));
  if (OnPaint)
    OnPaint(false);
}

void TGraphPlot::CaptionChanged(TNexComponent*, int, int) { RenamePens(); }

void TGraphPlot::ScaleStrChanged(TNexComponent*, int listIndex, int) {
  const TTracks* set = FList ? FList->Sets(listIndex) : nullptr;
  if (!set || set->TrackCount() == 0)
    return;
  const std::string scale = DecodeText(set->ScaleStr(0));
  TGraphText unit = FY.ScaleUnit();
  if (unit.Caption == scale) {
    Invalidate();
    return;
  }
  const char from = TemperatureScale(unit.Caption), to = TemperatureScale(scale);
  if (from && to && from != to) {
    const bool toF = to == 'F';
    FY.SetRange(ConvertedTemperature(FY.EndVal(), toF), ConvertedTemperature(FY.Origin(), toF));
  }
  unit.Caption = scale;
  FY.SetScaleUnit(unit);
}

void TGraphPlot::ListDestroyed(TNexComponent*, int, int) {
  // The list is going: forget it without calling into it.
  FList = nullptr;
  ResetSetState();
  for (int i = 0; i < FPens.Count(); ++i)
    FPens[i].ClearPoints();
  if (OnPaint)
    OnPaint(false);
}

void TGraphPlot::ViewUpdate(TNexComponent*, int, int) {
  TTrackList* list = FList;
  Unbind();
  SetTrackList(list);
}

// ---- persistence --------------------------------------------------------------

void TGraphPlot::ReadFromIni(TIniFile& ini, const std::string& section,
                             const std::function<TTrackList*(const std::string&)>& findList) {
  Title.Font = ReadFontFromIni(ini, section, "Title");
  LegendText.Font = ReadFontFromIni(ini, section, "Legend");
  Title.Caption = ini.ReadString(section, "Title", Title.Caption);
  TitleVisible = ini.ReadBool(section, "TitleVisible", TitleVisible);
  MarginTop = std::max(ini.ReadInteger(section, "MarginTop", MarginTop), 0);
  MarginLeft = std::max(ini.ReadInteger(section, "MarginLeft", MarginLeft), 0);
  MarginRight = std::max(ini.ReadInteger(section, "MarginRight", MarginRight), 0);
  MarginBottom = std::max(ini.ReadInteger(section, "MarginBottom", MarginBottom), 0);
  ColPlotFrame = ini.ReadInteger(section, "ColPlotFrame", ColPlotFrame);
  ColPlotArea = ini.ReadInteger(section, "ColPlotArea", ColPlotArea);
  ColGrid = ini.ReadInteger(section, "ColGrid", ColGrid);
  ColSubGrid = ini.ReadInteger(section, "ColSubGrid", ColSubGrid);
  ShowGrid = ini.ReadBool(section, "Grid", ShowGrid);
  ShowSubGrid = ini.ReadBool(section, "SubGrid", ShowSubGrid);
  LegendVisible = ini.ReadBool(section, "Legend", LegendVisible);
  LegendText.Shadow = std::max(ini.ReadInteger(section, "LegendShadow", LegendText.Shadow), 0);
  FUseTrackCaption = ini.ReadBool(section, "UseTrackCaption", FUseTrackCaption);
  FUseTrackName = ini.ReadBool(section, "UseTrackName", FUseTrackName);
  RangerXvisible = ini.ReadBool(section, "RangerX", RangerXvisible);
  RangerYvisible = ini.ReadBool(section, "RangerY", RangerYvisible);
  FX.ReadFromIni(ini, section);
  FY.ReadFromIni(ini, section);
  ApplyColors();
  const int count = std::max(ini.ReadInteger(section, "PenCount", 0), 0);
  FPens.BeginUpdate();
  FPens.Clear();
  for (int i = 0; i < count; ++i) {
    const std::string p = "Pen" + std::to_string(i);
    const int track = ini.ReadInteger(section, p + "TrackIdx", 0);
    const TColor color = ini.ReadInteger(section, p + "Color", 0);
    const int style = std::clamp(ini.ReadInteger(section, p + "Style", 0), 0, 6);
    const int width = std::clamp(ini.ReadInteger(section, p + "Width", 1), 1, 5);
    const int set = ini.ReadInteger(section, p + "ListIdx", 0);
    FPens.Add(ini.ReadString(section, p + "Name"), set, width, style, color, track);
  }
  FPens.EndUpdate();
  if (TTrackList* list = findList ? findList(ini.ReadString(section, "TrackList")) : nullptr)
    SetTrackList(list);
}

void TGraphPlot::WriteToIni(TIniFile& ini, const std::string& section, bool writeTrackList) const {
  WriteFontToIni(ini, section, "Title", Title.Font);
  WriteFontToIni(ini, section, "Legend", LegendText.Font);
  ini.WriteString(section, "Title", Title.Caption);
  ini.WriteBool(section, "TitleVisible", TitleVisible);
  ini.WriteInteger(section, "MarginTop", MarginTop);
  ini.WriteInteger(section, "MarginLeft", MarginLeft);
  ini.WriteInteger(section, "MarginRight", MarginRight);
  ini.WriteInteger(section, "MarginBottom", MarginBottom);
  ini.WriteInteger(section, "ColPlotFrame", ColPlotFrame);
  ini.WriteInteger(section, "ColPlotArea", ColPlotArea);
  ini.WriteInteger(section, "ColGrid", ColGrid);
  ini.WriteInteger(section, "ColSubGrid", ColSubGrid);
  ini.WriteBool(section, "Grid", ShowGrid);
  ini.WriteBool(section, "SubGrid", ShowSubGrid);
  ini.WriteBool(section, "Legend", LegendVisible);
  ini.WriteInteger(section, "LegendShadow", LegendText.Shadow);
  ini.WriteBool(section, "UseTrackCaption", FUseTrackCaption);
  ini.WriteBool(section, "UseTrackName", FUseTrackName);
  ini.WriteBool(section, "RangerX", RangerXvisible);
  ini.WriteBool(section, "RangerY", RangerYvisible);
  FX.WriteToIni(ini, section);
  FY.WriteToIni(ini, section);
  ini.WriteInteger(section, "PenCount", FPens.Count());
  for (int i = 0; i < FPens.Count(); ++i) {
    const std::string p = "Pen" + std::to_string(i);
    const TTrackPen& pen = FPens[i];
    ini.WriteString(section, p + "Name", pen.Name());
    ini.WriteInteger(section, p + "ListIdx", pen.ListIdx());
    ini.WriteInteger(section, p + "TrackIdx", pen.TrackIdx());
    ini.WriteInteger(section, p + "Color", pen.Color());
    ini.WriteInteger(section, p + "Style", pen.Style());
    ini.WriteInteger(section, p + "Width", pen.Width());
  }
  if (FList && writeTrackList)
    ini.WriteString(section, "TrackList", FList->ComponentName());
}
