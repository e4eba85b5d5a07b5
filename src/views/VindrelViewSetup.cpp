#include "views/VindrelViewSetup.h"

#include <algorithm>

#include "recording/IniFile.h"
#include "recording/TrackList.h"

namespace {

bool Listed(const std::vector<int>& mask, int i) { return std::find(mask.begin(), mask.end(), i) != mask.end(); }

}  // namespace

int TVindrelViewSetup::ColumnOf(const TCustomVindrelView& view, TColumnBox box) const {
  switch (box) {
    case cbAddr: return view.AddrCol;
    case cbDevType: return view.DevTypeCol;
    case cbDevID: return view.IDCol;
    default: return view.ScaleCol;
  }
}

void TVindrelViewSetup::Load(const TCustomVindrelView& view, const std::string& title) {
  FSettings.Title = title;
  FSettings.List = view.TrackList();
  for (int b = 0; b < ColumnBoxCount; ++b)
    FSettings.Columns[b] = view.FixedWidth(ColumnOf(view, static_cast<TColumnBox>(b))) != TListStringGrid::HiddenWidth;
  FSettings.Alarm = view.AlarmEnabled();
  LoadSelections(view.IndexMask(), view.GroupMask());
  FState.Reset();
}

// An empty mask shows everything: every box ticked.
void TVindrelViewSetup::LoadSelections(const std::vector<int>& indexMask, const std::vector<int>& groupMask) {
  const TTrackList* l = FSettings.List;
  FGroups = l && FSources ? FSources->Groups(l->RootSourceList()).value_or(std::vector<std::string>())
                          : std::vector<std::string>();
  FSettings.Devices.assign(static_cast<size_t>(l ? l->ListCount() : 0), false);
  for (size_t i = 0; i < FSettings.Devices.size(); ++i)
    FSettings.Devices[i] = indexMask.empty() || Listed(indexMask, static_cast<int>(i));
  FSettings.Parameters.assign(FGroups.size(), false);
  for (size_t i = 0; i < FSettings.Parameters.size(); ++i)
    FSettings.Parameters[i] = groupMask.empty() || Listed(groupMask, static_cast<int>(i));
}

int TVindrelViewSetup::ListChoice() const {
  auto it = std::find(FLists.begin(), FLists.end(), FSettings.List);
  return it == FLists.end() ? -1 : static_cast<int>(it - FLists.begin());
}

std::vector<std::string> TVindrelViewSetup::DeviceCaptions() const {
  std::vector<std::string> c;
  if (const TTrackList* l = FSettings.List)
    for (int i = 0; i < l->ListCount(); ++i)
      c.push_back(DecodeText(l->Sets(i)->Caption()));
  return c;
}

void TVindrelViewSetup::SetTitle(const std::string& t) {
  FSettings.Title = t;
  FState.Edited();
}

void TVindrelViewSetup::SetColumn(TColumnBox box, bool on) {
  FSettings.Columns[box] = on;
  FState.Edited();
}

void TVindrelViewSetup::SetAlarm(bool on) {
  FSettings.Alarm = on;
  FState.Edited();
}

std::string TVindrelViewSetup::ChooseList(int i) {
  if (i < 0 || i >= static_cast<int>(FLists.size()))
    return {};
  TTrackList* l = FLists[static_cast<size_t>(i)];
  if (!FSources || !FSources->Groups(l->RootSourceList()))
    return "ComSocket lost!";
  FSettings.List = l;
  LoadSelections({}, {});
  FState.Edited();
  return {};
}

void TVindrelViewSetup::Tick(std::vector<bool>& boxes, int i, bool on) {
  if (i < 0 || i >= static_cast<int>(boxes.size()))
    return;
  boxes[static_cast<size_t>(i)] = on;
  if (std::none_of(boxes.begin(), boxes.end(), [](bool b) { return b; }))
    boxes.front() = true;
}

void TVindrelViewSetup::SetDevice(int i, bool on) {
  Tick(FSettings.Devices, i, on);
  FState.Edited();
}

void TVindrelViewSetup::SetParameter(int i, bool on) {
  Tick(FSettings.Parameters, i, on);
  FState.Edited();
}

bool TVindrelViewSetup::Apply(TCustomVindrelView& view) {
  return FState.Apply([&] {
    const TSettings& s = FSettings;
    for (int b = 0; b < ColumnBoxCount; ++b) {
      const int c = ColumnOf(view, static_cast<TColumnBox>(b));
      if (!s.Columns[b])
        view.SetFixedWidth(c, TListStringGrid::HiddenWidth);
      else if (view.FixedWidth(c) == TListStringGrid::HiddenWidth)
        view.SetFixedWidth(c, 0);
    }
    view.SetAlarmEnabled(s.Alarm);
    view.SetTrackList(nullptr);
    std::vector<int> sets, groups;
    for (size_t i = 0; i < s.Devices.size(); ++i)
      if (s.Devices[i])
        sets.push_back(static_cast<int>(i));
    for (size_t i = 0; i < s.Parameters.size(); ++i)
      if (s.Parameters[i])
        groups.push_back(static_cast<int>(i));
    view.SetIndexMask(sets);
    view.SetGroupMask(groups);
    view.SetTrackList(s.List);
    view.Spread();
  });
}
