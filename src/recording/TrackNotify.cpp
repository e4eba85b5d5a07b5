#include "recording/TrackNotify.h"

#include <algorithm>

TDestroyGuard::TScope::TScope(TDestroyGuard& guard) : guard_(&guard), prev_(guard.top_) { guard.top_ = this; }

TDestroyGuard::TScope::~TScope() {
  if (!destroyed_) guard_->top_ = prev_;
}

int TNotifyList::IndexOf(TTrackNotifyEvent handler) const {
  int pos = 0;
  for (const TNotifyEntry& e : entries_) {
    if (!e.Handler) continue;
    if (e.Handler == handler) return pos;
    ++pos;
  }
  return -1;
}

int TNotifyList::Add(int tag, TTrackNotifyEvent handler) {
  if (!handler) return -1;
  if (int pos = IndexOf(handler); pos >= 0) return pos;
  entries_.push_back({handler, tag});
  return Count() - 1;
}

int TNotifyList::Remove(TTrackNotifyEvent handler) {
  const int pos = IndexOf(handler);
  if (pos < 0) return -1;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const TNotifyEntry& e) { return e.Handler && e.Handler == handler; });
  if (iterating_ > 0) {
    // A running Notify walks the vector by index: leave a hole.
    it->Handler = {};
    holes_ = true;
  } else {
    entries_.erase(it);
  }
  return pos;
}

void TNotifyList::Clear() {
  if (iterating_ > 0) {
    for (TNotifyEntry& e : entries_) e.Handler = {};
    holes_ = true;
  } else {
    entries_.clear();
  }
}

int TNotifyList::Count() const {
  if (!holes_) return static_cast<int>(entries_.size());
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const TNotifyEntry& e) { return bool(e.Handler); }));
}

const TNotifyEntry& TNotifyList::Items(int i) const {
  if (!holes_) return entries_.at(i);
  for (const TNotifyEntry& e : entries_)
    if (e.Handler && i-- == 0) return e;
  return entries_.at(entries_.size());  // out of range: throws
}

void TNotifyList::Compact() {
  std::erase_if(entries_, [](const TNotifyEntry& e) { return !e.Handler; });
  holes_ = false;
}

// Counts a running Notify; the last one to end closes the holes.
struct TNotifyList::TIteration {
  TNotifyList& List;
  TDestroyGuard::TScope Scope;
  explicit TIteration(TNotifyList& list) : List(list), Scope(list.guard_) { ++List.iterating_; }
  ~TIteration() {
    if (!Scope.Alive()) return;
    if (--List.iterating_ == 0 && List.holes_) List.Compact();
  }
};

bool TNotifyList::Notify(TNexComponent* sender, int listIndex, TFailure failure) {
  TIteration it(*this);
  // Handlers subscribed during this round are called from the next one on.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    const TNotifyEntry e = entries_[i];
    if (!e.Handler) continue;
    if (failure == TFailure::Propagate) {
      e.Handler(sender, listIndex, e.Tag);
    } else {
      try {
        e.Handler(sender, listIndex, e.Tag);
      } catch (...) {
        // A failing view must not stop the others from hearing of the change.
      }
    }
    if (!it.Scope.Alive()) return false;
  }
  return true;
}
