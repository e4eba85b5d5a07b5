#include "views/TrackBinding.h"

#include "recording/TrackList.h"

namespace {

using TEv = TTrackNotifyEvent;

}  // namespace

TTrackBinding::TTrackBinding(TRefreshTimer& timer) : FTimer(timer) {}

TTrackBinding::~TTrackBinding() { Unbind(); }

TTracks* TTrackBinding::BoundSet() const { return FList ? FList->Sets(FListIdx) : nullptr; }

bool TTrackBinding::SourceValid() const {
  const TTracks* set = BoundSet();
  return set && FEntryIdx >= 0 && FEntryIdx < set->TrackCount();
}

void TTrackBinding::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unbind();
  FList = list;
  if (!FList)
    return;
  FList->Subscribe(tnDestroyTrackList, TEv::Of<&TTrackBinding::ListDestroyed>(this));
  FList->Subscribe(tnViewUpdate, TEv::Of<&TTrackBinding::ViewUpdate>(this));
  SubscribeSets();
  Load();
}

void TTrackBinding::Unbind() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TTrackBinding::ListDestroyed>(this));
  FList->Unsubscribe(tnViewUpdate, TEv::Of<&TTrackBinding::ViewUpdate>(this));
  for (const auto& [kind, handler] : SetHandlers())
    FList->Unsubscribe(kind, handler);
  FList = nullptr;
  FTimer.Stop();
}

std::array<std::pair<int, TTrackNotifyEvent>, 5> TTrackBinding::SetHandlers() {
  return {{{tnNewData, TEv::Of<&TTrackBinding::NewData>(this)},
           {tnDestroyTracks, TEv::Of<&TTrackBinding::SetDestroyed>(this)},
           {tnAlarmLimits, TEv::Of<&TTrackBinding::AlarmLimitsChanged>(this)},
           {tnCaption, TEv::Of<&TTrackBinding::CaptionChanged>(this)},
           {tnScaleStr, TEv::Of<&TTrackBinding::ScaleStrChanged>(this)}}};
}

void TTrackBinding::SubscribeSets() {
  const int indexes[] = {FListIdx};
  // With an index array a handler first leaves every set.
  for (const auto& [kind, handler] : SetHandlers())
    FList->Subscribe(kind, indexes, handler);
}

void TTrackBinding::Call(const THook& hook) {
  if (hook && SourceValid())
    hook(*BoundSet(), FEntryIdx);
}

void TTrackBinding::Load() {
  if (!SourceValid()) {
    Lost();
    return;
  }
  Call(OnLoad);
  Call(OnScaleStr);
  Call(OnAlarmLimits);
  Call(OnCaption);
  if (SourceValid() && BoundSet()->EntryCount() > 0)
    FTimer.Start();
}

void TTrackBinding::Lost() {
  FTimer.Stop();
  if (OnLost)
    OnLost();
}

void TTrackBinding::SetListIdx(int i) {
  if (i == FListIdx)
    return;
  FListIdx = i;
  if (!FList)
    return;
  SubscribeSets();
  Load();
}

void TTrackBinding::SetEntryIdx(int i) {
  if (i == FEntryIdx)
    return;
  FEntryIdx = i;
  if (FList)
    Load();
}

void TTrackBinding::Refresh() {
  FTimer.Stop();
  if (!SourceValid()) {
    Lost();
    return;
  }
  if (BoundSet()->EntryCount() > 0)
    Call(OnRefresh);
}

// ---- notifications ------------------------------------------------------

void TTrackBinding::NewData(TNexComponent*, int, int) {
  if (!FTimer.Active())
    FTimer.Start();
}

void TTrackBinding::AlarmLimitsChanged(TNexComponent*, int, int) { Call(OnAlarmLimits); }

void TTrackBinding::CaptionChanged(TNexComponent*, int, int) { Call(OnCaption); }

void TTrackBinding::ScaleStrChanged(TNexComponent*, int, int) { Call(OnScaleStr); }

// The set goes (its list shrinks, or a rescan rebuilds the list): its last
// value must not stay on screen. The view update after the rescan binds again.
void TTrackBinding::SetDestroyed(TNexComponent*, int, int) { Lost(); }

void TTrackBinding::ListDestroyed(TNexComponent*, int, int) {
  // The list is going: forget it without calling into it.
  FList = nullptr;
  Lost();
}

void TTrackBinding::ViewUpdate(TNexComponent*, int, int) {
  TTrackList* list = FList;
  Unbind();
  SetTrackList(list);
}
