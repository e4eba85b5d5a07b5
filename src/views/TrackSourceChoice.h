#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TTrackBinding;
class TTrackList;
class TTracks;

// The lower and upper value limits of the instrument value a track records.
struct TValueLimits {
  float Lo = 0.0f, Hi = 0.0f;
  bool operator==(const TValueLimits&) const = default;
};
// lo .. hi when both are numbers, neither is a track's "no range" mark
// (±2147483648) and hi lies above lo.
std::optional<TValueLimits> UsableLimits(float lo, float hi);

// None when the set's data source is no instrument (or the value is unknown).
using TValueLimitsQuery = std::function<std::optional<TValueLimits>(const TTracks& set, int track)>;

// The three data-source choosers of a setup dialog for a view of one track
// ("Source List", "Device", "Parameter"): the working copies of list, set
// and track, and what the choosers show.
class TTrackSourceChoice {
public:
  TTrackSourceChoice(std::vector<TTrackList*> lists, TValueLimitsQuery limits)
      : FLists(std::move(lists)), FLimits(std::move(limits)) {}

  void Load(const TTrackBinding& binding);
  TTrackList* List() const { return FList; }
  int ListIdx() const { return FListIdx; }
  int EntryIdx() const { return FEntryIdx; }
  // Unbinds the view, sets its set and track; Bind then binds the chosen list.
  void ApplyIndexes(TTrackBinding& binding) const;
  void Bind(TTrackBinding& binding) const;

  std::vector<std::string> ListItems() const;
  std::vector<std::string> SetItems() const;
  std::vector<std::string> TrackItems() const;
  int ListChoice() const;

  // A new list keeps the set when the list has it (else set 0), a new set
  // returns to track 0.
  void ChooseList(int i);
  void ChooseSet(int i);
  void ChooseTrack(int i);
  // The limits of the chosen track's instrument value.
  std::optional<TValueLimits> ChosenLimits() const;

private:
  std::vector<TTrackList*> FLists;
  TValueLimitsQuery FLimits;
  TTrackList* FList = nullptr;
  int FListIdx = 0;
  int FEntryIdx = 0;
};
