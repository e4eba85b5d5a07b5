#pragma once
// Notifications of track sets and track lists to their subscribers (views,
// the track list, the track file writer).

#include <cstdint>
#include <vector>

class TNexComponent;

// The kinds a subscriber chooses from. tnClearTrackList, tnDestroyTrackList
// and tnViewUpdate belong to a track list, the others to each set.
enum TTrackNotifyKind : int {
  tnNewData = 0,           // an entry was stored
  tnClearTracks = 1,       // the entries are about to be discarded
  tnDestroyTracks = 2,     // the set is being destroyed, or its list drops it
  tnClearTrackList = 3,    // the list is about to drop all its sets
  tnDestroyTrackList = 4,  // the list is being destroyed
  tnAlarmLimits = 5,       // alarm limits of a track or the alarm colours changed
  tnCaption = 6,           // the caption changed
  tnScaleStr = 7,          // the device announced new scale strings
  tnSourceAddr = 8,        // the source instrument's address changed
  tnViewUpdate = 9,        // views must rebuild (after a bus scan)
};

// A subscriber's handler: called with the notifying object (a TTracks or a
// TTrackList), the set's list index (-1 from a list) and the subscription's
// tag. Two handlers are the same when object and code are the same, so a
// subscriber can unsubscribe with a freshly built handler:
//
//   tracks->Subscribe(tnNewData, 0, TTrackNotifyEvent::Of<&TMyView::TracksChanged>(this));
//
// where TMyView::TracksChanged(TNexComponent* sender, int listIndex, int tag).
class TTrackNotifyEvent {
public:
  using TCode = void (*)(void* object, TNexComponent* sender, int listIndex, int tag);

  constexpr TTrackNotifyEvent() = default;
  constexpr TTrackNotifyEvent(void* object, TCode code) : Object(object), Code(code) {}

  template <auto Method, class C>
  static TTrackNotifyEvent Of(C* object) {
    return TTrackNotifyEvent(const_cast<void*>(static_cast<const void*>(object)),
                             [](void* o, TNexComponent* sender, int listIndex, int tag) {
                               (static_cast<C*>(o)->*Method)(sender, listIndex, tag);
                             });
  }

  explicit operator bool() const { return Code != nullptr; }
  bool operator==(const TTrackNotifyEvent&) const = default;
  void operator()(TNexComponent* sender, int listIndex, int tag) const { Code(Object, sender, listIndex, tag); }

  void* Object = nullptr;
  TCode Code = nullptr;
};

// Lets a member function learn that a callback it made destroyed its object.
// The function puts a scope on its stack; the object's guard marks every
// scope still open when the object dies.
class TDestroyGuard {
public:
  class TScope {
  public:
    // Out of line: the compiler cannot tell that the scope unlinks itself
    // and would warn that the guard keeps the address of a local.
    explicit TScope(TDestroyGuard& guard);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    // False once the object is gone: touch none of its members then.
    bool Alive() const { return !destroyed_; }

  private:
    friend class TDestroyGuard;
    TDestroyGuard* guard_;
    TScope* prev_;
    bool destroyed_ = false;
  };

  TDestroyGuard() = default;
  TDestroyGuard(const TDestroyGuard&) = delete;
  TDestroyGuard& operator=(const TDestroyGuard&) = delete;
  ~TDestroyGuard() {
    for (TScope* s = top_; s; s = s->prev_) s->destroyed_ = true;
  }

private:
  TScope* top_ = nullptr;
};

struct TNotifyEntry {
  TTrackNotifyEvent Handler;
  int Tag = 0;
};

// The subscriptions of one kind, in subscription order. A handler may
// subscribe, unsubscribe or destroy the notifying object while it is called.
class TNotifyList {
public:
  // Position of the handler; an already listed handler keeps its old tag.
  int Add(int tag, TTrackNotifyEvent handler);
  // Former position of the handler, or -1 when it was not listed.
  int Remove(TTrackNotifyEvent handler);
  void Clear();

  int Count() const;
  // Subscription i (0 = first), i < Count().
  const TNotifyEntry& Items(int i) const;
  int IndexOf(TTrackNotifyEvent handler) const;

  enum class TFailure { Swallow, Propagate };
  // Calls the handlers listed now, in order, with (sender, listIndex, tag).
  // Swallow: an exception of one handler is dropped and the next is called.
  // Returns false when a handler destroyed this list (and so its owner).
  bool Notify(TNexComponent* sender, int listIndex, TFailure failure);

private:
  struct TIteration;
  void Compact();

  std::vector<TNotifyEntry> entries_;  // removed entries have an empty handler while iterating
  int iterating_ = 0;
  bool holes_ = false;
  TDestroyGuard guard_;
};
