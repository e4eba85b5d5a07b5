#include "views/CustomBarGraph.h"

#include <algorithm>
#include <cmath>

#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/IntListText.h"
#include "views/ViewHost.h"
#include "views/controls/FontIni.h"

namespace {

using TEv = TTrackNotifyEvent;

int PixelOf(const TCustomAxis* axis, double v) { return axis ? axis->ValueToPixel(v) : 0; }

}  // namespace

// ---- alarm lines ----------------------------------------------------------

void TBarAlarmLines::Clear() {
  FUpper.clear();
  FLower.clear();
}

void TBarAlarmLines::AddUpper(const TAlarmLine& line) {
  auto at = std::find_if(FUpper.begin(), FUpper.end(), [&](const TAlarmLine& l) { return line.Value < l.Value; });
  FUpper.insert(at, line);
}

void TBarAlarmLines::AddLower(const TAlarmLine& line) {
  auto at = std::find_if(FLower.begin(), FLower.end(), [&](const TAlarmLine& l) { return line.Value > l.Value; });
  FLower.insert(at, line);
}

void TBarAlarmLines::Load(const TTrackAlarms& limits, const TAlarmColors& colors, const TCustomAxis* axis) {
  Clear();
  auto line = [&](int limit, int status, std::uint8_t code) {
    const double v = limits[static_cast<size_t>(limit)];
    return TAlarmLine{v, PixelOf(axis, v), colors[status], code};
  };
  AddLower(line(0, asAlarmLow, 2));
  AddLower(line(1, asWarningLow, 1));
  AddUpper(line(2, asWarningHigh, 2));
  AddUpper(line(3, asAlarmHigh, 1));
}

const TAlarmLine* TBarAlarmLines::Crossed(double v) const {
  for (auto l = FUpper.rbegin(); l != FUpper.rend(); ++l)
    if (l->Value < v)
      return &*l;
  for (auto l = FLower.rbegin(); l != FLower.rend(); ++l)
    if (l->Value > v)
      return &*l;
  return nullptr;
}

void TBarAlarmLines::Convert(bool toFahrenheit, const TCustomAxis* axis) {
  for (auto* list : {&FUpper, &FLower})
    for (TAlarmLine& l : *list)
      l.Value = ConvertedTemperature(l.Value, toFahrenheit);
  Place(axis);
}

void TBarAlarmLines::Place(const TCustomAxis* axis) {
  for (auto* list : {&FUpper, &FLower})
    for (TAlarmLine& l : *list)
      l.Pixel = PixelOf(axis, l.Value);
}

// ---- flashing -------------------------------------------------------------

void TFlashScheduler::SetCode(int bar, int code) {
  auto it = std::find_if(FList.begin(), FList.end(), [bar](const TItem& i) { return i.Bar == bar; });
  if (code <= 0) {
    if (it == FList.end())
      return;
    const bool wasDark = it->Dark;
    FList.erase(it);
    if (FList.empty())
      FTimer.Stop();
    if (wasDark && OnPhaseChanged)
      OnPhaseChanged(bar);
    return;
  }
  const unsigned mask = 1u << (std::min(code, 15) - 1);
  if (it == FList.end())
    FList.push_back({bar, mask, false});
  else
    it->Mask = mask;
  FTimer.Start();
}

void TFlashScheduler::Clear() {
  FList.clear();
  FTimer.Stop();
}

void TFlashScheduler::Tick() {
  FTimer.Stop();
  const unsigned before = FCounter++;
  // A handler may change the list: work on what is listed now.
  std::vector<int> changed;
  for (TItem& i : FList) {
    const bool dark = !(before & i.Mask) && (FCounter & i.Mask);
    if (dark != i.Dark) {
      i.Dark = dark;
      changed.push_back(i.Bar);
    }
  }
  if (!FList.empty())
    FTimer.Start();
  if (OnPhaseChanged)
    for (int bar : changed)
      OnPhaseChanged(bar);
}

bool TFlashScheduler::Dark(int bar) const {
  auto it = std::find_if(FList.begin(), FList.end(), [bar](const TItem& i) { return i.Bar == bar; });
  return it != FList.end() && it->Dark;
}

bool TFlashScheduler::Listed(int bar) const {
  return std::any_of(FList.begin(), FList.end(), [bar](const TItem& i) { return i.Bar == bar; });
}

// ---- bar ------------------------------------------------------------------

TColor TBarState::FillColor() const {
  if (Dark)
    return ColBarOff;
  return Crossed ? Crossed->Color : ColBar;
}

// ---- graph ----------------------------------------------------------------

TCustomBarGraph::TCustomBarGraph(TCustomAxis& axisLeft, TCustomAxis& axisRight, TRefreshTimer& updateTimer,
                                 TRefreshTimer& flashTimer, const TTextMetrics* metrics, TViewHost* host)
    : FAxisLeft(axisLeft), FAxisRight(axisRight), FUpdateTimer(updateTimer), FFlash(flashTimer), FMetrics(metrics),
      FHost(host) {
  FLegendFont = TFontRecord::Make("Arial", 8, TFontRecord::fsBold);
  FLegendFont.Color = clNavy;
  FTitle.Caption = "BarGraph";
  FTitle.Font = TFontRecord::Make("Arial", 12);
  FAxisLeft.SetName("AxisLeft");
  FAxisRight.SetName("AxisRight");
  FAxisLeft.SetOrientation(orVertical);
  FAxisRight.SetVisible(false);
  FAxisLeft.SetMirrorAxis(&FAxisRight);
  // The lines sit where the axis puts their values.
  FAxisLeft.OnNewRange = [this] {
    for (int i = 0; i < BarCount(); ++i) {
      Bar(i).Lines.Place(&FAxisLeft);
      Changed(i);
    }
  };
  FFlash.OnPhaseChanged = [this](int bar) {
    if (bar >= BarCount())
      return;
    Bar(bar).Dark = FFlash.Dark(bar);
    Changed(bar);
  };
  SetBarCount(1);
}

TCustomBarGraph::~TCustomBarGraph() {
  FFlash.OnPhaseChanged = nullptr;
  FAxisLeft.OnNewRange = nullptr;
  Unbind();
  FFlash.Clear();
}

void TCustomBarGraph::Changed(int bar) const {
  if (OnBarChanged)
    OnBarChanged(bar);
}

void TCustomBarGraph::ForEachBar(const std::function<void(TBarState&)>& f) {
  for (auto& b : FBars)
    f(*b);
  for (int i = 0; i < BarCount(); ++i)
    Changed(i);
}

// ---- bars -----------------------------------------------------------------

void TCustomBarGraph::SetBarCount(int n) {
  n = std::clamp(n, 0, MaxBarCount);
  if (n == BarCount())
    return;
  TTrackList* list = FList;
  Unbind();
  for (int i = BarCount() - 1; i >= n; --i)
    FFlash.Remove(i);
  FBars.resize(static_cast<size_t>(std::min(n, BarCount())));
  while (BarCount() < n) {
    auto b = std::make_unique<TBarState>();
    b->Name = "Bar" + std::to_string(BarCount());
    b->Legend.Font = FLegendFont;
    b->Legend.ColBackground = FColor;
    b->SpaceLeft = b->SpaceRight = FSpace;
    b->ColBackGround = FColor;
    b->ColBar = FColBar;
    b->ColBarOff = FColBarOff;
    b->AlarmLineWidth = FAlarmLineWidth;
    b->AlarmEnabled = FAlarmEnabled;
    b->ShowGrid = FShowGrid;
    b->ShowSubGrid = FShowSubGrid;
    b->EntryIdx = FEntryIdx;
    FBars.push_back(std::move(b));
    FBars.back()->ListIdx = BarSet(BarCount() - 1);
  }
  FList = list;
  Bind();
  DoLayout();
}

int TCustomBarGraph::BarSet(int i) const {
  return i >= 0 && i < static_cast<int>(FIndexMask.size()) ? FIndexMask[static_cast<size_t>(i)] : i;
}

bool TCustomBarGraph::SourceValid(int i) const {
  if (!FList || i < 0 || i >= BarCount())
    return false;
  const TTracks* set = FList->Sets(BarSet(i));
  const int e = Bar(i).EntryIdx;
  return set && e >= 0 && e < set->TrackCount();
}

void TCustomBarGraph::SetBarEntryIdx(int i, int entry) {
  TBarState& b = Bar(i);
  if (b.EntryIdx == entry)
    return;
  b.EntryIdx = entry;
  if (SourceValid(i))
    LoadBar(i);
}

void TCustomBarGraph::SetBarAlarmEnabled(int i, bool on) {
  Bar(i).AlarmEnabled = on;
  CheckAlarm(i);
  Changed(i);
}

void TCustomBarGraph::SetBarColors(int i, TColor bar, TColor barOff) {
  Bar(i).ColBar = bar;
  Bar(i).ColBarOff = barOff;
  Changed(i);
}

int TCustomBarGraph::TopOf(int, double v) const {
  const int l = std::max(FAxisLeft.UsableLength(), 0);
  const int p = std::isfinite(v) ? std::clamp(FAxisLeft.ValueToPixel(v), 0, l) : l;
  return FAxisLeft.SpaceEndVal() + p;
}

void TCustomBarGraph::SetValue(int i, double v) {
  TBarState& b = Bar(i);
  if (v == b.Value)
    return;
  const TColor before = b.FillColor();
  const int oldTop = TopOf(i, b.Value);
  b.Value = v;
  CheckAlarm(i);
  if (b.FillColor() != before)
    Changed(i);
  else if (OnBarValue)
    OnBarValue(i, oldTop, TopOf(i, v));
}

void TCustomBarGraph::CheckAlarm(int i) {
  TBarState& b = Bar(i);
  const TAlarmLine* crossed = b.AlarmEnabled ? b.Lines.Crossed(b.Value) : nullptr;
  b.Crossed = crossed ? std::optional<TAlarmLine>(*crossed) : std::nullopt;
  const int code = crossed ? crossed->Code : 0;
  if (code != b.LastCode) {
    b.LastCode = code;
    FlashCode(i, code);
  }
}

void TCustomBarGraph::FlashCode(int i, int code) {
  FFlash.SetCode(i, FAlarmFlash ? code : 0);
}

// ---- properties -----------------------------------------------------------

void TCustomBarGraph::SetMargins(int top, int left, int right, int bottom) {
  FMarginTop = std::max(top, 0);
  FMarginLeft = std::max(left, 0);
  FMarginRight = std::max(right, 0);
  FMarginBottom = std::max(bottom, 0);
  DoLayout();
}

void TCustomBarGraph::SetSpace(int s) {
  FSpace = std::max(s, 0);
  ForEachBar([&](TBarState& b) { b.SpaceLeft = b.SpaceRight = FSpace; });
}

void TCustomBarGraph::SetAlarmLineWidth(int w) {
  FAlarmLineWidth = std::max(w, 0);
  ForEachBar([&](TBarState& b) { b.AlarmLineWidth = FAlarmLineWidth; });
}

void TCustomBarGraph::SetAlarmEnabled(bool on) {
  FAlarmEnabled = on;
  for (int i = 0; i < BarCount(); ++i) {
    Bar(i).AlarmEnabled = on;
    CheckAlarm(i);
    Changed(i);
  }
}

void TCustomBarGraph::SetAlarmFlash(bool on) {
  FAlarmFlash = on;
  for (int i = 0; i < BarCount(); ++i)
    FlashCode(i, Bar(i).LastCode);
}

void TCustomBarGraph::SetShowGrid(bool on) {
  FShowGrid = on;
  ForEachBar([&](TBarState& b) { b.ShowGrid = on; });
}

void TCustomBarGraph::SetShowSubGrid(bool on) {
  FShowSubGrid = on;
  ForEachBar([&](TBarState& b) { b.ShowSubGrid = on; });
}

void TCustomBarGraph::SetLegendVisible(bool on) {
  FLegendVisible = on;
  DoLayout();
}

void TCustomBarGraph::SetTitle(const TGraphText& t) {
  FTitle = t;
  DoLayout();
}

void TCustomBarGraph::SetTitleCaption(const std::string& s) {
  FTitle.Caption = s;
  DoLayout();
}

void TCustomBarGraph::SetTitleVisible(bool on) {
  FTitleVisible = on;
  DoLayout();
}

void TCustomBarGraph::SetColor(TColor c) {
  FColor = c;
  FAxisLeft.SetColBackGround(c);
  FAxisRight.SetColBackGround(c);
  FTitle.ColBackground = c;
  for (auto& b : FBars) {
    b->ColBackGround = c;
    b->Legend.ColBackground = c;
  }
  DoLayout();
}

void TCustomBarGraph::SetColBar(TColor c) {
  FColBar = c;
  ForEachBar([&](TBarState& b) { b.ColBar = c; });
}

void TCustomBarGraph::SetColBarOff(TColor c) {
  FColBarOff = c;
  ForEachBar([&](TBarState& b) { b.ColBarOff = c; });
}

void TCustomBarGraph::SetUseTrackCaption(bool on) {
  FUseTrackCaption = on;
  RefreshLegends();
}

void TCustomBarGraph::SetUseTrackName(bool on) {
  FUseTrackName = on;
  RefreshLegends();
}

void TCustomBarGraph::SetIndexMask(std::vector<int> mask) {
  TTrackList* list = FList;
  Unbind();
  FIndexMask = std::move(mask);
  for (int i = 0; i < BarCount(); ++i)
    Bar(i).ListIdx = BarSet(i);
  FList = list;
  Bind();
}

// ---- binding --------------------------------------------------------------

std::vector<int> TCustomBarGraph::SetIndexes() const {
  std::vector<int> idx;
  for (int i = 0; i < BarCount(); ++i)
    idx.push_back(BarSet(i));
  return idx;
}

void TCustomBarGraph::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unbind();
  FList = list;
  Bind();
}

void TCustomBarGraph::Unbind() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TCustomBarGraph::ListDestroyed>(this));
  FList->Unsubscribe(tnNewData, TEv::Of<&TCustomBarGraph::NewData>(this));
  FList->Unsubscribe(tnAlarmLimits, TEv::Of<&TCustomBarGraph::AlarmLimitsChanged>(this));
  FList->Unsubscribe(tnCaption, TEv::Of<&TCustomBarGraph::CaptionChanged>(this));
  FList->Unsubscribe(tnScaleStr, TEv::Of<&TCustomBarGraph::ScaleStrChanged>(this));
  FList = nullptr;
  FUpdateTimer.Stop();
  for (auto& b : FBars)
    b->Pending = false;
}

// Every bar is subscribed on its own set with its index as tag; bars that
// share a set hear of it through the first of them (the update fans out).
void TCustomBarGraph::Bind() {
  if (!FList)
    return;
  FList->Subscribe(tnDestroyTrackList, TEv::Of<&TCustomBarGraph::ListDestroyed>(this));
  const std::vector<int> idx = SetIndexes();
  FList->Subscribe(tnNewData, idx, TEv::Of<&TCustomBarGraph::NewData>(this));
  FList->Subscribe(tnAlarmLimits, idx, TEv::Of<&TCustomBarGraph::AlarmLimitsChanged>(this));
  FList->Subscribe(tnCaption, idx, TEv::Of<&TCustomBarGraph::CaptionChanged>(this));
  FList->Subscribe(tnScaleStr, idx, TEv::Of<&TCustomBarGraph::ScaleStrChanged>(this));
  // Bars whose set or track the list lacks (a configuration of another
  // line) show nothing; the others work.
  for (int i = 0; i < BarCount(); ++i) {
    if (!SourceValid(i))
      continue;
    LoadBar(i);
    if (FList->Sets(BarSet(i))->EntryCount() > 0) {
      Bar(i).Pending = true;
      FUpdateTimer.Start();
    }
  }
  RefreshLegends();
}

TAlarmColors TCustomBarGraph::Colors() const { return FHost ? FHost->AlarmColors() : TAlarmColors(); }

void TCustomBarGraph::LoadBar(int i) {
  TBarState& b = Bar(i);
  b.Lines.Load(FList->Sets(BarSet(i))->TrackAlarms(b.EntryIdx), Colors(), &FAxisLeft);
  // The value may be unchanged: its colour follows the new limits now.
  CheckAlarm(i);
  Changed(i);
}

void TCustomBarGraph::RefreshLegends() {
  if (!FUseTrackCaption && !FUseTrackName)
    return;
  for (int i = 0; i < BarCount(); ++i)
    if (SourceValid(i)) {
      TBarState& b = Bar(i);
      b.Legend.Caption = NamesTitle(FList->Sets(BarSet(i)), b.EntryIdx, FUseTrackCaption, FUseTrackName,
                                    b.Legend.Caption);
    }
  DoLayout();
}

void TCustomBarGraph::NewData(TNexComponent*, int, int tag) {
  if (tag < 0 || tag >= BarCount())
    return;
  Bar(tag).Pending = true;
  FUpdateTimer.Start();
}

void TCustomBarGraph::UpdateTick() {
  FUpdateTimer.Stop();
  for (int i = 0; i < BarCount(); ++i) {
    if (!Bar(i).Pending)
      continue;
    Bar(i).Pending = false;
    const int set = BarSet(i);
    for (int j = 0; j < BarCount(); ++j) {
      if (BarSet(j) != set || !SourceValid(j))
        continue;
      const TTracks* s = FList->Sets(set);
      const int n = s->EntryCount();
      if (n > 0)
        SetValue(j, s->Entry(n - 1).Values[static_cast<size_t>(Bar(j).EntryIdx)]);
    }
  }
}

void TCustomBarGraph::AlarmLimitsChanged(TNexComponent*, int, int) {
  TTrackList* list = FList;
  Unbind();
  FList = list;
  Bind();
}

void TCustomBarGraph::CaptionChanged(TNexComponent*, int, int) { RefreshLegends(); }

void TCustomBarGraph::ScaleStrChanged(TNexComponent*, int listIndex, int) {
  const TTracks* set = FList ? FList->Sets(listIndex) : nullptr;
  if (set && set->TrackCount() > 0)
    ScaleChanged(set->ScaleStr(0));
}

void TCustomBarGraph::ListDestroyed(TNexComponent*, int, int) {
  FList = nullptr;
  FUpdateTimer.Stop();
}

// ---- unit -----------------------------------------------------------------

void TCustomBarGraph::ScaleChanged(const std::string& raw) {
  const std::string scale = DecodeText(raw);
  TGraphText unit = FAxisLeft.ScaleUnit();
  if (unit.Caption == scale)
    return;
  const char from = TemperatureScale(unit.Caption);
  const char to = TemperatureScale(scale);
  if (from && to && from != to) {
    const bool toF = to == 'F';
    FAxisLeft.SetRange(ConvertedTemperature(FAxisLeft.EndVal(), toF), ConvertedTemperature(FAxisLeft.Origin(), toF));
    for (int i = 0; i < BarCount(); ++i) {
      Bar(i).Lines.Convert(toF, &FAxisLeft);
      CheckAlarm(i);
      Changed(i);
    }
  }
  unit.Caption = scale;
  FAxisLeft.SetScaleUnit(unit);
}

// ---- layout ---------------------------------------------------------------

void TCustomBarGraph::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  DoLayout();
}

void TCustomBarGraph::DoLayout() {
  TBarGraphLayout l;
  const int n = BarCount();
  const int innerW = std::max(FWidth - 2 * BevelWidth, 0);
  const int innerH = std::max(FHeight - 2 * BevelWidth, 0);
  l.AxisTop = BevelWidth + FMarginTop;
  l.AxisHeight = std::max(innerH - FMarginTop, 0);
  auto barWidth = [&] {
    const int axes = (FAxisLeft.Visible() ? FAxisLeft.Width() : 0) + (FAxisRight.Visible() ? FAxisRight.Width() : 0);
    const int room = innerW - FMarginLeft - FMarginRight - axes;
    return n > 0 ? std::max(room, 0) / n : 0;
  };
  l.BarWidth = barWidth();

  int origin = FMarginBottom;
  if (FLegendVisible && n > 0 && FMetrics) {
    int longest = 0, high = 0;
    for (const auto& b : FBars) {
      longest = std::max(longest, FMetrics->TextWidth(b->Legend.Font, b->Legend.Caption));
      high = std::max(high, FMetrics->TextHeight(b->Legend.Font));
    }
    l.TurnedLegends = longest > l.BarWidth - 3;
    l.LegendExtent = l.TurnedLegends ? longest : high;
    origin += l.LegendExtent;
  }
  l.TitleHeight = FTitleVisible && FMetrics && !FTitle.Caption.empty() ? FMetrics->TextHeight(FTitle.Font) : 0;
  FAxisLeft.SetSpaceOrigin(origin);
  FAxisLeft.SetSpaceEndVal(l.TitleHeight);
  FAxisLeft.SetSize(FAxisLeft.Width(), l.AxisHeight);
  // The axis may have grown for its labels.
  l.BarWidth = barWidth();

  const int x0 = BevelWidth + FMarginLeft;
  l.AxisLeftX = x0;
  const int bars = x0 + (FAxisLeft.Visible() ? FAxisLeft.Width() : 0);
  for (int i = 0; i < n; ++i) {
    TBarState& b = Bar(i);
    b.Left = bars + i * l.BarWidth;
    b.Top = l.AxisTop;
    b.Width = l.BarWidth;
    b.Height = l.AxisHeight;
    b.Lines.Place(&FAxisLeft);
  }
  l.AxisRightX = bars + n * l.BarWidth;
  l.TitleX = bars;
  l.TitleWidth = n * l.BarWidth;
  FLayout = l;
  if (OnChange)
    OnChange();
}

// ---- a new graph ----------------------------------------------------------

void TCustomBarGraph::SetupNew(TTrackList* first, const TBarSourceQuery& source) {
  if (!first || first->ListCount() == 0)
    return;
  const bool perTrack = first->ListCount() == 1;
  float lo = 100000.0f, hi = -100000.0f;
  std::string unit;
  auto take = [&](const TBarSourceRanges& r, int values) {
    const int n = std::min({values, static_cast<int>(r.RangeMin.size()), static_cast<int>(r.RangeMax.size())});
    if (n <= 0)
      return;
    for (int i = 0; i < n; ++i) {
      lo = std::min(lo, r.RangeMin[static_cast<size_t>(i)]);
      hi = std::max(hi, r.RangeMax[static_cast<size_t>(i)]);
    }
    unit = r.ScaleStr;
  };
  if (perTrack) {
    const TTracks& set = *first->Sets(0);
    SetBarCount(std::max(set.TrackCount(), 1));
    SetIndexMask(std::vector<int>(static_cast<size_t>(BarCount()), 0));
    for (int i = 0; i < BarCount(); ++i)
      Bar(i).EntryIdx = i;
    if (source)
      take(source(set), set.TrackCount());
  } else {
    SetBarCount(first->ListCount());
    SetIndexMask({});
    for (int i = 0; i < first->ListCount() && source; ++i)
      take(source(*first->Sets(i)), 1);
  }
  if (hi > lo) {
    FAxisLeft.SetRange(hi, lo);
    TGraphText u = FAxisLeft.ScaleUnit();
    u.Caption = DecodeText(unit);
    FAxisLeft.SetScaleUnit(u);
  }
  SetTrackList(first);
  FTitle.Caption.clear();
  SetSpace(2);
  DoLayout();
}

// ---- persistence ----------------------------------------------------------

void TCustomBarGraph::ReadFromIni(TIniFile& ini, const std::string& sec) {
  SetTrackList(nullptr);
  FTitle.Font = ReadFontFromIni(ini, sec, "Title");
  FLegendFont = ReadFontFromIni(ini, sec, "Legend");
  FAxisLeft.ReadFromIni(ini, sec);
  FAxisRight.ReadFromIni(ini, sec);
  FAxisRight.SetVisible(false);
  FTitle.Caption = ini.ReadString(sec, "Title", FTitle.Caption);
  FTitleVisible = ini.ReadBool(sec, "TitleVisible", FTitleVisible);
  FMarginTop = std::max(ini.ReadInteger(sec, "MarginTop", FMarginTop), 0);
  FMarginLeft = std::max(ini.ReadInteger(sec, "MarginLeft", FMarginLeft), 0);
  FMarginRight = std::max(ini.ReadInteger(sec, "MarginRight", FMarginRight), 0);
  FMarginBottom = std::max(ini.ReadInteger(sec, "MarginBottom", FMarginBottom), 0);
  SetSpace(ini.ReadInteger(sec, "Space", Space()));
  FEntryIdx = ini.ReadInteger(sec, "Entry", FEntryIdx);
  SetAlarmEnabled(ini.ReadBool(sec, "AlarmEnabled", FAlarmEnabled));
  SetAlarmFlash(ini.ReadBool(sec, "AlarmFlash", FAlarmFlash));
  SetAlarmLineWidth(ini.ReadInteger(sec, "AlarmLinWidth", FAlarmLineWidth));
  SetShowGrid(ini.ReadBool(sec, "ShowGrid", FShowGrid));
  SetShowSubGrid(ini.ReadBool(sec, "ShowSubGrid", FShowSubGrid));
  FLegendVisible = ini.ReadBool(sec, "LegendVisible", FLegendVisible);
  SetColor(ini.ReadInteger(sec, "Color", FColor));
  SetColBar(ini.ReadInteger(sec, "ColBar", FColBar));
  SetColBarOff(ini.ReadInteger(sec, "ColBarOff", FColBarOff));
  FUseTrackCaption = ini.ReadBool(sec, "UseTrackCaption", FUseTrackCaption);
  FUseTrackName = ini.ReadBool(sec, "UseTrackName", FUseTrackName);
  if (auto mask = TextToIntList(ini.ReadString(sec, "IndexMask")))
    SetIndexMask(std::move(*mask));
  SetBarCount(ini.ReadInteger(sec, "BarCount", BarCount()));
  for (int i = 0; i < BarCount(); ++i) {
    TBarState& b = Bar(i);
    b.Legend.Font = ReadFontFromIni(ini, sec, b.Name);
    b.Legend.Caption = ini.ReadString(sec, b.Name + "Legend", b.Legend.Caption);
    b.EntryIdx = ini.ReadInteger(sec, b.Name + "EntryIdx", b.EntryIdx);
    b.AlarmEnabled = ini.ReadBool(sec, b.Name + "Alarm", b.AlarmEnabled);
    b.ColBar = ini.ReadInteger(sec, b.Name + "ColBar", b.ColBar);
  }
  if (TTrackList* list = FHost ? FHost->FindTrackList(ini.ReadString(sec, "TrackList")) : nullptr)
    SetTrackList(list);
  DoLayout();
}

void TCustomBarGraph::WriteToIni(TIniFile& ini, const std::string& sec) const {
  WriteFontToIni(ini, sec, "Title", FTitle.Font);
  WriteFontToIni(ini, sec, "Legend", FLegendFont);
  FAxisLeft.WriteToIni(ini, sec);
  FAxisRight.WriteToIni(ini, sec);
  ini.WriteString(sec, "Title", FTitle.Caption);
  ini.WriteBool(sec, "TitleVisible", FTitleVisible);
  ini.WriteInteger(sec, "MarginTop", FMarginTop);
  ini.WriteInteger(sec, "MarginLeft", FMarginLeft);
  ini.WriteInteger(sec, "MarginRight", FMarginRight);
  ini.WriteInteger(sec, "MarginBottom", FMarginBottom);
  ini.WriteInteger(sec, "Space", Space());
  ini.WriteInteger(sec, "Entry", FEntryIdx);
  ini.WriteBool(sec, "AlarmEnabled", FAlarmEnabled);
  ini.WriteBool(sec, "AlarmFlash", FAlarmFlash);
  ini.WriteInteger(sec, "AlarmLinWidth", FAlarmLineWidth);
  ini.WriteBool(sec, "ShowGrid", FShowGrid);
  ini.WriteBool(sec, "ShowSubGrid", FShowSubGrid);
  ini.WriteBool(sec, "LegendVisible", FLegendVisible);
  ini.WriteInteger(sec, "Color", FColor);
  ini.WriteInteger(sec, "ColBar", FColBar);
  ini.WriteInteger(sec, "ColBarOff", FColBarOff);
  ini.WriteBool(sec, "UseTrackCaption", FUseTrackCaption);
  ini.WriteBool(sec, "UseTrackName", FUseTrackName);
  ini.WriteString(sec, "IndexMask", IntListText(FIndexMask));
  ini.WriteInteger(sec, "BarCount", BarCount());
  if (FList)
    ini.WriteString(sec, "TrackList", FList->ComponentName());
  for (const auto& b : FBars) {
    WriteFontToIni(ini, sec, b->Name, b->Legend.Font);
    ini.WriteString(sec, b->Name + "Legend", b->Legend.Caption);
    ini.WriteInteger(sec, b->Name + "EntryIdx", b->EntryIdx);
    ini.WriteBool(sec, b->Name + "Alarm", b->AlarmEnabled);
    ini.WriteInteger(sec, b->Name + "ColBar", b->ColBar);
  }
}
