#include "views/BarGraphSetup.h"

#include <algorithm>
#include <cmath>

#include "recording/TrackList.h"

void TBarGraphSetup::Load(const TCustomBarGraph& g) {
  TSettings& s = FSettings;
  s.Title = g.Title().Caption;
  s.TitleFont = g.Title().Font;
  s.Background = g.Color();
  s.AxisName = g.AxisLeft().AxisName().Caption;
  s.AxisNameFont = g.AxisLeft().AxisName().Font;
  s.ScaleFont = g.AxisLeft().ScaleTxt().Font;
  s.AxisMin = g.AxisLeft().Origin();
  s.AxisMax = g.AxisLeft().EndVal();
  s.AlarmLineWidth = std::clamp(g.AlarmLineWidth(), 0, MaxAlarmLineWidth);
  s.AlarmFlash = g.AlarmFlash();
  s.AlarmEnabled = g.AlarmEnabled();
  s.ShowGrid = g.ShowGrid();
  s.ShowSubGrid = g.ShowSubGrid();
  s.List = g.TrackList() ? g.TrackList() : (FLists.empty() ? nullptr : FLists.front());
  s.Space = std::clamp(g.Space(), 0, MaxSpace);
  s.LegendVisible = g.LegendVisible();
  s.LegendFont = g.DefaultLegendFont();
  s.UseTrackCaption = g.UseTrackCaption();
  s.UseTrackName = g.UseTrackName();
  s.Rows.clear();
  for (int i = 0; i < g.BarCount(); ++i) {
    const TBarState& b = g.Bar(i);
    s.Rows.push_back({g.BarSet(i), b.Legend.Caption, b.EntryIdx, b.AlarmEnabled, b.ColBar});
  }
  s.LegendInBarColor = g.BarCount() > 0;
  for (int i = 0; i < g.BarCount(); ++i)
    if (g.Bar(i).Legend.Font.Color != g.Bar(i).ColBar)
      s.LegendInBarColor = false;
  FState.Reset();
}

int TBarGraphSetup::ListChoice() const {
  auto it = std::find(FLists.begin(), FLists.end(), FSettings.List);
  return it == FLists.end() ? -1 : static_cast<int>(it - FLists.begin());
}

void TBarGraphSetup::ChooseList(int i) {
  if (i < 0 || i >= static_cast<int>(FLists.size()))
    return;
  Edit().List = FLists[static_cast<size_t>(i)];
  const int sets = FSettings.List ? FSettings.List->ListCount() : 0;
  for (TRow& r : FSettings.Rows) {
    if (r.Set >= sets)
      r.Set = 0;
    const TTracks* set = FSettings.List ? FSettings.List->Sets(r.Set) : nullptr;
    if (!set || r.Entry >= set->TrackCount())
      r.Entry = 0;
  }
}

int TBarGraphSetup::MaxBarCount() const {
  int tracks = 0;
  if (const TTrackList* l = FSettings.List)
    for (int i = 0; i < l->ListCount(); ++i)
      tracks += l->Sets(i)->TrackCount();
  return std::max(tracks, 1);
}

TBarGraphSetup::TRow TBarGraphSetup::NewRow(int index) const {
  TRow r;
  const int sets = FSettings.List ? FSettings.List->ListCount() : 0;
  r.Set = sets > 0 ? index % sets : 0;
  r.Color = clGray;
  r.Legend = RowLegend(r);
  return r;
}

void TBarGraphSetup::SetBarCount(int n) {
  n = std::clamp(n, 1, MaxBarCount());
  std::vector<TRow>& rows = Edit().Rows;
  if (static_cast<int>(rows.size()) > n)
    rows.resize(static_cast<size_t>(n));
  while (static_cast<int>(rows.size()) < n)
    rows.push_back(NewRow(static_cast<int>(rows.size())));
}

void TBarGraphSetup::SetRowSet(int row, int set) {
  if (row < 0 || row >= static_cast<int>(FSettings.Rows.size()))
    return;
  TRow& r = Edit().Rows[static_cast<size_t>(row)];
  r.Set = set;
  r.Entry = 0;
  r.Legend = RowLegend(r);
}

std::string TBarGraphSetup::RowLegend(const TRow& r) const {
  const TTracks* set = FSettings.List ? FSettings.List->Sets(r.Set) : nullptr;
  if (!set || (!FSettings.UseTrackCaption && !FSettings.UseTrackName))
    return r.Legend;
  return NamesTitle(set, r.Entry, FSettings.UseTrackCaption, FSettings.UseTrackName, r.Legend);
}

std::string TBarGraphSetup::Check() const {
  if (!std::isfinite(FSettings.AxisMin) || !std::isfinite(FSettings.AxisMax) ||
      FSettings.AxisMax <= FSettings.AxisMin)
    return "Axis Max must be greater than Axis Min";
  return {};
}

bool TBarGraphSetup::Apply(TCustomBarGraph& g) {
  if (!Check().empty())
    return false;
  FState.Apply([&] {
    const TSettings& s = FSettings;
    TGraphText title = g.Title();
    title.Font = s.TitleFont;
    title.Caption = s.Title;
    g.SetTitle(title);
    TGraphText name = g.AxisLeft().AxisName();
    name.Caption = s.AxisName;
    name.Font = s.AxisNameFont;
    g.AxisLeft().SetAxisName(name);
    TScaleText scale = g.AxisLeft().ScaleTxt();
    scale.Font = s.ScaleFont;
    g.AxisLeft().SetScaleTxt(scale);
    g.AxisLeft().SetRange(s.AxisMax, s.AxisMin);
    g.SetColor(s.Background);
    g.SetAlarmFlash(s.AlarmFlash);
    g.SetAlarmLineWidth(s.AlarmLineWidth);
    g.SetAlarmEnabled(s.AlarmEnabled);
    g.SetShowGrid(s.ShowGrid);
    g.SetShowSubGrid(s.ShowSubGrid);
    g.SetLegendVisible(s.LegendVisible);
    g.SetDefaultLegendFont(s.LegendFont);
    g.SetTrackList(nullptr);
    g.SetBarCount(static_cast<int>(s.Rows.size()));
    std::vector<int> mask;
    for (const TRow& r : s.Rows)
      mask.push_back(r.Set);
    g.SetIndexMask(mask);
    g.SetUseTrackCaption(s.UseTrackCaption);
    g.SetUseTrackName(s.UseTrackName);
    for (int i = 0; i < g.BarCount(); ++i) {
      const TRow& r = s.Rows[static_cast<size_t>(i)];
      TBarState& b = g.Bar(i);
      b.EntryIdx = r.Entry;
      g.SetBarAlarmEnabled(i, r.Alarm);
      g.SetBarColors(i, r.Color, r.Color);
      b.Legend.Font = s.LegendFont;
      if (s.LegendInBarColor)
        b.Legend.Font.Color = r.Color;
      b.Legend.Caption = r.Legend;
    }
    g.SetSpace(s.Space);
    g.SetTrackList(s.List);
  });
  return true;
}
