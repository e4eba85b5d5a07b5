#pragma once
// Helpers of the track set and track list tests.

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "recording/NexTracks.h"

constexpr double Second = 1.0 / 86400.0;
inline const std::string DegC = "\xC2\xB0" "C";
inline const std::string DegF = "\xC2\xB0" "F";

inline void Add(TTracks& t, std::initializer_list<float> values, double time) {
  t.AddEntry(std::span<const float>(values.begin(), values.size()), time);
}

// Records what a notification handler is called with.
struct TCalls {
  struct TCall {
    TNexComponent* Sender;
    int ListIndex;
    int Tag;
  };
  std::vector<TCall> Calls;
  std::function<void(const TCall&)> Then;  // runs inside the handler

  void Handle(TNexComponent* sender, int listIndex, int tag) {
    Calls.push_back({sender, listIndex, tag});
    if (Then) Then(Calls.back());
  }
  TTrackNotifyEvent Event() { return TTrackNotifyEvent::Of<&TCalls::Handle>(this); }
};
