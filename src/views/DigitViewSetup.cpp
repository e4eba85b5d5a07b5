#include "views/DigitViewSetup.h"

#include <algorithm>

#include "recording/TrackList.h"
#include "views/DataSourceChoice.h"

void TDigitViewSetup::Load(const TCustomDigitView& view, bool windowFrame) {
  FWindowFrame = windowFrame;
  TSettings& s = FSettings;
  s.List = view.TrackList();
  s.ListIdx = view.ListIdx();
  s.EntryIdx = view.EntryIdx();
  s.Title = view.Title();
  s.TitleVisible = view.TitleVisible() || windowFrame;
  s.UseTrackCaption = view.UseTrackCaption();
  s.UseTrackName = view.UseTrackName();
  s.TitleFont = view.TitleFont();
  s.TextColor = view.ColTextFont();
  s.TitleBackGround = view.ColTitleBackGround();
  s.TextBackGround = view.ColTextBackGround();
  s.Mode = view.AlarmColorMode();
  FState.Reset();
}

std::vector<std::string> TDigitViewSetup::ListItems() const { return ListChoices(FLists); }
std::vector<std::string> TDigitViewSetup::SetItems() const { return SetChoices(FSettings.List); }
std::vector<std::string> TDigitViewSetup::TrackItems() const {
  return TrackChoices(FSettings.List, FSettings.ListIdx);
}
int TDigitViewSetup::ListChoice() const { return ListChoiceIndex(FLists, FSettings.List); }

std::string TDigitViewSetup::NameTitle() const {
  const TTracks* set = FSettings.List ? FSettings.List->Sets(FSettings.ListIdx) : nullptr;
  return NamesTitle(set, FSettings.EntryIdx, FSettings.UseTrackCaption, FSettings.UseTrackName, FSettings.Title);
}

void TDigitViewSetup::TitleFromNames() { FSettings.Title = NameTitle(); }

void TDigitViewSetup::ChooseList(int i) {
  FSettings.List = i >= 0 && i < static_cast<int>(FLists.size()) ? FLists[static_cast<size_t>(i)] : nullptr;
  if (!FSettings.List || FSettings.ListIdx >= FSettings.List->ListCount() || FSettings.ListIdx < 0)
    FSettings.ListIdx = 0;
  FSettings.EntryIdx = 0;
  TitleFromNames();
  FState.Edited();
}

void TDigitViewSetup::ChooseSet(int i) {
  FSettings.ListIdx = std::max(i, 0);
  FSettings.EntryIdx = 0;
  TitleFromNames();
  FState.Edited();
}

void TDigitViewSetup::ChooseTrack(int i) {
  FSettings.EntryIdx = std::max(i, 0);
  TitleFromNames();
  FState.Edited();
}

void TDigitViewSetup::SetUseTrackCaption(bool b) {
  FSettings.UseTrackCaption = b;
  TitleFromNames();
  FState.Edited();
}

void TDigitViewSetup::SetUseTrackName(bool b) {
  FSettings.UseTrackName = b;
  TitleFromNames();
  FState.Edited();
}

void TDigitViewSetup::EditTitle(const std::string& title) {
  if (title == FSettings.Title)
    return;
  if (title != NameTitle()) {
    FSettings.UseTrackCaption = false;
    FSettings.UseTrackName = false;
  }
  FSettings.Title = title;
  FState.Edited();
}

void TDigitViewSetup::SetTitleVisible(bool b) {
  if (!TitleVisibleEnabled() || b == FSettings.TitleVisible)
    return;
  FSettings.TitleVisible = b;
  FState.Edited();
}

void TDigitViewSetup::SetTitleFont(const TFontRecord& f) {
  FSettings.TitleFont = f;
  FState.Edited();
}

void TDigitViewSetup::SetTextColor(TColor c) {
  FSettings.TextColor = c;
  FState.Edited();
}

void TDigitViewSetup::SetTitleBackGround(TColor c) {
  FSettings.TitleBackGround = c;
  FState.Edited();
}

void TDigitViewSetup::SetTextBackGround(TColor c) {
  FSettings.TextBackGround = c;
  FState.Edited();
}

void TDigitViewSetup::SetMode(TAlarmColorMode m) {
  FSettings.Mode = m;
  FState.Edited();
}

bool TDigitViewSetup::Apply(TCustomDigitView& view, const std::function<void(const std::string&)>& setCaption) {
  return FState.Apply([&] {
    const TSettings& s = FSettings;
    view.SetTrackList(nullptr);
    if (TitleVisibleEnabled())
      view.SetTitleVisible(s.TitleVisible);
    view.SetUseTrackCaption(s.UseTrackCaption);
    view.SetUseTrackName(s.UseTrackName);
    view.SetListIdx(s.ListIdx);
    view.SetEntryIdx(s.EntryIdx);
    view.SetTitleFont(s.TitleFont);
    view.SetColTextFont(s.TextColor);
    view.SetColTitleBackGround(s.TitleBackGround);
    view.SetColTextBackGround(s.TextBackGround);
    view.SetAlarmColorMode(s.Mode);
    view.SetTitle(s.Title);
    if (setCaption)
      setCaption(s.Title);
    view.SetTrackList(s.List);
  });
}
