#include "views/ListViewSetup.h"

#include <algorithm>

#include "recording/NameCompare.h"
#include "recording/TrackList.h"
#include "views/CustomVindrelView.h"
#include "views/LineFile.h"
#include "views/ListView.h"

std::string SetupFileName(const std::string& folder, const std::string& name) {
  if (name.empty())
    return name;
  const std::string file = name.find('.') == std::string::npos ? name + ".txt" : name;
  return NameInFolder(file, folder);
}

bool SameRecordFile(const std::string& a, const std::string& b, const std::string& folder) {
  return !a.empty() && SameName(NameInFolder(a, folder), NameInFolder(b, folder));
}

std::string TimeStampFormat(bool withDate, double intervalDays, const TFormatProfile& fp) {
  std::string format = fp.LongTimeFormat;
  if (intervalDays * 86400.0 < 0.99) {
    const size_t s = format.find_last_of("sS");
    if (s != std::string::npos)
      format.insert(s + 1, ",zzz");
  }
  return withDate ? fp.ShortDateFormat + " " + format : format;
}

void MapSelection(std::vector<int>& sets, std::vector<int>& tracks, bool toStatistics) {
  std::vector<int> s, t;
  for (size_t i = 0; i < sets.size() && i < tracks.size(); ++i) {
    const int track = toStatistics ? tracks[i] * 3 : tracks[i] / 3;
    bool seen = false;
    for (size_t k = 0; k < s.size(); ++k)
      seen = seen || (s[k] == sets[i] && t[k] == track);
    if (!seen) {
      s.push_back(sets[i]);
      t.push_back(track);
    }
  }
  sets = std::move(s);
  tracks = std::move(t);
}

TDeviceMatrix DeviceMatrix(const TTrackList& list, TVindrelSources* sources) {
  TDeviceMatrix m;
  m.Statistics = list.IsStatistics();
  if (auto groups = sources ? sources->Groups(list.RootSourceList()) : std::nullopt) {
    m.OnBusMaster = true;
    m.Groups = std::move(*groups);
  }
  const int groupColumns = static_cast<int>(m.Groups.size()) * (m.Statistics ? 3 : 1);
  for (int s = 0; s < list.ListCount(); ++s) {
    const TTracks* set = list.Sets(s);
    std::vector<int>& row = m.Column.emplace_back(static_cast<size_t>(set->TrackCount()), -1);
    auto dev = sources && m.OnBusMaster ? sources->Instrument(set->RootSource()) : nullptr;
    if (!dev) {
      for (int t = 0; t < set->TrackCount(); ++t)
        row[static_cast<size_t>(t)] = t;
      continue;
    }
    auto taken = [&](int col) { return std::find(row.begin(), row.end(), col) != row.end(); };
    for (int t = 0; t < set->TrackCount(); ++t)
      if (const int col = GroupColumn(*dev, t, m.Statistics); col >= 0 && col < groupColumns && !taken(col))
        row[static_cast<size_t>(t)] = col;
    int next = groupColumns;
    for (int& col : row)
      if (col < 0)
        col = next++;
  }
  return m;
}

void SetupNewRecordList(TNexListView& view, TTrackList* list, int windowNumber) {
  std::vector<int> sets, tracks;
  if (list && list->ListCount() == 1) {
    for (int t = 0; t < list->Sets(0)->TrackCount(); ++t) {
      sets.push_back(0);
      tracks.push_back(t);
    }
  } else if (list) {
    for (int s = 0; s < list->ListCount(); ++s) {
      sets.push_back(s);
      tracks.push_back(0);
    }
  }
  if (sets.empty()) {
    sets = {0};
    tracks = {0};
  }
  view.SetIndexMask(sets);
  view.SetEntryMask(tracks);
  view.SetTrackList(list);
  view.SetUpdateInterval(1.0 / 86400);
  view.SetFileName("TextExport" + (windowNumber > 1 ? std::to_string(windowNumber - 1) : std::string()) + ".TXT");
}
