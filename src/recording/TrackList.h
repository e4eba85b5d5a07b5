#pragma once
// A track list: the track sets of one bus (one per instrument, in the bus
// master's order) or of one statistics level (one per set of the list it is
// chained to).
//
// The list owns the sets it creates, sizes their capacity from the physical
// memory, passes subscriptions on to them, forwards the statistics interval
// and start time, keeps a statistics level's caption in step with its source
// and holds the file recording switch. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recording/NexTracks.h"

class TTrackList;
class TIniFile;

// Continuous recording of a list into a track file, made by the track file
// writer. It runs from its creation to its destruction (which finishes the
// file). Without a factory SetSave(true) records nothing.
class TTrackListRecorder {
public:
  virtual ~TTrackListRecorder() = default;
};
using TTrackListRecorderFactory = std::function<std::unique_ptr<TTrackListRecorder>(TTrackList& list)>;

using TTrackListEvent = std::function<void(TTrackList& sender)>;
using TOnWrLogFile = std::function<void(const std::string& line)>;

class TTrackList : public TNexComponent {
public:
  explicit TTrackList(TNexComponent* owner = nullptr);
  // Ends file recording, issues tnClearTrackList, destroys the sets it owns,
  // issues tnDestroyTrackList and leaves its chain.
  ~TTrackList() override;

  // ---- sets
  int ListCount() const { return static_cast<int>(sets_.size()); }
  // New sets are named and captioned "Tracks" + position from 1; dropped sets'
  // tnDestroyTracks subscribers hear of it from the list (index -1) first.
  // A chained list follows.
  void SetListCount(int n);
  // Set i, or nullptr.
  TTracks* Sets(int i) const { return i >= 0 && i < ListCount() ? sets_[i] : nullptr; }
  // Entry j of set i (empty when there is none).
  TTrackEntry Entry(int i, int j) const;
  // Takes the set out of the list; the sets behind it move up.
  void RemoveTracks(TTracks* set);

  // ---- file recording (the track file writer)
  std::string FileName;
  std::vector<std::string> FileMemo;  // comment lines of track files
  bool Save() const { return trackFile_ != nullptr; }
  // Also drops a pending start.
  void SetSave(bool on);
  // A recording the configuration asks for waits until the list has its
  // sets (after the configuration scan): pending until StartPendingSave.
  bool SavePending() const { return savePending_; }
  void StartPendingSave();
  TTrackListRecorder* TrackFile() const { return trackFile_.get(); }
  static void SetRecorderFactory(TTrackListRecorderFactory factory);
  // Whole-recording file operations, defined with the track file writer
  // (TrackFile.cpp). Both return the track file result code.
  int SaveToFile();
  int LoadFromFile();

  // ---- caption and flags
  const std::string& Caption() const { return caption_; }
  // Runs down the chain to lists that take their source's caption.
  void SetCaption(const std::string& caption);
  // The caption; a statistics list with AppendChainInfo adds
  // " Statistics <depth>".
  std::string GetCaption() const;
  bool UseSourceCaption() const { return useSourceCaption_; }
  void SetUseSourceCaption(bool on);
  bool AppendChainInfo() const { return appendChainInfo_; }
  void SetAppendChainInfo(bool on);

  // ---- sources and chains
  TNexComponent* DataSourceList() const { return dataSourceList_; }
  // A list as source links through its SetChainedTrackList.
  void SetDataSourceList(TNexComponent* source);
  TTrackList* SourceList() const { return sourceList_; }
  bool IsStatistics() const { return sourceList_ != nullptr; }
  // The first source that is not a list (the bus master), or nullptr.
  TNexComponent* RootSourceList() const;
  TTrackList* ChainedTrackList() const { return chained_; }
  // Makes `list` the statistics level of this one, set by set. A link that
  // would close a cycle raises ETrackError; cutting the link (nullptr) also
  // stops this list's sets from feeding the old level.
  void SetChainedTrackList(TTrackList* list);
  int ChainDepth() const { return chainDepth_; }

  // ---- statistics
  double Interval() const { return interval_; }
  void SetInterval(double interval);
  // Start of every statistics interval fed by this list's sets, down the chain.
  void SetStartTime(double time);

  // ---- notifications
  // List kinds (tnClearTrackList, tnDestroyTrackList, tnViewUpdate) go to the
  // list with tag 0; set kinds to every set with the set's index as tag.
  void Subscribe(int kind, TTrackNotifyEvent handler);
  // Set kinds: the handler leaves every set, then set indexes[j] gets it with
  // tag j (invalid indexes are skipped). List kinds as above.
  void Subscribe(int kind, std::span<const int> indexes, TTrackNotifyEvent handler);
  void Unsubscribe(int kind, TTrackNotifyEvent handler);
  void Unsubscribe(int kind, std::span<const int> indexes, TTrackNotifyEvent handler);
  TNotifyList* NotifyList(int kind);
  void NotifyAlarmLimits();
  void NotifyViewUpdate();

  TOnAlarmStatusChanged OnAlarmStatusChanged;  // copied into every set created afterwards
  TTrackListEvent OnClearTrackList, OnDestroy, OnViewUpdate;
  TOnWrLogFile OnWrLogFile;

  // ---- searches: hints[i] for set i
  void FindEntriesBefore(std::span<int> hints, double t) const;
  void FindEntriesAfter(std::span<int> hints, double t) const;

  // ---- memory
  // Shares the physical memory among the live lists, sizes every set (at
  // most DefaultMaxEntryCount entries) and preallocates its entries; then the
  // chained list does the same.
  void CheckMemory();
  static int LiveCount();
  // Total physical memory in bytes; replaceable for tests (an empty function
  // restores the system's figure).
  using TPhysicalMemoryQuery = std::function<uint64_t()>;
  static void SetPhysicalMemoryQuery(TPhysicalMemoryQuery query);
  static uint64_t PhysicalMemory();

  // "TrackList: " + text to OnWrLogFile.
  void WriteLog(const std::string& text) const;
  // Keys "Min", "Max", "Avg" and "Stat" of the language file's section.
  static void LoadStatisticWords(const TIniFile& lang, const std::string& section);

  // ---- configuration: the list's section, its sets' keys included
  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

private:
  friend class TTracks;

  bool Issue(TNotifyList& list, const TTrackListEvent& event);
  void SetChainDepth(int depth);
  // Links the list that named this one as its chained list in the
  // configuration but was read before this one existed.
  void RestoreSourceLink();

  std::vector<TTracks*> sets_;
  std::string caption_;
  bool useSourceCaption_ = true;
  bool appendChainInfo_ = true;
  TNexComponent* dataSourceList_ = nullptr;
  TTrackList* sourceList_ = nullptr;
  TTrackList* chained_ = nullptr;
  std::string pendingChained_;  // name of a chained list not found while reading
  int chainDepth_ = 0;
  double interval_ = 0.0;
  std::unique_ptr<TTrackListRecorder> trackFile_;
  bool savePending_ = false;
  TNotifyList clearNotify_, destroyNotify_, viewUpdateNotify_;
  TDestroyGuard guard_;
};

// The list of that component name (case ignored) among lists, or nullptr.
TTrackList* FindTrackList(const std::vector<TTrackList*>& lists, std::string_view name);
