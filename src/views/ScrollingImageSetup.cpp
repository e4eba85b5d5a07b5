#include "views/ScrollingImageSetup.h"

#include <algorithm>
#include <cmath>

#include "recording/TrackList.h"
#include "views/CustomScrollingImage.h"

void TScrollingImageSetup::Load(const TCustomScrollingImage& g) {
  TSettings& s = FSettings;
  s.Min = g.Axis().Origin();
  s.Max = g.Axis().EndVal();
  s.Interval = static_cast<int>(std::min<std::uint32_t>(g.Interval(), MaxInterval));
  s.List = g.TrackList() ? g.TrackList() : (FLists.empty() ? nullptr : FLists.front());
  s.LegendVisible = g.LegendVisible();
  s.Rows.clear();
  for (int i = 0; i < g.ColumnCount(); ++i)
    s.Rows.push_back({g.IndexMask()[static_cast<size_t>(i)], g.EntryMask()[static_cast<size_t>(i)]});
  FState.Reset();
}

int TScrollingImageSetup::ListChoice() const {
  auto it = std::find(FLists.begin(), FLists.end(), FSettings.List);
  return it == FLists.end() ? -1 : static_cast<int>(it - FLists.begin());
}

void TScrollingImageSetup::ChooseList(int i) {
  if (i < 0 || i >= static_cast<int>(FLists.size()))
    return;
  const bool wasStatistics = FSettings.List && FSettings.List->IsStatistics();
  TTrackList* list = FLists[static_cast<size_t>(i)];
  Edit().List = list;
  const bool statistics = list && list->IsStatistics();
  std::vector<TRow> rows;
  for (TRow r : FSettings.Rows) {
    if (statistics && !wasStatistics)
      r.Track *= 3;
    else if (wasStatistics && !statistics)
      r.Track /= 3;
    if (std::find(rows.begin(), rows.end(), r) == rows.end())
      rows.push_back(r);
  }
  if (rows.size() > static_cast<size_t>(MaxColumnCount()))
    rows.resize(static_cast<size_t>(MaxColumnCount()));
  if (rows.empty())
    rows.push_back({});
  FSettings.Rows = std::move(rows);
}

int TScrollingImageSetup::MaxColumnCount() const {
  int tracks = 0;
  if (const TTrackList* l = FSettings.List)
    for (int i = 0; i < l->ListCount(); ++i)
      tracks += l->Sets(i)->TrackCount();
  return std::clamp(tracks, 1, TCustomScrollingImage::MaxColumns);
}

bool TScrollingImageSetup::Used(const TRow& r) const {
  return std::find(FSettings.Rows.begin(), FSettings.Rows.end(), r) != FSettings.Rows.end();
}

void TScrollingImageSetup::SetColumnCount(int n) {
  n = std::clamp(n, 1, MaxColumnCount());
  std::vector<TRow>& rows = Edit().Rows;
  if (static_cast<int>(rows.size()) > n)
    rows.resize(static_cast<size_t>(n));
  const TTrackList* l = FSettings.List;
  int most = 0;
  for (int s = 0; l && s < l->ListCount(); ++s)
    most = std::max(most, l->Sets(s)->TrackCount());
  for (int t = 0; t < most && static_cast<int>(rows.size()) < n; ++t)
    for (int s = 0; s < l->ListCount() && static_cast<int>(rows.size()) < n; ++s)
      if (t < l->Sets(s)->TrackCount() && !Used({s, t}))
        rows.push_back({s, t});
  // Nothing unused is left (rows pointing elsewhere): repeat the first set.
  while (static_cast<int>(rows.size()) < n)
    rows.push_back({});
}

void TScrollingImageSetup::SetRowSet(int row, int set) {
  if (row < 0 || row >= static_cast<int>(FSettings.Rows.size()))
    return;
  Edit().Rows[static_cast<size_t>(row)] = {set, 0};
}

void TScrollingImageSetup::SetRowTrack(int row, int track) {
  if (row < 0 || row >= static_cast<int>(FSettings.Rows.size()))
    return;
  Edit().Rows[static_cast<size_t>(row)].Track = track;
}

std::string TScrollingImageSetup::Check() const {
  const TSettings& s = FSettings;
  if (!std::isfinite(s.Min) || !std::isfinite(s.Max) || s.Max <= s.Min)
    return "max. Temperature must be greater than min. Temperature";
  return {};
}

bool TScrollingImageSetup::Apply(TCustomScrollingImage& g) {
  if (!Check().empty())
    return false;
  FState.Apply([&] {
    const TSettings& s = FSettings;
    g.SetRange(s.Max, s.Min);
    g.SetInterval(static_cast<std::uint32_t>(std::clamp(s.Interval, 0, MaxInterval)));
    g.SetTrackList(nullptr);
    std::vector<int> sets, tracks;
    for (const TRow& r : s.Rows) {
      sets.push_back(r.Set);
      tracks.push_back(r.Track);
    }
    g.SetColumns(sets);  // the image follows the columns
    g.SetEntries(tracks);
    g.SetTrackList(s.List);
    g.SetLegendVisible(s.LegendVisible);
  });
  return true;
}
