#pragma once
// Track sets: the recording of one data source.
//
// A TTracks holds a fixed number of tracks (one per dynamic value of its
// source) and a bounded, time-ordered series of entries (a time stamp and one
// float per track). Per track it keeps name, unit (scale string), display
// range, formatter and four alarm limits with the resulting alarm status. It
// tells its subscribers of new data and of every change, and it can feed a
// chained set that records average, maximum and minimum per interval.
//
// Everything here runs on the user-interface thread and nothing locks.
// Date-times are doubles: days since 1899-12-30 00:00, local time.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "recording/NexComponent.h"
#include "recording/TrackEntryStore.h"
#include "recording/TrackNotify.h"
#include "recording/ValueToStr.h"

class TTracks;
class TTrackList;
class TIniFile;

class ETrackError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum TAlarmStatus : uint8_t {
  asAlarmLow = 0,
  asWarningLow = 1,
  asNoAlarm = 2,
  asWarningHigh = 3,
  asAlarmHigh = 4,
};
// The built-in display words ("Alarm Low" ... "Alarm High"); the language
// file may replace them.
const char* AlarmStatusText(TAlarmStatus status);

// Alarm low, warning low, warning high, alarm high.
using TTrackAlarms = std::array<float, 4>;
constexpr TTrackAlarms DefaultTrackAlarms = {20.0f, 30.0f, 70.0f, 80.0f};

// The four limits as configuration files hold them: each fixed with 1
// decimal (5 significant digits), separated by single blanks.
std::string TrackAlarmsToText(const TTrackAlarms& limits);
// False, and limits untouched, when the text does not hold four numbers.
bool TextToTrackAlarms(std::string_view text, TTrackAlarms& limits);

// The status of value v for the limits, coming from status `previous`.
TAlarmStatus NextAlarmStatus(float v, const TTrackAlarms& limits, TAlarmStatus previous);

// 'C' or 'F' for the scale strings of the two temperature scales (the degree
// sign as UTF-8 or as the byte 0xB0), else 0.
char TemperatureScale(std::string_view scale);
// v taken into the other temperature scale.
double ConvertedTemperature(double v, bool toFahrenheit);

constexpr int DefaultMaxEntryCount = 50000;
constexpr int MaxEntryCountLimit = 134217727;
constexpr float DefaultDynRangeMax = 2147483648.0f;
constexpr float DefaultDynRangeMin = -2147483648.0f;
// Stored for a track whose source value did not arrive (shown as "EEEE").
constexpr float TrackMissingValue = -999.9f;

// The words of statistics names and captions, process-wide; the language
// file replaces them (TTrackList::LoadStatisticWords).
struct TStatisticWords {
  std::string Min = "Min";
  std::string Max = "Max";
  std::string Avg = "Avg";
  std::string Stat = "Statistics";
};
TStatisticWords& StatisticWords();

// One stored entry, as seen from outside.
struct TTrackEntry {
  double Time = 0.0;
  std::span<const float> Values;  // TrackCount values, track 0 first
};

using TTracksEvent = std::function<void(TTracks& sender)>;
using TOnAlarmStatusChanged = std::function<void(TTracks& sender, int trackIndex, TAlarmStatus status)>;

// The statistics accumulator of a set: average, maximum and minimum of the
// samples of its source per interval. It is used when its set is the chained
// target of another set.
class TAvgMaxMin {
public:
  explicit TAvgMaxMin(TTracks* owner);

  // Input samples of n values; triple: the inputs are (avg, max, min)
  // groups themselves. Sizes the owner to the number of outputs (its entries
  // are discarded).
  void Configure(int inputCount, bool tripleInput);
  void Reset();
  // Accumulates one sample; emits (average, maximum, minimum) per group when
  // the sample reaches the next interval end.
  void Add(std::span<const float> values, double time);
  void SetInterval(double interval);
  // Also sets the start of the statistics fed by the owner, down the chain.
  void SetStartTime(double time);

  TTracks* Owner() const { return owner_; }
  double StartTime() const { return startTime_; }
  double Interval() const { return interval_; }
  double NextTime() const { return nextTime_; }
  int InputCount() const { return inputCount_; }
  int OutputCount() const { return outputCount_; }
  int GroupCount() const { return groupCount_; }
  bool TripleInput() const { return tripleInput_; }
  bool Configured() const { return configured_; }
  int SampleCount() const { return sampleCount_; }
  // Running (sum, maximum, minimum) per group.
  std::span<const double> Accumulator() const { return acc_; }

  // Receives each emitted sample; by default the owner's AddEntry.
  std::function<void(std::span<const float> values, double time)> OnEmit;

private:
  TTracks* owner_;
  double startTime_ = 0.0;
  double interval_ = 0.0;
  double nextTime_ = 0.0;
  bool started_ = false;  // by SetStartTime, or by the first sample
  int inputCount_ = 0;
  int outputCount_ = 0;
  int groupCount_ = 0;
  bool tripleInput_ = false;
  bool configured_ = false;
  int sampleCount_ = 0;
  std::vector<double> acc_;  // double: a float sum drifts over long intervals
  std::vector<float> out_;
};

class TTracks : public TNexComponent {
public:
  // An owner that is a TTrackList becomes the set's list (the set is not
  // inserted: the list does that) and lends it its flags and alarm handler.
  explicit TTracks(TNexComponent* owner = nullptr);
  ~TTracks() override;

  // ---- entries
  // Stores a sample: values[k] for track k, or values[IndexMask[k]] with a
  // mask. A value the array does not hold is stored as TrackMissingValue.
  void AddEntry(std::span<const float> values, double time);
  // Discards every entry, preallocated ones too.
  void Clear();
  int EntryCount() const { return std::min(fillCount_, store_.Allocated()); }
  // Entry i, 0 = oldest valid entry; i < EntryCount().
  TTrackEntry Entry(int i) const;
  // Time of entry i, i < EntryCount() (unchecked, for searches and drawing).
  double EntryTime(int i) const { return store_.Time(store_.Position(i)); }
  int FillCount() const { return fillCount_; }
  // Entries that exist, valid or preallocated.
  int AllocatedCount() const { return store_.Allocated(); }
  // Appends zero-filled entries until `count` exist (at most MaxEntryCount).
  // False when memory ran out; what was allocated stays.
  bool Preallocate(int count);

  int MaxEntryCount() const { return maxEntryCount_; }
  // 1 .. MaxEntryCountLimit, else ETrackError. Discards all entries when n is
  // below the number of allocated entries.
  void SetMaxEntryCount(int n);

  int TrackCount() const { return trackCount_; }
  // Discards the entries; new tracks get the defaults, every track is named
  // "Track" + index; an index mask of another length is dropped.
  void SetTrackCount(int n);
  int EntrySize() const { return 8 + ValueSize(); }
  int ValueSize() const { return 4 * trackCount_; }

  const std::vector<int>& IndexMask() const { return indexMask_; }
  // Track k records source value mask[k]; TrackCount becomes the mask's length.
  void SetIndexMask(std::vector<int> mask);

  // ---- tracks (an index outside 0 .. TrackCount-1: getters return empty
  // values, setters do nothing). Setters pass the change on to the chained set.
  // With the statistic word of a statistics set.
  std::string TrackName(int i) const;
  std::string RawTrackName(int i) const;
  void SetTrackName(int i, const std::string& name);
  TTrackAlarms TrackAlarms(int i) const;
  // Issues tnAlarmLimits when a limit changed.
  void SetTrackAlarms(int i, const TTrackAlarms& limits);
  TAlarmStatus AlarmStatus(int i) const;
  std::string ScaleStr(int i) const;
  // Only tracks 0..255. A change between "°C" and "°F" converts the recorded
  // values and the limits of the track (instrument error codes stay).
  void SetScaleStr(int i, const std::string& scale);
  float DynRangeMax(int i) const;
  float DynRangeMin(int i) const;
  void SetDynRangeMax(int i, float v);
  void SetDynRangeMin(int i, float v);
  TValueToStrFunc ValueToStr(int i) const;
  void SetValueToStr(int i, TValueToStrFunc f);
  float Tolerance(int i) const;
  void SetTolerance(int i, float v);

  // ---- caption and flags
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool UseSourceCaption = true;
  bool AppendChainInfo = true;
  bool AlarmCheck = false;
  float DefaultTolerance = 1.0f;

  // ---- sources and chains
  TNexComponent* DataSource() const { return dataSource_; }
  // A set as source links through its SetChainedTracks.
  void SetDataSource(TNexComponent* source);
  // The source set of a statistics set, else nullptr.
  TTracks* SourceTracks() const { return sourceTracks_; }
  bool IsStatistics() const { return sourceTracks_ != nullptr; }
  // The first source that is not a set (the instrument), or nullptr.
  TNexComponent* RootSource() const;
  TTracks* ChainedTracks() const { return chained_; }
  // Makes `target` record the statistics of this set. A link that would close
  // a cycle raises ETrackError; the target leaves its former source.
  void SetChainedTracks(TTracks* target);
  int ChainDepth() const { return chainDepth_; }
  TAvgMaxMin& Statistics() { return statistics_; }
  const TAvgMaxMin& Statistics() const { return statistics_; }

  // ---- list
  int ListIndex() const { return listIndex_; }
  TTrackList* TrackList() const { return trackList_; }
  // Leaves the old list (which renumbers) and is appended to the new one.
  void SetTrackList(TTrackList* list);

  // ---- notifications
  // Kinds tnNewData, tnClearTracks, tnDestroyTracks, tnAlarmLimits,
  // tnCaption, tnScaleStr and tnSourceAddr; any other kind is ignored.
  void Subscribe(int kind, int tag, TTrackNotifyEvent handler);
  void Unsubscribe(int kind, TTrackNotifyEvent handler);
  TNotifyList* NotifyList(int kind);
  void NotifyScaleStr();
  void NotifySourceAddr();
  void NotifyAlarmLimits();

  TTracksEvent OnNewData, OnClearTracks, OnDestroy, OnCaptionChanged, OnScaleStrChanged,
      OnSourceAddrChanged;
  TOnAlarmStatusChanged OnAlarmStatusChanged;

  // ---- searches by time; hint is the previous result (-1 when empty)
  // The entry just before t.
  int FindEntryBefore(int& hint, double t) const;
  // The first entry after t, at most the last one.
  int FindEntryAfter(int& hint, double t) const;

  // ---- configuration, keys prefixed with the component name
  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

private:
  friend class TTrackList;
  friend class TAvgMaxMin;

  struct TTrackInfo {
    std::string Name;
    TTrackAlarms Alarms = DefaultTrackAlarms;
    TAlarmStatus Status = asNoAlarm;
    std::string ScaleStr;
    float DynRangeMax = DefaultDynRangeMax;
    float DynRangeMin = DefaultDynRangeMin;
    TValueToStrFunc ValueToStr = ValueToStrOf(ValueToStrDefault);
    float Tolerance = 1.0f;
  };

  bool Valid(int i) const { return i >= 0 && i < trackCount_; }
  // Calls f(chained set, index) for the chained tracks fed by track i.
  template <class F>
  void ForChained(int i, F&& f);
  // Subscribers of the kind, then the published event. False when the set
  // was destroyed meanwhile.
  bool Issue(TNotifyList& list, TNotifyList::TFailure failure, const TTracksEvent& event);
  // False when a status handler destroyed the set or discarded its entries.
  bool UpdateAlarms(int position);
  void ConvertTemperature(int i, bool toFahrenheit);
  void SetChainDepth(int depth);

  TNotifyList newDataList_, clearList_, destroyList_, alarmLimitsList_, captionList_, scaleStrList_,
      sourceAddrList_;
  TTrackEntryStore store_;
  int fillCount_ = 0;
  int maxEntryCount_ = DefaultMaxEntryCount;
  int trackCount_ = 0;
  std::vector<int> indexMask_;
  std::vector<TTrackInfo> tracks_;
  std::string caption_;
  TNexComponent* dataSource_ = nullptr;
  TTracks* sourceTracks_ = nullptr;
  TTracks* chained_ = nullptr;
  int chainDepth_ = 0;
  int listIndex_ = 0;
  TTrackList* trackList_ = nullptr;
  TAvgMaxMin statistics_;
  TDestroyGuard guard_;
};
