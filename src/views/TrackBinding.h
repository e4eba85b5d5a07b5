#pragma once

#include <array>
#include <functional>
#include <utility>

#include "recording/TrackNotify.h"

class TNexComponent;
class TTrackList;
class TTracks;

// A timer that fires once, a fixed time after Start; Start while it runs
// changes nothing. The toolkit's timer in the program, a hand-fired one in
// tests.
class TRefreshTimer {
public:
  virtual ~TRefreshTimer() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// How a view that shows one track follows it: the list it is bound to, the
// set (ListIdx) and the track in it (EntryIdx). Every set kind the view
// follows moves with ListIdx; a view update (after a scan) binds afresh; a
// set or list that goes leaves the view showing nothing; new data within
// the refresh delay give one refresh.
//
// The view learns what to do through the hooks, always with a valid track:
// OnLoad when a track becomes the bound one, then OnScaleStr before
// OnAlarmLimits (a track converts its limits with its unit, so limits taken
// first would be converted twice), then OnCaption; OnRefresh at the timer's
// expiry when the set holds entries; OnLost when there is nothing to show.
class TTrackBinding {
public:
  using THook = std::function<void(const TTracks& set, int entry)>;
  static constexpr int RefreshDelayMs = 100;

  explicit TTrackBinding(TRefreshTimer& timer);
  ~TTrackBinding();
  TTrackBinding(const TTrackBinding&) = delete;
  TTrackBinding& operator=(const TTrackBinding&) = delete;

  TTrackList* TrackList() const { return FList; }
  int ListIdx() const { return FListIdx; }
  int EntryIdx() const { return FEntryIdx; }
  void SetTrackList(TTrackList* list);
  void SetListIdx(int i);
  void SetEntryIdx(int i);
  // The bound set, or nullptr; the track index may still be invalid.
  TTracks* BoundSet() const;
  bool SourceValid() const;

  // The timer's expiry.
  void Refresh();

  THook OnLoad, OnScaleStr, OnAlarmLimits, OnCaption, OnRefresh;
  std::function<void()> OnLost;

private:
  void Unbind();
  void SubscribeSets();
  std::array<std::pair<int, TTrackNotifyEvent>, 5> SetHandlers();
  void Load();
  void Lost();
  void Call(const THook& hook);

  void NewData(TNexComponent* sender, int listIndex, int tag);
  void AlarmLimitsChanged(TNexComponent* sender, int listIndex, int tag);
  void CaptionChanged(TNexComponent* sender, int listIndex, int tag);
  void ScaleStrChanged(TNexComponent* sender, int listIndex, int tag);
  void SetDestroyed(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);
  void ViewUpdate(TNexComponent* sender, int listIndex, int tag);

  TRefreshTimer& FTimer;
  TTrackList* FList = nullptr;
  int FListIdx = 0;
  int FEntryIdx = 0;
};
