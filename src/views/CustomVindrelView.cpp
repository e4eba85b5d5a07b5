#include "views/CustomVindrelView.h"

#include <algorithm>

#include "bus/DeviceTypeText.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/IntListText.h"
#include "views/ViewHost.h"

namespace {

using TEv = TTrackNotifyEvent;

constexpr const char* HeaderKeys[] = {"NumberShort", "Name", "Type", "Addr", "DevID", "Scale"};

// The set kinds the list follows besides new data and alarm limits: each
// rebuilds the rows.
constexpr int RebuildKinds[] = {tnCaption, tnScaleStr, tnSourceAddr};

}  // namespace

int GroupColumn(TVindrelInstrument& dev, int track, bool statistics) {
  const int value = statistics ? track / 3 : track;
  if (track < 0 || value >= dev.DynamicValueCount())
    return -1;
  const int g = dev.GroupIndexMap(value);
  return g < 0 ? -1 : statistics ? 3 * g + track % 3 : g;
}

TCustomVindrelView::TCustomVindrelView(TRefreshTimer& timer, TVindrelSources* sources, const TTextMetrics* metrics,
                                       TViewHost* host)
    : TListStringGrid(metrics), FTimer(timer), FSources(sources), FHost(host) {
  AutoTimeStamps = false;
  CellAutoScroll = false;
  GridAutoScroll = false;
  SetColCount(8);
  SetFixedCols(6);
  SetFixedRows(1);
  SetDataRowCount(3);
  for (int c = 0; c < 6; ++c)
    SetCell(c, 0, FHeader[static_cast<size_t>(c)]);
  LoadColors();
}

TCustomVindrelView::~TCustomVindrelView() { Unbind(); }

void TCustomVindrelView::Changed() const {
  if (OnChanged)
    OnChanged();
}

void TCustomVindrelView::SetDataRowCount(int n) {
  FDataRows = std::max(n, 0);
  SetRowCount(FixedRows() + FDataRows);
  // Rows the grid keeps beyond them stay empty.
  for (int r = FixedRows() + FDataRows; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      SetCell(c, r, std::string());
  if (AutoIndex)
    for (int k = 0; k < FDataRows; ++k)
      SetCell(IndexCol, FixedRows() + k, std::to_string(k + 1));
  FPending.erase(std::remove_if(FPending.begin(), FPending.end(), [&](const auto& p) { return p.second >= FDataRows; }),
                 FPending.end());
}

int TCustomVindrelView::RowSet(int row) const {
  return FIndexMask.empty() ? row
                            : (row >= 0 && row < static_cast<int>(FIndexMask.size()) ? FIndexMask[static_cast<size_t>(row)]
                                                                                     : -1);
}

// ---- binding --------------------------------------------------------------

void TCustomVindrelView::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unbind();
  FList = list;
  Bind();
}

void TCustomVindrelView::Unbind() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TCustomVindrelView::ListDestroyed>(this));
  FList->Unsubscribe(tnNewData, TEv::Of<&TCustomVindrelView::NewData>(this));
  FList->Unsubscribe(tnAlarmLimits, TEv::Of<&TCustomVindrelView::AlarmLimitsChanged>(this));
  for (int kind : RebuildKinds)
    FList->Unsubscribe(kind, TEv::Of<&TCustomVindrelView::Rebuild>(this));
  FList->Unsubscribe(tnViewUpdate, TEv::Of<&TCustomVindrelView::Rebuild>(this));
  FList = nullptr;
  FTimer.Stop();
  FPending.clear();
}

// With a mask, data row j hears of set IndexMask[j] with tag j; without
// one every set is heard with its index as tag, and row k shows set k.
void TCustomVindrelView::Bind() {
  if (!FList)
    return;
  FList->Subscribe(tnDestroyTrackList, TEv::Of<&TCustomVindrelView::ListDestroyed>(this));
  auto subscribe = [&](int kind, TTrackNotifyEvent handler) {
    if (FIndexMask.empty())
      FList->Subscribe(kind, handler);
    else
      FList->Subscribe(kind, FIndexMask, handler);
  };
  subscribe(tnNewData, TEv::Of<&TCustomVindrelView::NewData>(this));
  subscribe(tnAlarmLimits, TEv::Of<&TCustomVindrelView::AlarmLimitsChanged>(this));
  for (int kind : RebuildKinds)
    subscribe(kind, TEv::Of<&TCustomVindrelView::Rebuild>(this));
  FList->Subscribe(tnViewUpdate, TEv::Of<&TCustomVindrelView::Rebuild>(this));
  if (FIndexMask.empty() || *std::max_element(FIndexMask.begin(), FIndexMask.end()) < FList->ListCount())
    RebuildRows();
}

void TCustomVindrelView::SetIndexMask(std::vector<int> mask) {
  TTrackList* list = FList;
  Unbind();
  FIndexMask = std::move(mask);
  SetDataRowCount(FIndexMask.empty() ? (list ? list->ListCount() : 0) : static_cast<int>(FIndexMask.size()));
  SetTrackList(list);
}

void TCustomVindrelView::SetGroupMask(std::vector<int> mask) {
  FGroupMask = std::move(mask);
  const bool stats = FList && FList->IsStatistics();
  for (int c = FixedCols(); c < ColCount(); ++c) {
    const int g = stats ? (c - FixedCols()) / 3 : c - FixedCols();
    // An empty mask (every new list's) shows every group, as the setup
    // dialog reads it; the dialog never clears them all.
    const bool shown = FGroupMask.empty() || std::find(FGroupMask.begin(), FGroupMask.end(), g) != FGroupMask.end();
    SetFixedWidth(c, shown ? 0 : HiddenWidth);
  }
  Spread();
  Changed();
}

void TCustomVindrelView::SetAlarmEnabled(bool on) {
  FAlarmEnabled = on;
  if (!on) {
    for (int r = FixedRows(); r < RowCount(); ++r)
      for (int c = FixedCols(); c < ColCount(); ++c)
        if (HasColorObject(c, r))
          SetCellColor(c, r, DefaultCellColor);
    Changed();
    return;
  }
  for (int k = 0; k < FDataRows; ++k)
    AddUpdate(RowSet(k), k);
}

void TCustomVindrelView::LoadColors() {
  FColors = FHost ? FHost->AlarmColors().Colors : TAlarmColors().Colors;
  FColors[asNoAlarm] = DefaultCellColor;
}

// ---- rows -----------------------------------------------------------------

void TCustomVindrelView::RebuildRows() {
  if (!FList || FList->ListCount() == 0)
    return;
  const bool stats = FList->IsStatistics();
  // 1. header rows
  if (stats && FixedRows() == 1) {
    SetFixedRows(2);
    SetRowCount(RowCount() + 1);
    for (int c = 0; c < FixedCols(); ++c)
      SetCell(c, 1, std::string());
  } else if (!stats && FixedRows() > 1) {
    ClearGroups();
    SetFixedRows(1);
    SetRowCount(RowCount() - 1);
  }
  // 2.
  ClearData();
  ClearColors();
  // 3. value columns
  const std::optional<std::vector<std::string>> groups =
      FSources ? FSources->Groups(FList->RootSourceList()) : std::nullopt;
  if (groups && !groups->empty()) {
    const int n = static_cast<int>(groups->size());
    if (stats) {
      SetColCount(FixedCols() + 3 * n);
      ClearGroups();
      const TStatisticWords& w = StatisticWords();
      for (int g = 0; g < n; ++g) {
        const int left = FixedCols() + 3 * g;
        AddGroup({left, 0, left + 2, 0, 0, (*groups)[static_cast<size_t>(g)]});
        for (int j = 0; j < 3; ++j) {
          SetCell(left + j, 0, WidthSample);
          SetCell(left + j, 1, j == 0 ? w.Avg : j == 1 ? w.Max : w.Min);
        }
      }
      SetGroupMask(FGroupMask);
    } else {
      SetColCount(FixedCols() + n);
      for (int g = 0; g < n; ++g)
        SetCell(FixedCols() + g, 0, (*groups)[static_cast<size_t>(g)]);
    }
  } else if (const TTracks* first = FList->Sets(0)) {
    for (int k = 0; k < static_cast<int>(FGroupMask.size()) && FixedCols() + k < ColCount(); ++k) {
      const int t = FGroupMask[static_cast<size_t>(k)];
      if (t >= 0 && t < first->TrackCount())
        SetCell(FixedCols() + k, 0, DecodeText(first->TrackName(t)));
    }
  }
  // 4. identity cells
  const int wanted = FIndexMask.empty() ? FList->ListCount() : static_cast<int>(FIndexMask.size());
  int filled = 0;
  for (int k = 0; k < wanted && (FIndexMask.empty() || k < FList->ListCount()); ++k) {
    const int row = FixedRows() + k;
    if (row >= RowCount())
      SetRowCount(row + 1);
    if (AutoIndex)
      SetCell(IndexCol, row, std::to_string(k + 1));
    ++filled;
    const TTracks* set = FList->Sets(RowSet(k));
    if (!set)
      continue;
    if (auto dev = FSources ? FSources->Instrument(set->RootSource()) : nullptr) {
      SetCell(NameCol, row, DecodeText(dev->Caption()));
      SetCell(DevTypeCol, row, DeviceTypeDisplayText(dev->GetDevType(), ShowFamilyCodes));
      SetCell(ScaleCol, row, DecodeText(dev->ScaleStr()));
      SetCell(AddrCol, row, dev->Initialized() ? dev->GetDevAddrStr() : std::string());
      SetCell(IDCol, row, dev->Initialized() ? dev->GetSerialText() : std::string());
    } else {
      SetCell(NameCol, row, DecodeText(set->Caption()));
      for (int c : {DevTypeCol, ScaleCol, AddrCol, IDCol})
        SetCell(c, row, std::string());
    }
    if (set->EntryCount() > 0)
      AddUpdate(RowSet(k), k);
  }
  // 5.
  SetDataRowCount(filled);
  Spread();
  Changed();
}

// ---- updates --------------------------------------------------------------

void TCustomVindrelView::AddUpdate(int set, int row) {
  if (row < 0 || row >= FDataRows)
    return;
  const std::pair<int, int> p{set, row};
  if (std::find(FPending.begin(), FPending.end(), p) == FPending.end())
    FPending.push_back(p);
  FTimer.Start();
}

void TCustomVindrelView::ShowValue(const TTracks& set, int track, int col, int row) {
  if (track < 0 || track >= set.TrackCount() || col < FixedCols() || col >= ColCount())
    return;
  const float v = set.Entry(set.EntryCount() - 1).Values[static_cast<size_t>(track)];
  const TValueToStrFunc f = set.ValueToStr(track);
  SetCell(col, row, (f ? f : ValueToStrOf(ValueToStrDefault))(v));
  if (FAlarmEnabled)
    SetCellColor(col, row, FColors[static_cast<size_t>(set.AlarmStatus(track))]);
}

void TCustomVindrelView::ProcessUpdates() {
  FTimer.Stop();
  while (!FPending.empty()) {
    const auto [s, k] = FPending.front();
    FPending.erase(FPending.begin());
    if (!FList || k >= FDataRows)
      continue;
    const TTracks* set = FList->Sets(s);
    if (!set || set->EntryCount() == 0)
      continue;
    const int row = FixedRows() + k;
    const bool stats = FList->IsStatistics();
    if (auto dev = FSources ? FSources->Instrument(set->RootSource()) : nullptr) {
      for (int t = 0; t < set->TrackCount(); ++t)
        if (const int col = GroupColumn(*dev, t, stats); col >= 0)
          ShowValue(*set, t, FixedCols() + col, row);
    } else {
      for (int k2 = 0; k2 < static_cast<int>(FGroupMask.size()); ++k2)
        ShowValue(*set, FGroupMask[static_cast<size_t>(k2)], FixedCols() + k2, row);
    }
  }
  Changed();
}

void TCustomVindrelView::SetClientWidth(int w) {
  if (w == FClientWidth)
    return;
  FClientWidth = w;
  Spread();
}

// ---- notifications --------------------------------------------------------

void TCustomVindrelView::NewData(TNexComponent*, int listIndex, int tag) { AddUpdate(listIndex, tag); }

void TCustomVindrelView::AlarmLimitsChanged(TNexComponent*, int, int) {
  LoadColors();
  for (int k = 0; k < FDataRows; ++k)
    AddUpdate(RowSet(k), k);
}

void TCustomVindrelView::Rebuild(TNexComponent*, int, int) { RebuildRows(); }

void TCustomVindrelView::ListDestroyed(TNexComponent*, int, int) {
  FList = nullptr;
  FTimer.Stop();
  FPending.clear();
}

// ---- persistence ----------------------------------------------------------

void TCustomVindrelView::ReadFromIni(TIniFile& ini, const std::string& section) {
  SetTrackList(nullptr);
  TListStringGrid::ReadFromIni(ini, section, true, true, true, "");
  if (auto mask = TextToIntList(ini.ReadString(section, "IndexMask")))
    SetIndexMask(std::move(*mask));
  std::string groups = ini.ReadString(section, "GroupMask");
  if (groups.empty())
    groups = ini.ReadString(section, "TrackMask");
  if (auto mask = TextToIntList(groups))
    SetGroupMask(std::move(*mask));
  FAlarmEnabled = ini.ReadBool(section, "AlarmEnabled", FAlarmEnabled);
  if (TTrackList* list = FHost ? FHost->FindTrackList(ini.ReadString(section, "TrackList")) : nullptr)
    SetTrackList(list);
  Spread();
  Changed();
}

void TCustomVindrelView::WriteToIni(TIniFile& ini, const std::string& section) const {
  TListStringGrid::WriteToIni(ini, section, true, true, true, "");
  ini.WriteString(section, "IndexMask", IntListText(FIndexMask));
  ini.WriteString(section, "GroupMask", IntListText(FGroupMask));
  ini.WriteBool(section, "AlarmEnabled", FAlarmEnabled);
  if (FList)
    ini.WriteString(section, "TrackList", FList->ComponentName());
}

void TCustomVindrelView::LoadLanguage(const TIniFile* lng, const std::string& section) {
  const int cols[] = {IndexCol, NameCol, DevTypeCol, AddrCol, IDCol, ScaleCol};
  for (size_t i = 0; i < 6; ++i) {
    if (lng)
      FHeader[i] = lng->ReadString(section, HeaderKeys[i], FHeader[i]);
    SetCell(cols[i], 0, FHeader[i]);
  }
  Changed();
}

void TCustomVindrelView::SaveLanguage(TIniFile* lng, const std::string& section) const {
  const char* defaults[] = {"No", "Name", "Type", "Addr", "DevID", "Scale"};
  if (lng)
    for (size_t i = 0; i < 6; ++i)
      lng->WriteString(section, HeaderKeys[i], defaults[i]);
}
