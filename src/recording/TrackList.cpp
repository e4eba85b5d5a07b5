#include "recording/TrackList.h"

#include <sys/sysinfo.h>

#include <algorithm>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/IniUpdate.h"

namespace {

int liveLists = 0;
TTrackListRecorderFactory recorderFactory;
TTrackList::TPhysicalMemoryQuery memoryQuery;

uint64_t SystemPhysicalMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

bool IsListKind(int kind) { return kind == tnClearTrackList || kind == tnDestroyTrackList || kind == tnViewUpdate; }

bool IsSetKind(int kind) { return kind >= tnNewData && kind <= tnSourceAddr && !IsListKind(kind); }

constexpr auto swallow = TNotifyList::TFailure::Swallow;

}  // namespace

TTrackList::TTrackList(TNexComponent* owner) : TNexComponent(owner) { ++liveLists; }

TTrackList::~TTrackList() {
  trackFile_.reset();
  Issue(clearNotify_, OnClearTrackList);
  while (!sets_.empty()) {
    TTracks* t = sets_.back();
    sets_.pop_back();
    t->trackList_ = nullptr;
    if (t->ComponentOwner() == this) delete t;
  }
  Issue(destroyNotify_, OnDestroy);
  // Neither neighbour of the chain may keep a pointer to this list.
  if (sourceList_) sourceList_->chained_ = nullptr;
  if (chained_) {
    chained_->dataSourceList_ = nullptr;
    chained_->sourceList_ = nullptr;
  }
  liveLists = std::max(liveLists - 1, 0);
}

int TTrackList::LiveCount() { return liveLists; }

bool TTrackList::Issue(TNotifyList& list, const TTrackListEvent& event) {
  // Swallowed: these come from the destructor too.
  TDestroyGuard::TScope alive(guard_);
  if (!list.Notify(this, -1, swallow)) return false;
  if (event) {
    try {
      event(*this);
    } catch (...) {
    }
  }
  return alive.Alive();
}

// ---- sets ----------------------------------------------------------------------

void TTrackList::SetListCount(int n) {
  n = std::max(n, 0);
  TDestroyGuard::TScope alive(guard_);
  if (n > ListCount()) {
    sets_.reserve(n);
    for (int q = ListCount(); q < n; ++q) {
      auto* t = new TTracks(this);
      t->SetComponentName("Tracks" + std::to_string(q + 1));
      t->SetCaption(t->ComponentName());
      t->Statistics().SetInterval(interval_);
      t->listIndex_ = q;
      sets_.push_back(t);
    }
  } else {
    for (int q = ListCount() - 1; q >= n; --q) {
      if (q >= ListCount()) continue;  // a handler dropped sets meanwhile
      TTracks* t = sets_[q];
      t->destroyList_.Notify(this, -1, swallow);
      if (!alive.Alive()) return;
      if (q >= ListCount() || sets_[q] != t) continue;  // the handler destroyed the set
      sets_.erase(sets_.begin() + q);
      t->trackList_ = nullptr;
      if (t->ComponentOwner() == this) delete t;
      if (!alive.Alive()) return;
    }
  }
  if (!chained_) return;
  TTrackList* level = chained_;
  level->SetListCount(ListCount());
  for (int i = 0; alive.Alive() && chained_ == level && i < std::min(ListCount(), level->ListCount()); ++i)
    sets_[i]->SetChainedTracks(level->sets_[i]);
}

TTrackEntry TTrackList::Entry(int i, int j) const {
  const TTracks* t = Sets(i);
  return t ? t->Entry(j) : TTrackEntry{};
}

void TTrackList::RemoveTracks(TTracks* set) {
  auto it = std::find(sets_.begin(), sets_.end(), set);
  if (it == sets_.end()) return;
  it = sets_.erase(it);
  for (; it != sets_.end(); ++it) --(*it)->listIndex_;
}

// ---- file recording ------------------------------------------------------------

void TTrackList::SetRecorderFactory(TTrackListRecorderFactory factory) { recorderFactory = std::move(factory); }

void TTrackList::StartPendingSave() {
  if (savePending_) SetSave(true);
}

void TTrackList::SetSave(bool on) {
  savePending_ = false;
  if (on == Save()) return;
  if (!on) {
    trackFile_.reset();
  } else if (recorderFactory) {
    trackFile_ = recorderFactory(*this);
  }
}

// ---- caption and flags ---------------------------------------------------------

void TTrackList::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (chained_ && chained_->useSourceCaption_) chained_->SetCaption(caption_);
}

std::string TTrackList::GetCaption() const {
  if (!IsStatistics() || !appendChainInfo_) return caption_;
  return caption_ + " " + StatisticWords().Stat + " " + std::to_string(chainDepth_);
}

void TTrackList::SetUseSourceCaption(bool on) {
  useSourceCaption_ = on;
  for (TTracks* t : sets_) t->UseSourceCaption = on;
}

void TTrackList::SetAppendChainInfo(bool on) {
  appendChainInfo_ = on;
  for (TTracks* t : sets_) t->AppendChainInfo = on;
}

// ---- sources and chains --------------------------------------------------------

void TTrackList::SetDataSourceList(TNexComponent* source) {
  if (source == dataSourceList_) return;
  if (auto* list = dynamic_cast<TTrackList*>(source)) {
    list->SetChainedTrackList(this);
    return;
  }
  if (sourceList_) sourceList_->SetChainedTrackList(nullptr);
  dataSourceList_ = source;
  sourceList_ = nullptr;
}

TNexComponent* TTrackList::RootSourceList() const {
  const TTrackList* l = this;
  while (l->sourceList_) l = l->sourceList_;
  return l->dataSourceList_;
}

void TTrackList::SetChainDepth(int depth) {
  for (TTrackList* l = this; l; l = l->chained_) l->chainDepth_ = depth++;
}

void TTrackList::SetChainedTrackList(TTrackList* list) {
  pendingChained_.clear();
  if (list == chained_) return;
  if (list)
    for (const TTrackList* l = this; l; l = l->sourceList_)
      if (l == list) throw ETrackError("TrackList " + ComponentName() + " cannot record statistics of itself");
  if (TTrackList* old = chained_) {
    old->dataSourceList_ = nullptr;
    old->sourceList_ = nullptr;
    chained_ = nullptr;
    // The old level hears nothing more from this one.
    for (TTracks* t : sets_)
      if (t->chained_ && t->chained_->trackList_ == old) t->SetChainedTracks(nullptr);
  }
  if (!list) return;
  chained_ = list;
  if (list->sourceList_) list->sourceList_->chained_ = nullptr;
  list->dataSourceList_ = this;
  list->sourceList_ = this;
  list->SetChainDepth(chainDepth_ + 1);
  list->SetCaption(caption_);
  SetListCount(ListCount());  // sizes the level and links the sets
}

void TTrackList::RestoreSourceLink() {
  const TNexComponent* owner = ComponentOwner();
  if (sourceList_ || !owner) return;
  for (TNexComponent* c : owner->Components()) {
    auto* source = dynamic_cast<TTrackList*>(c);
    if (!source || source == this || source->pendingChained_.empty() ||
        !SameName(source->pendingChained_, ComponentName()))
      continue;
    // The caption was stored as displayed, with the chain info.
    std::string own = caption_;
    source->SetChainedTrackList(this);
    if (!useSourceCaption_) {
      const std::string info = " " + StatisticWords().Stat + " " + std::to_string(chainDepth_);
      if (appendChainInfo_ && own.size() >= info.size() && own.ends_with(info)) own.resize(own.size() - info.size());
      SetCaption(own);
    }
    return;
  }
}

// ---- statistics ----------------------------------------------------------------

void TTrackList::SetInterval(double interval) {
  for (TTracks* t : sets_) t->Statistics().SetInterval(interval);
  interval_ = interval;
}

void TTrackList::SetStartTime(double time) {
  for (TTracks* t : sets_) t->Statistics().SetStartTime(time);
}

// ---- notifications -------------------------------------------------------------

TNotifyList* TTrackList::NotifyList(int kind) {
  switch (kind) {
    case tnClearTrackList: return &clearNotify_;
    case tnDestroyTrackList: return &destroyNotify_;
    case tnViewUpdate: return &viewUpdateNotify_;
    default: return nullptr;
  }
}

void TTrackList::Subscribe(int kind, TTrackNotifyEvent handler) {
  if (TNotifyList* own = NotifyList(kind)) {
    own->Add(0, handler);
  } else if (IsSetKind(kind)) {
    for (int i = 0; i < ListCount(); ++i) sets_[i]->Subscribe(kind, i, handler);
  }
}

void TTrackList::Subscribe(int kind, std::span<const int> indexes, TTrackNotifyEvent handler) {
  if (!IsSetKind(kind)) return Subscribe(kind, handler);
  for (TTracks* t : sets_) t->Unsubscribe(kind, handler);
  // The tag tells the subscriber which of its slots the set fills.
  for (size_t j = 0; j < indexes.size(); ++j)
    if (TTracks* t = Sets(indexes[j])) t->Subscribe(kind, static_cast<int>(j), handler);
}

void TTrackList::Unsubscribe(int kind, TTrackNotifyEvent handler) {
  if (TNotifyList* own = NotifyList(kind)) {
    own->Remove(handler);
  } else if (IsSetKind(kind)) {
    for (TTracks* t : sets_) t->Unsubscribe(kind, handler);
  }
}

void TTrackList::Unsubscribe(int kind, std::span<const int> indexes, TTrackNotifyEvent handler) {
  if (!IsSetKind(kind)) return Unsubscribe(kind, handler);
  for (int i : indexes)
    if (TTracks* t = Sets(i)) t->Unsubscribe(kind, handler);
}

void TTrackList::NotifyAlarmLimits() {
  for (int i = 0; i < ListCount(); ++i) sets_[i]->NotifyAlarmLimits();
}

void TTrackList::NotifyViewUpdate() { Issue(viewUpdateNotify_, OnViewUpdate); }

// ---- searches ------------------------------------------------------------------

namespace {

using TFindEntry = int (TTracks::*)(int& hint, double t) const;

void FindEntries(const TTrackList& list, std::span<int> hints, double t, TFindEntry find) {
  for (size_t i = 0; i < hints.size(); ++i) {
    if (const TTracks* s = list.Sets(static_cast<int>(i)))
      (s->*find)(hints[i], t);
    else
      hints[i] = -1;
  }
}

}  // namespace

void TTrackList::FindEntriesBefore(std::span<int> hints, double t) const {
  FindEntries(*this, hints, t, &TTracks::FindEntryBefore);
}

void TTrackList::FindEntriesAfter(std::span<int> hints, double t) const {
  FindEntries(*this, hints, t, &TTracks::FindEntryAfter);
}

// ---- memory --------------------------------------------------------------------

void TTrackList::SetPhysicalMemoryQuery(TPhysicalMemoryQuery query) { memoryQuery = std::move(query); }

uint64_t TTrackList::PhysicalMemory() { return memoryQuery ? memoryQuery() : SystemPhysicalMemory(); }

void TTrackList::CheckMemory() {
  int64_t entrySum = 0;
  for (const TTracks* t : sets_) entrySum += t->EntrySize();
  if (entrySum == 0) return;
  const uint64_t physical = PhysicalMemory();
  const int64_t usable = (static_cast<int64_t>(physical) - 8388608) / std::max(liveLists, 1);
  // At least one entry: a set must have something to record into.
  const int maxCount = static_cast<int>(std::clamp<int64_t>(usable / entrySum, 1, DefaultMaxEntryCount));

  TDestroyGuard::TScope alive(guard_);
  for (int i = 0; alive.Alive() && i < ListCount(); ++i) sets_[i]->SetMaxEntryCount(maxCount);
  if (!alive.Alive()) return;
  constexpr double MiB = 1048576.0;
  WriteLog("CheckMemory: PhysMem:" + FormatFixed(physical / MiB, 0, 8) +
           " UsableMem:" + FormatFixed(usable / MiB, 0, 8) + " EntrySum:" + std::to_string(entrySum) +
           " MaxCount:" + std::to_string(maxCount) +
           " UsedMem:" + FormatFixed(static_cast<double>(maxCount) * entrySum / MiB, 1, 8));
  for (int i = 0; i < ListCount(); ++i) {
    if (!sets_[i]->Preallocate(maxCount)) {
      WriteLog("EOutOfMemory");
      break;
    }
  }
  if (chained_) chained_->CheckMemory();
}

TTrackList* FindTrackList(const std::vector<TTrackList*>& lists, std::string_view name) {
  if (name.empty()) return nullptr;
  for (TTrackList* l : lists)
    if (l && SameName(l->ComponentName(), name)) return l;
  return nullptr;
}

void TTrackList::WriteLog(const std::string& text) const {
  if (OnWrLogFile) OnWrLogFile("TrackList: " + text);
}

void TTrackList::LoadStatisticWords(const TIniFile& lang, const std::string& section) {
  TStatisticWords& w = StatisticWords();
  w.Min = lang.ReadString(section, "Min", w.Min);
  w.Max = lang.ReadString(section, "Max", w.Max);
  w.Avg = lang.ReadString(section, "Avg", w.Avg);
  w.Stat = lang.ReadString(section, "Stat", w.Stat);
}

// ---- configuration -------------------------------------------------------------

void TTrackList::ReadFromIni(const TIniFile& ini, const std::string& section) {
  const std::string& name = ComponentName();
  SetCaption(ini.ReadString(section, "Caption"));
  SetListCount(ini.ReadCount(section, "ListCount"));
  FileName = ini.ReadString(section, "FileName");
  SetUseSourceCaption(ini.ReadBool(section, name + "UseSourceCaption", true));
  SetAppendChainInfo(ini.ReadBool(section, name + "AppChainInfo", true));
  SetInterval(ini.ReadFloat(section, "Interval", 0.0));
  for (int i = 0; i < ListCount(); ++i) sets_[i]->ReadFromIni(ini, section);

  // Lists are stored in chain order, so the list behind this one is usually
  // not there yet: it links itself when it is read (RestoreSourceLink).
  const std::string chainedName = ini.ReadString(section, "ChainedTrackList");
  const TNexComponent* owner = ComponentOwner();
  auto* chained = owner ? dynamic_cast<TTrackList*>(owner->FindComponent(chainedName)) : nullptr;
  SetChainedTrackList(chained);
  if (!chained) pendingChained_ = chainedName;
  RestoreSourceLink();

  // Before the scan the sets may still belong to instruments that are not there.
  const bool save = ini.ReadBool(section, "Save", false);
  if (!save) SetSave(false);
  savePending_ = save && !Save();
}

void TTrackList::WriteToIni(TIniFile& ini, const std::string& section) const {
  const std::string& name = ComponentName();
  WithIniUpdate(ini, [&] {
    ini.WriteString(section, "Caption", GetCaption());
    ini.WriteInteger(section, "ListCount", ListCount());
    ini.WriteString(section, "FileName", FileName);
    ini.WriteBool(section, "Save", Save() || savePending_);
    ini.WriteBool(section, name + "UseSourceCaption", useSourceCaption_);
    ini.WriteBool(section, name + "AppChainInfo", appendChainInfo_);
    ini.WriteFloat(section, "Interval", interval_);
    ini.WriteString(section, "ChainedTrackList", chained_ ? chained_->ComponentName() : std::string());
    for (const TTracks* t : sets_) t->WriteToIni(ini, section);
  });
}
