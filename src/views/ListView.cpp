#include "views/ListView.h"

#include <algorithm>
#include <cmath>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackFile.h"
#include "recording/TrackList.h"
#include "views/DrainScheduler.h"
#include "views/LineFile.h"
#include "views/ViewHost.h"

using TEv = TTrackNotifyEvent;

namespace {

std::string MaskText(const std::vector<int>& mask) {
  std::string s;
  for (size_t i = 0; i < mask.size(); ++i)
    s += (i ? " " : "") + std::to_string(mask[i]);
  return s;
}

std::vector<int> TextMask(const std::string& text) {
  std::vector<int> mask;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t used = 0;
    try {
      mask.push_back(std::stoi(text.substr(pos), &used));
    } catch (const std::exception&) {
      break;
    }
    pos += used;
  }
  return mask;
}

// Sub-second intervals keep their tenths (",t"), which the duration reader
// takes back.
std::string IntervalText(double days) {
  std::string text = DurationToText(days);
  const long tenths = std::lround(days * 864000.0) % 10;
  if (tenths != 0)
    text += "," + std::to_string(tenths);
  return text;
}

}  // namespace

bool ConvertTemperatureText(const std::string& text, bool toFahrenheit, std::string& out) {
  double v = 0;
  if (!TextToFloat(text, v))
    return false;
  v = ConvertedTemperature(v, toFahrenheit);
  out = FormatFixed(v, v < 1000.0 ? 1 : 0);
  return true;
}

TNexListView::TNexListView(TDrainScheduler& drain, const TTextMetrics* metrics, TViewHost* host,
                           const TFontRecord& font)
    : TListStringGrid(metrics, font), FDrain(drain), FHost(host) {
  AutoTimeStamps = true;
  if (host)
    Folder = host->RecordingsFolder();
  SetFixedRows(3);
  SetFixedCols(1);
  SetColCount(2);
  SetRowCount(100);
  SetCell(0, 1, DateToText(Clock()));
  SetCell(0, 2, "Time");
  LoadAlarmColors();
}

TNexListView::~TNexListView() { Unsubscribe(); }

void TNexListView::SetColCount(int n) {
  TListStringGrid::SetColCount(n);
  const size_t data = static_cast<size_t>(DataColCount());
  for (size_t j = FIndexMask.size(); j < data; ++j)
    FIndexMask.push_back(static_cast<int>(j));
  FIndexMask.resize(data);
  FEntryMask.resize(data, 0);
}

void TNexListView::SetUpdateInterval(double days) {
  if (days == FInterval)
    return;
  FInterval = std::max(days, 0.0);
  FNextDue = Clock();
  FLineOpen = true;
}

// ------------------------------------------------------------------ binding

void TNexListView::Subscribe() {
  FList->Subscribe(tnDestroyTrackList, TEv::Of<&TNexListView::ListDestroyed>(this));
  FList->Subscribe(tnNewData, FIndexMask, TEv::Of<&TNexListView::NewData>(this));
  FList->Subscribe(tnAlarmLimits, FIndexMask, TEv::Of<&TNexListView::AlarmLimitsChanged>(this));
  FList->Subscribe(tnCaption, FIndexMask, TEv::Of<&TNexListView::CaptionChanged>(this));
  FList->Subscribe(tnScaleStr, FIndexMask, TEv::Of<&TNexListView::ScaleStrChanged>(this));
}

void TNexListView::Unsubscribe() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TNexListView::ListDestroyed>(this));
  FList->Unsubscribe(tnNewData, FIndexMask, TEv::Of<&TNexListView::NewData>(this));
  FList->Unsubscribe(tnAlarmLimits, FIndexMask, TEv::Of<&TNexListView::AlarmLimitsChanged>(this));
  FList->Unsubscribe(tnCaption, FIndexMask, TEv::Of<&TNexListView::CaptionChanged>(this));
  FList->Unsubscribe(tnScaleStr, FIndexMask, TEv::Of<&TNexListView::ScaleStrChanged>(this));
}

void TNexListView::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unsubscribe();
  FList = list;
  FQueue.clear();
  if (!FList)
    return;
  Subscribe();
  RebuildHeader();
}

void TNexListView::SetIndexMask(const std::vector<int>& mask) {
  TTrackList* list = FList;
  SetTrackList(nullptr);
  SetColCount(FixedCols() + static_cast<int>(mask.size()));
  FIndexMask = mask;
  RebuildHeader();
  SetTrackList(list);
}

void TNexListView::SetEntryMask(const std::vector<int>& mask) {
  SetColCount(FixedCols() + static_cast<int>(mask.size()));
  FEntryMask = mask;
  FEntryMask.resize(static_cast<size_t>(DataColCount()), 0);
  RebuildHeader();
}

void TNexListView::RebuildHeader() {
  if (!FList || FIndexMask.empty())
    return;
  ClearGroups();
  const int n = DataColCount();
  for (int j = 0; j < n; ++j) {
    const TTracks* set = FList->Sets(FIndexMask[static_cast<size_t>(j)]);
    const int c = FixedCols() + j;
    SetCell(c, 0, set ? set->Caption() : std::string());
    const int e = FEntryMask[static_cast<size_t>(j)];
    const bool track = set && e >= 0 && e < set->TrackCount();
    SetCell(c, 1, track ? set->TrackName(e) : std::string());
    SetCell(c, 2, track ? set->ScaleStr(e) : std::string());
  }
  for (int j = 0; j < n;) {
    int k = j;
    while (k + 1 < n && FIndexMask[static_cast<size_t>(k + 1)] == FIndexMask[static_cast<size_t>(j)])
      ++k;
    const TTracks* set = FList->Sets(FIndexMask[static_cast<size_t>(j)]);
    if (k > j && set)
      AddGroup({FixedCols() + j, 0, FixedCols() + k, 0, 0, set->Caption()});
    j = k + 1;
  }
}

void TNexListView::LoadAlarmColors() {
  FColors = FHost ? FHost->AlarmColors().Colors : TAlarmColors().Colors;
  FColors[asNoAlarm] = DefaultCellColor;
}

// ------------------------------------------------------------------ notifications

void TNexListView::NewData(TNexComponent*, int listIndex, int tag) {
  if (tag < 0 || tag >= DataColCount())
    return;
  FQueue.emplace_back(listIndex, tag);
  FDrain.Request();
}

void TNexListView::ListDestroyed(TNexComponent*, int, int) {
  FList = nullptr;
  FQueue.clear();
}

void TNexListView::AlarmLimitsChanged(TNexComponent*, int, int) { LoadAlarmColors(); }

void TNexListView::CaptionChanged(TNexComponent*, int, int) { RebuildHeader(); }

void TNexListView::ScaleStrChanged(TNexComponent*, int listIndex, int) { ScaleChanged(listIndex); }

void TNexListView::ScaleChanged(int s) {
  const TTracks* set = FList ? FList->Sets(s) : nullptr;
  if (!set)
    return;
  for (int j = 0; j < DataColCount(); ++j) {
    if (FIndexMask[static_cast<size_t>(j)] != s)
      continue;
    const int c = FixedCols() + j;
    const std::string now = set->ScaleStr(FEntryMask[static_cast<size_t>(j)]);
    const char from = TemperatureScale(Cell(c, 2));
    const char to = TemperatureScale(now);
    if (from && to && from != to)
      for (int r = CurrentLine(); r >= FixedRows(); --r) {
        std::string text;
        if (ConvertTemperatureText(Cell(c, r), to == 'F', text))
          SetCell(c, r, text);
      }
    SetCell(c, 2, now);
  }
}

void TNexListView::DrainQueue() {
  while (!FQueue.empty()) {
    const auto [s, tag] = FQueue.front();
    FQueue.pop_front();
    if (FInterval > 0) {
      const double now = Clock();
      if (now < FNextDue)
        return;
      if (!FIndexMask.empty() && s == FIndexMask.front()) {
        FLineOpen = !FLineOpen;
        if (!FLineOpen)
          FNextDue += FInterval;
      }
      if (!FLineOpen)
        return;
    }
    const TTracks* set = FList ? FList->Sets(s) : nullptr;
    if (!set || set->EntryCount() == 0)
      continue;
    const TTrackEntry entry = set->Entry(set->EntryCount() - 1);
    TErrorCodeTextsOff numbers;
    for (int j = 0; j < DataColCount(); ++j) {
      if (FIndexMask[static_cast<size_t>(j)] != s)
        continue;
      // A column on a track the set does not have stays empty.
      const int e = FEntryMask[static_cast<size_t>(j)];
      if (e < 0 || e >= set->TrackCount() || static_cast<size_t>(e) >= entry.Values.size())
        continue;
      const int c = FixedCols() + j;
      WriteCell(c, set->ValueToStr(e)(entry.Values[static_cast<size_t>(e)]));
      if (AlarmEnabled)
        SetCellColor(c, CurrentLine(), FColors[set->AlarmStatus(e)]);
    }
  }
}

void TNexListView::FileCreating(double now) { SetCell(0, 1, DateToText(now)); }

// ------------------------------------------------------------------ configuration

void TNexListView::ReadFromIni(const TIniFile& ini, const std::string& section) {
  TListStringGrid::ReadFromIni(ini, section, true, false, true, "");
  if (FHost)
    SetFileName(FHost->ConfinedFileName(NameInFolder(FileName(), Folder)));
  SetIndexMask(TextMask(ini.ReadString(section, "IndexMask", MaskText(FIndexMask))));
  SetEntryMask(TextMask(ini.ReadString(section, "EntryMask", MaskText(FEntryMask))));
  AlarmEnabled = ini.ReadBool(section, "AlarmEnabled", AlarmEnabled);
  double interval = 0;
  if (TextToDuration(ini.ReadString(section, "UpdateInterval"), interval))
    SetUpdateInterval(interval);
  if (ini.ValueExists(section, "TrackList"))
    SetTrackList(FHost ? FHost->FindTrackList(ini.ReadString(section, "TrackList")) : nullptr);
  NewFileAtNewDay = ini.ReadBool(section, "NewFileAtNewDay", NewFileAtNewDay);
}

void TNexListView::WriteToIni(TIniFile& ini, const std::string& section) const {
  TListStringGrid::WriteToIni(ini, section, true, false, true, "");
  ini.WriteString(section, "FileName", FileName());
  ini.WriteString(section, "IndexMask", MaskText(FIndexMask));
  ini.WriteString(section, "EntryMask", MaskText(FEntryMask));
  ini.WriteBool(section, "AlarmEnabled", AlarmEnabled);
  ini.WriteString(section, "UpdateInterval", IntervalText(FInterval));
  if (FList)
    ini.WriteString(section, "TrackList", FList->ComponentName());
  ini.WriteBool(section, "NewFileAtNewDay", NewFileAtNewDay);
  ini.WriteBool(section, "Save", Saving());
}

void TNexListView::LoadLanguage(const TIniFile* lng, const std::string& section) {
  if (lng)
    SetCell(0, 2, lng->ReadString(section, "Time", "Time"));
}

void TNexListView::SaveLanguage(TIniFile* lng, const std::string& section) const {
  if (lng)
    lng->WriteString(section, "Time", "Time");
}
