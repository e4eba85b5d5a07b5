#pragma once

#include <string>
#include <vector>

#include "views/SetupDialogState.h"

class TCustomScrollingImage;
class TTrackList;

// The working copies and rules of the thermo profile's setup dialog; the
// dialog widget shows them and passes the operator's edits in.
class TScrollingImageSetup {
public:
  struct TRow {
    int Set = 0;
    int Track = 0;
    bool operator==(const TRow&) const = default;
  };
  struct TSettings {
    double Min = 0.0, Max = 100.0;
    int Interval = 0;  // ms
    TTrackList* List = nullptr;
    bool LegendVisible = true;
    std::vector<TRow> Rows;  // one per column
  };
  static constexpr double LowestTemperature = -1000.0;
  static constexpr double HighestTemperature = 10000.0;
  static constexpr int MaxInterval = 3600000;

  explicit TScrollingImageSetup(std::vector<TTrackList*> lists) : FLists(std::move(lists)) {}

  void Load(const TCustomScrollingImage& image);
  TSettings& Edit() {
    FState.Edited();
    return FSettings;
  }
  const TSettings& Settings() const { return FSettings; }
  TSetupDialogState& State() { return FState; }
  const std::vector<TTrackList*>& Lists() const { return FLists; }
  int ListChoice() const;

  // Another source list: track indexes follow a change between a list with
  // statistics tracks (three per value) and one without, rows that become
  // duplicates go, and the count is clamped to the new list's tracks.
  void ChooseList(int i);
  // 1 .. the tracks of all sets of the chosen list (at least 1).
  int MaxColumnCount() const;
  // New rows take (set, track) pairs not used yet: track 0 of every set in
  // set order, then track 1 of every set, and so on.
  void SetColumnCount(int n);
  void SetRowSet(int row, int set);
  void SetRowTrack(int row, int track);

  // An empty text when the copies can be applied, else what is wrong.
  std::string Check() const;
  // Writes the copies into the profile when something changed; false (and
  // nothing written) when Check fails.
  bool Apply(TCustomScrollingImage& image);

private:
  bool Used(const TRow& r) const;

  std::vector<TTrackList*> FLists;
  TSettings FSettings;
  TSetupDialogState FState;
};
