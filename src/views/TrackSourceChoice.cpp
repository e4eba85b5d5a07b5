#include "views/TrackSourceChoice.h"

#include <algorithm>
#include <cmath>

#include "recording/TrackList.h"
#include "views/DataSourceChoice.h"
#include "views/TrackBinding.h"

std::optional<TValueLimits> UsableLimits(float lo, float hi) {
  auto usable = [](float v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0f; };
  if (!usable(lo) || !usable(hi) || !(hi > lo))
    return std::nullopt;
  return TValueLimits{lo, hi};
}

void TTrackSourceChoice::Load(const TTrackBinding& binding) {
  FList = binding.TrackList();
  FListIdx = binding.ListIdx();
  FEntryIdx = binding.EntryIdx();
}

void TTrackSourceChoice::ApplyIndexes(TTrackBinding& binding) const {
  binding.SetTrackList(nullptr);
  binding.SetListIdx(FListIdx);
  binding.SetEntryIdx(FEntryIdx);
}

void TTrackSourceChoice::Bind(TTrackBinding& binding) const { binding.SetTrackList(FList); }

std::vector<std::string> TTrackSourceChoice::ListItems() const { return ListChoices(FLists); }
std::vector<std::string> TTrackSourceChoice::SetItems() const { return SetChoices(FList); }
std::vector<std::string> TTrackSourceChoice::TrackItems() const { return TrackChoices(FList, FListIdx); }
int TTrackSourceChoice::ListChoice() const { return ListChoiceIndex(FLists, FList); }

void TTrackSourceChoice::ChooseList(int i) {
  FList = i >= 0 && i < static_cast<int>(FLists.size()) ? FLists[static_cast<size_t>(i)] : nullptr;
  if (!FList || FListIdx < 0 || FListIdx >= FList->ListCount())
    FListIdx = 0;
  FEntryIdx = 0;
}

void TTrackSourceChoice::ChooseSet(int i) {
  FListIdx = std::max(i, 0);
  FEntryIdx = 0;
}

void TTrackSourceChoice::ChooseTrack(int i) { FEntryIdx = std::max(i, 0); }

std::optional<TValueLimits> TTrackSourceChoice::ChosenLimits() const {
  const TTracks* set = FList ? FList->Sets(FListIdx) : nullptr;
  if (!set || !FLimits || FEntryIdx >= set->TrackCount())
    return std::nullopt;
  const std::optional<TValueLimits> l = FLimits(*set, FEntryIdx);
  return l ? UsableLimits(l->Lo, l->Hi) : std::nullopt;
}
