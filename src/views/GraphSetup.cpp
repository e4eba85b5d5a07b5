#include "views/GraphSetup.h"

#include <algorithm>
#include <cmath>

#include "recording/IniFile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/GraphPlot.h"

namespace {

bool Used(const std::vector<TPenRow>& rows, int set, int track) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const TPenRow& r) { return r.ListIdx == set && r.TrackIdx == track; });
}

// Track ranges at the recording's defaults say nothing about the values.
bool RealRange(float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f; }

}  // namespace

std::string RowLegend(const TTrackList* list, int set, int track) {
  const TTracks* s = list ? list->Sets(set) : nullptr;
  return s ? PenNameFor(*s, track, true, true) : std::string();
}

bool NextFreePen(const TTrackList& list, const std::vector<TPenRow>& rows, int& set, int& track) {
  int most = 0;
  for (int s = 0; s < list.ListCount(); ++s)
    most = std::max(most, list.Sets(s)->TrackCount());
  for (int t = 0; t < most; ++t)
    for (int s = 0; s < list.ListCount(); ++s)
      if (t < list.Sets(s)->TrackCount() && !Used(rows, s, t)) {
        set = s;
        track = t;
        return true;
      }
  return false;
}

TPenRow NewPenRow(const TTrackList* list, const std::vector<TPenRow>& rows) {
  TPenRow r;
  if (list)
    NextFreePen(*list, rows, r.ListIdx, r.TrackIdx);
  r.Width = 2;
  r.Color = DefaultPenColor(static_cast<int>(rows.size()));
  r.Legend = RowLegend(list, r.ListIdx, r.TrackIdx);
  return r;
}

void ConvertRowsForList(std::vector<TPenRow>& rows, bool fromStatistics, bool toStatistics, int setCount) {
  if (fromStatistics != toStatistics) {
    std::vector<TPenRow> out;
    for (TPenRow r : rows) {
      r.TrackIdx = toStatistics ? 3 * r.TrackIdx : r.TrackIdx / 3;
      if (!Used(out, r.ListIdx, r.TrackIdx))
        out.push_back(r);
    }
    rows = std::move(out);
  }
  const size_t most = static_cast<size_t>(std::max(2 * setCount, 1));
  if (rows.size() > most)
    rows.resize(most);
}

int MaxRowCount(const TTrackList* list) {
  int total = 0;
  for (int s = 0; list && s < list->ListCount(); ++s)
    total += list->Sets(s)->TrackCount();
  return std::clamp(total, 1, MaxGraphSetupRows);
}

TGraphOpening GraphOpeningFor(const TTrackList* list) {
  TGraphOpening o;
  if (!list || list->ListCount() == 0)
    return o;
  auto add = [&](int set, int track) {
    TPenRow r;
    r.ListIdx = set;
    r.TrackIdx = track;
    r.Width = 2;
    r.Color = DefaultPenColor(static_cast<int>(o.Pens.size()));
    r.Legend = RowLegend(list, set, track);
    o.Pens.push_back(r);
  };
  if (list->ListCount() == 1) {
    for (int t = 0; t < std::min(list->Sets(0)->TrackCount(), MaxGraphPensOpened); ++t)
      add(0, t);
  } else {
    for (int s = 0; s < std::min(list->ListCount(), MaxGraphPensOpened); ++s)
      if (list->Sets(s)->TrackCount() > 0)
        add(s, 0);
  }
  o.SmallLegend = o.Pens.size() > 6;
  float lo = 0.0f, hi = 0.0f;
  bool any = false;
  for (const TPenRow& r : o.Pens) {
    const TTracks* s = list->Sets(r.ListIdx);
    const float mn = s->DynRangeMin(r.TrackIdx), mx = s->DynRangeMax(r.TrackIdx);
    if (!RealRange(mn) || !RealRange(mx))
      continue;
    lo = any ? std::min(lo, mn) : mn;
    hi = any ? std::max(hi, mx) : mx;
    any = true;
  }
  o.HaveYRange = any && hi > lo;
  o.YMin = lo;
  o.YMax = hi;
  if (list->Sets(0)->TrackCount() > 0)
    o.Unit = DecodeText(list->Sets(0)->ScaleStr(0));
  return o;
}

void OpenGraphFor(TGraphPlot& plot, TTrackList* list, double from, double to) {
  const TGraphOpening o = GraphOpeningFor(list);
  if (list && list->ListCount() == 1)
    plot.Title.Caption.clear();
  TPenList& pens = plot.Pens();
  pens.BeginUpdate();
  for (const TPenRow& r : o.Pens)
    pens.Add(r.Legend, r.ListIdx, r.Width, TTrackPen::psSolid, r.Color, r.TrackIdx);
  pens.EndUpdate();
  if (o.SmallLegend) {
    plot.LegendText.Font.Size = 8;
    plot.LegendText.Font.PixelHeight = 0;
    plot.LegendText.Shadow = 0;
  }
  if (o.HaveYRange)
    plot.YAxis().SetRange(o.YMax, o.YMin);
  if (list) {
    TGraphText unit = plot.YAxis().ScaleUnit();
    unit.Caption = o.Unit;
    plot.YAxis().SetScaleUnit(unit);
  }
  plot.XAxis().SetRange(to, from);
  plot.SetTrackList(list);
}

TGraphSetup ReadGraphSetup(const TGraphPlot& plot) {
  TGraphSetup s;
  const TCustomAxis& x = plot.XAxis();
  const TCustomAxis& y = plot.YAxis();
  s.Title = plot.Title;
  s.LegendFont = plot.LegendText.Font;
  s.XNameFont = x.AxisName().Font;
  s.XScaleFont = x.ScaleTxt().Font;
  s.YNameFont = y.AxisName().Font;
  s.YScaleFont = y.ScaleTxt().Font;
  s.XName = x.AxisName().Caption;
  s.YName = y.AxisName().Caption;
  s.YMin = y.Origin();
  s.YMax = y.EndVal();
  s.XRange = DurationToText(x.Range());
  s.ColPlotArea = plot.ColPlotArea;
  s.ColPlotFrame = plot.ColPlotFrame;
  s.ColGrid = plot.ColGrid;
  s.ColSubGrid = plot.ColSubGrid;
  s.Grid = plot.ShowGrid;
  s.SubGrid = plot.ShowSubGrid;
  s.SliderVisible = plot.RangerXvisible;
  s.LegendVisible = plot.LegendVisible;
  s.LegendShadow = plot.LegendText.Shadow > 0;
  s.UseTrackCaption = plot.UseTrackCaption();
  s.UseTrackName = plot.UseTrackName();
  s.List = plot.TrackList();
  const TPenList& pens = plot.Pens();
  for (int i = 0; i < pens.Count(); ++i)
    s.Rows.push_back({pens[i].ListIdx(), pens[i].TrackIdx(), pens[i].Width(), pens[i].Color(), pens[i].Name()});
  return s;
}

void ApplyGraphSetup(TGraphPlot& plot, const TGraphSetup& s, double now) {
  TCustomAxis& x = plot.XAxis();
  TCustomAxis& y = plot.YAxis();
  plot.SetTrackList(nullptr);
  plot.Title.Font = s.Title.Font;
  plot.LegendText.Font = s.LegendFont;
  auto font = [](const auto& text, const TFontRecord& f) {
    auto t = text;
    t.Font = f;
    return t;
  };
  x.SetAxisName(font(x.AxisName(), s.XNameFont));
  x.SetScaleTxt(font(x.ScaleTxt(), s.XScaleFont));
  y.SetAxisName(font(y.AxisName(), s.YNameFont));
  y.SetScaleTxt(font(y.ScaleTxt(), s.YScaleFont));
  plot.Title.Caption = s.Title.Caption;
  if (!s.Title.Caption.empty())
    plot.TitleVisible = true;
  TGraphText yName = y.AxisName();
  yName.Caption = s.YName;
  y.SetAxisName(yName);
  y.SetRange(s.YMax, s.YMin);
  TGraphText xName = x.AxisName();
  xName.Caption = s.XName;
  x.SetAxisName(xName);
  double days = 0.0;
  if (s.XRange != DurationToText(x.Range()) && TextToDuration(s.XRange, days) && days > 0.0) {
    const TTracks* first = s.List ? s.List->Sets(0) : nullptr;
    const double start = first && first->EntryCount() > 0 ? first->EntryTime(0) : now;
    x.SetRange(start + days, start);
  }
  plot.ColPlotArea = s.ColPlotArea;
  plot.ColPlotFrame = s.ColPlotFrame;
  plot.ColGrid = s.ColGrid;
  plot.ColSubGrid = s.ColSubGrid;
  plot.ShowGrid = s.Grid;
  plot.ShowSubGrid = s.SubGrid;
  plot.RangerXvisible = plot.RangerYvisible = s.SliderVisible;
  plot.LegendVisible = s.LegendVisible;
  plot.LegendText.Shadow = s.LegendShadow ? 2 : 0;
  plot.SetUseTrackCaption(s.UseTrackCaption);
  plot.SetUseTrackName(s.UseTrackName);
  plot.ApplyColors();
  TPenList& pens = plot.Pens();
  pens.BeginUpdate();
  pens.Clear();
  for (const TPenRow& r : s.Rows)
    pens.Add(r.Legend, r.ListIdx, r.Width, TTrackPen::psSolid, r.Color, r.TrackIdx);
  pens.EndUpdate();
  plot.SetTrackList(s.List);
}

bool LegendIsDerived(const TTrackList* list, const std::vector<TPenRow>& rows, const std::string& text) {
  const TTrackList* l = list;
  return std::any_of(rows.begin(), rows.end(), [&](const TPenRow& r) {
    const TTracks* set = l ? l->Sets(r.ListIdx) : nullptr;
    if (!set)
      return false;
    for (bool caption : {true, false})
      for (bool name : {true, false})
        if ((caption || name) && PenNameFor(*set, r.TrackIdx, caption, name) == text)
          return true;
    return false;
  });
}
