#pragma once
// The record list window's recording logic: start and stop of saving, the
// blinking status, and triggered recording between a trigger-on and a
// trigger-off event with lines before and after. Timers and the clock are
// given, so that tests drive them by hand.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TIniFile;
class TNexComponent;
class TNexListView;
class TTrackList;

// One event of a trigger table.
struct TTriggerEvent {
  enum : std::int32_t { Timer = -1, LineCount = -2, EmptyRow = -3 };
  enum : std::uint8_t { Above = 0, Equal = 1, Below = 2 };
  enum : std::uint8_t { And = 0, Or = 1 };
  std::int32_t DevIdx = EmptyRow;  // >= 0: the watched set
  std::int32_t ParmIdx = 0;        // track of the set
  std::uint8_t Cond = Above;
  double Value = 0;  // threshold; seconds for a timer; lines for a line count
  std::uint8_t LogOp = And;  // joins this event's result with the next one's
  bool operator==(const TTriggerEvent&) const = default;
};
using TTriggerEvents = std::vector<TTriggerEvent>;

// A repeating timer on the user-interface thread.
class TIntervalTimer {
public:
  virtual ~TIntervalTimer() = default;
  virtual void SetInterval(int ms) = 0;
  virtual int Interval() const = 0;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

// Pre-trigger lines the window keeps (the dialog's upper bound).
constexpr int MaxTriggerLines = 1000;

// Event indexes of a statistics list are three per value: track q of a plain
// list is 3q there; the way back divides.
void MapTriggerTracks(TTriggerEvents& events, bool toStatistics);

class TListViewTrigger {
public:
  // recording blinks the status (1 s), cycle and length are the tables'
  // timer events.
  TListViewTrigger(TNexListView& list, TIntervalTimer& recording, TIntervalTimer& cycle, TIntervalTimer& length);
  ~TListViewTrigger();
  TListViewTrigger(const TListViewTrigger&) = delete;
  TListViewTrigger& operator=(const TListViewTrigger&) = delete;

  TTriggerEvents TrgOn, TrgOff;
  int PreTriggerlines = 0;
  int PostTriggerlines = 0;

  bool TriggerEnable() const { return FEnable; }
  bool Armed() const { return FArmed; }
  bool Triggered() const { return FTriggered; }
  int PostCount() const { return FPostCount; }
  int OnLineCount() const { return FOnLines; }
  int OffLineCount() const { return FOffLines; }
  bool CycleTimerDefined() const { return FCycleDefined; }
  bool LengthTimerDefined() const { return FLengthDefined; }

  void SetTriggerEnable(bool b);
  void SetArmed(bool b);
  void SetTriggered(bool b);
  // The window's start and stop of saving; a start writes the pre-trigger
  // lines first.
  void SetRecording(bool on);
  // One table; lineCounter is that table's own counter.
  bool Evaluate(const TTriggerEvents& events, bool& timerTag, int& lineCounter);

  // "Start Recording"/"Stop Recording". askOverwrite(actual file name) is
  // asked before an existing file would be emptied; false from it changes
  // nothing. Errors of the file raise EListGridError.
  void RecordingClick(const std::function<bool(const std::string&)>& askOverwrite);
  bool RecordingRuns() const;
  // Timer ticks.
  void RecordingTick();
  void CycleTick();
  void LengthTick();
  // Cell (0, 0): "" or Recording/Waiting, blinking.
  std::string RecordingText = "Recording";
  std::string WaitingText = "Waiting";

  // A configuration's "AutoSave": arms in trigger mode, else resumes saving
  // into the stored file (appending, never emptying it).
  void Resume();

  // "PreTriggerlines", "PostTriggerlines", the events, "TriggerEnable" and
  // "AutoSave" (which resumes).
  void ReadFromIni(const TIniFile& ini, const std::string& section);
  // "TriggerEnable", "PreTriggerlines", "PostTriggerlines", "AutoSave"
  // (saving or armed), the events.
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  // After every change of state the buttons and status follow.
  std::function<void()> OnStateChanged;

private:
  void LoadTables();
  void StopTriggerTimers();
  void SubscribeTriggers();
  void UnsubscribeTriggers();
  void TriggerData(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);
  void LineDone();
  void StartCycleTimer();
  void Changed();
  bool EventHolds(const TTriggerEvent& e) const;

  TNexListView& FList;
  TIntervalTimer& FRecording;
  TIntervalTimer& FCycle;
  TIntervalTimer& FLength;
  TTrackList* FTriggerList = nullptr;
  std::vector<int> FWatched;

  bool FEnable = false;
  bool FArmed = false;
  bool FTriggered = false;
  int FPostCount = 0;
  std::int64_t FOffMark = 0;  // completed lines at the trigger-off event
  int FOnLines = 0;
  int FOffLines = 0;
  bool FCycleDefined = false;
  bool FLengthDefined = false;
  bool FCycleTag = false;
  bool FLengthTag = false;
  bool FLineCompleted = false;
  bool FCreated = false;  // this arming already began a file
  bool FBlink = false;
};

// The trigger dialog's rules: a value as its cell shows it (line counts
// without decimals, timers with 3, thresholds with 1 below 1000, else none),
// and whether a row may take an event kind (one timer and one line count per
// table).
std::string TriggerValueText(const TTriggerEvent& e);
bool KindAllowed(const TTriggerEvents& rows, size_t row, std::int32_t devIdx);
