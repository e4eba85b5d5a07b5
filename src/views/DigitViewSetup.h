#pragma once

#include <functional>
#include <string>
#include <vector>

#include "views/CustomDigitView.h"
#include "views/SetupDialogState.h"

class TTrackList;

// The working copies and rules of the digital view's setup dialog; the
// dialog widget shows them and passes the operator's edits in.
class TDigitViewSetup {
public:
  struct TSettings {
    TTrackList* List = nullptr;
    int ListIdx = 0;
    int EntryIdx = 0;
    std::string Title;
    bool TitleVisible = false;
    bool UseTrackCaption = true;
    bool UseTrackName = true;
    TFontRecord TitleFont;
    TColor TextColor = clBlack;
    TColor TitleBackGround = clBtnFace;
    TColor TextBackGround = clBtnFace;
    TAlarmColorMode Mode = acFontColor;
  };

  explicit TDigitViewSetup(std::vector<TTrackList*> lists) : FLists(std::move(lists)) {}

  // Copies the view's settings; the title box carries its mark when the
  // title is visible or the view has its window frame.
  void Load(const TCustomDigitView& view, bool windowFrame);
  const TSettings& Settings() const { return FSettings; }
  TSetupDialogState& State() { return FState; }

  // Items of the three choosers and the chosen positions (-1: none).
  std::vector<std::string> ListItems() const;
  std::vector<std::string> SetItems() const;
  std::vector<std::string> TrackItems() const;
  int ListChoice() const;

  // A new list keeps the set when the list has it (else set 0) and returns
  // to track 0; a new set returns to track 0. Every choice builds the title
  // from the name boxes.
  void ChooseList(int i);
  void ChooseSet(int i);
  void ChooseTrack(int i);
  void SetUseTrackCaption(bool b);
  void SetUseTrackName(bool b);
  // A title that differs from the one the names give clears both name boxes.
  void EditTitle(const std::string& title);
  // Only while the view is fixed (a framed view shows its title as caption).
  bool TitleVisibleEnabled() const { return !FWindowFrame; }
  void SetTitleVisible(bool b);
  // The title edit, its background and the font follow the title box.
  bool TitleEditEnabled() const { return FSettings.TitleVisible; }
  bool FontEnabled() const { return FSettings.TitleVisible && TitleVisibleEnabled(); }
  void SetTitleFont(const TFontRecord& f);
  void SetTextColor(TColor c);
  void SetTitleBackGround(TColor c);
  void SetTextBackGround(TColor c);
  void SetMode(TAlarmColorMode m);

  // Writes the copies into the view when something changed: unbinds, sets
  // everything, gives the window its caption and binds the chosen list.
  bool Apply(TCustomDigitView& view, const std::function<void(const std::string&)>& setCaption);

private:
  std::string NameTitle() const;
  void TitleFromNames();

  std::vector<TTrackList*> FLists;
  TSettings FSettings;
  bool FWindowFrame = true;
  TSetupDialogState FState;
};
