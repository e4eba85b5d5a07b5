#pragma once

#include <string>
#include <vector>

#include "views/CustomVindrelView.h"
#include "views/SetupDialogState.h"

// The working copies and rules of the bus list's setup dialog.
class TVindrelViewSetup {
public:
  // The identity columns the dialog switches, in its order.
  enum TColumnBox { cbAddr, cbDevType, cbDevID, cbScale, ColumnBoxCount };
  struct TSettings {
    std::string Title;
    TTrackList* List = nullptr;
    bool Columns[ColumnBoxCount] = {true, true, true, true};
    bool Alarm = true;
    std::vector<bool> Devices;     // per set of the list
    std::vector<bool> Parameters;  // per dynamic group of its bus master
  };

  TVindrelViewSetup(std::vector<TTrackList*> lists, TVindrelSources* sources)
      : FLists(std::move(lists)), FSources(sources) {}

  void Load(const TCustomVindrelView& view, const std::string& title);
  const TSettings& Settings() const { return FSettings; }
  TSetupDialogState& State() { return FState; }
  const std::vector<TTrackList*>& Lists() const { return FLists; }
  int ListChoice() const;
  std::vector<std::string> DeviceCaptions() const;
  const std::vector<std::string>& ParameterCaptions() const { return FGroups; }

  void SetTitle(const std::string& t);
  void SetColumn(TColumnBox box, bool on);
  void SetAlarm(bool on);
  // A list whose source is no bus master: "ComSocket lost!" (nothing chosen).
  std::string ChooseList(int i);
  // Clearing the last ticked box ticks the first again.
  void SetDevice(int i, bool on);
  void SetParameter(int i, bool on);

  // Writes the copies into the view when something changed.
  bool Apply(TCustomVindrelView& view);

private:
  void LoadSelections(const std::vector<int>& indexMask, const std::vector<int>& groupMask);
  static void Tick(std::vector<bool>& boxes, int i, bool on);
  int ColumnOf(const TCustomVindrelView& view, TColumnBox box) const;

  std::vector<TTrackList*> FLists;
  TVindrelSources* FSources;
  std::vector<std::string> FGroups;
  TSettings FSettings;
  TSetupDialogState FState;
};
