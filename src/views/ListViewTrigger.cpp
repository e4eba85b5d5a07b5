#include "views/ListViewTrigger.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/ListView.h"

using TEv = TTrackNotifyEvent;

void MapTriggerTracks(TTriggerEvents& events, bool toStatistics) {
  for (TTriggerEvent& e : events)
    if (e.DevIdx >= 0)
      e.ParmIdx = toStatistics ? e.ParmIdx * 3 : e.ParmIdx / 3;
}

TListViewTrigger::TListViewTrigger(TNexListView& list, TIntervalTimer& recording, TIntervalTimer& cycle,
                                   TIntervalTimer& length)
    : FList(list), FRecording(recording), FCycle(cycle), FLength(length) {
  FRecording.SetInterval(1000);
  FList.KeptLineLimit = MaxTriggerLines;
  FList.OnNewLine = [this] { LineDone(); };
}

TListViewTrigger::~TListViewTrigger() {
  UnsubscribeTriggers();
  FList.OnNewLine = nullptr;
}

void TListViewTrigger::Changed() {
  if (OnStateChanged)
    OnStateChanged();
}

// ------------------------------------------------------------------ tables

void TListViewTrigger::LoadTables() {
  FCycleDefined = FLengthDefined = false;
  FOnLines = FOffLines = 0;
  auto load = [](const TTriggerEvents& events, TIntervalTimer& timer, bool& defined, int& lines) {
    bool timerSeen = false, countSeen = false;
    for (const TTriggerEvent& e : events) {
      if (e.DevIdx == TTriggerEvent::Timer && !timerSeen) {
        timerSeen = true;
        // A timer that rounds to 0 ms would fire without end: no timer.
        const long ms = std::lround(e.Value * 1000.0);
        if (ms > 0) {
          timer.SetInterval(static_cast<int>(std::min(ms, 2147483647L)));
          defined = true;
        }
      } else if (e.DevIdx == TTriggerEvent::LineCount && !countSeen) {
        countSeen = true;
        lines = static_cast<int>(std::lround(std::max(e.Value, 0.0)));
      }
    }
  };
  load(TrgOn, FCycle, FCycleDefined, FOnLines);
  load(TrgOff, FLength, FLengthDefined, FOffLines);
}

void TListViewTrigger::StopTriggerTimers() {
  FCycle.Stop();
  FLength.Stop();
  FCycleTag = FLengthTag = false;
}

void TListViewTrigger::StartCycleTimer() {
  FCycleTag = FEnable && FArmed && FCycleDefined;
  if (FCycleTag)
    FCycle.Start();
  else
    FCycle.Stop();
}

void TListViewTrigger::SubscribeTriggers() {
  FTriggerList = FList.TrackList();
  if (!FTriggerList)
    return;
  FTriggerList->Subscribe(tnDestroyTrackList, TEv::Of<&TListViewTrigger::ListDestroyed>(this));
  FWatched.clear();
  auto watch = [this](int s) {
    if (std::find(FWatched.begin(), FWatched.end(), s) == FWatched.end())
      FWatched.push_back(s);
  };
  bool tableWithoutSet = false;
  for (const TTriggerEvents* table : {&TrgOn, &TrgOff}) {
    bool hasSet = false;
    for (const TTriggerEvent& e : *table)
      if (e.DevIdx >= 0) {
        watch(e.DevIdx);
        hasSet = true;
      }
    tableWithoutSet = tableWithoutSet || !hasSet;
  }
  // Timers and line counts alone are looked at with every sample of the list.
  if (tableWithoutSet)
    for (int s : FList.IndexMask())
      watch(s);
  FTriggerList->Subscribe(tnNewData, FWatched, TEv::Of<&TListViewTrigger::TriggerData>(this));
}

void TListViewTrigger::UnsubscribeTriggers() {
  if (!FTriggerList)
    return;
  FTriggerList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TListViewTrigger::ListDestroyed>(this));
  FTriggerList->Unsubscribe(tnNewData, FWatched, TEv::Of<&TListViewTrigger::TriggerData>(this));
  FTriggerList = nullptr;
  FWatched.clear();
}

void TListViewTrigger::ListDestroyed(TNexComponent*, int, int) {
  FTriggerList = nullptr;
  FWatched.clear();
  SetTriggerEnable(false);
}

// ------------------------------------------------------------------ states

void TListViewTrigger::SetTriggerEnable(bool b) {
  if (b == FEnable)
    return;
  FEnable = b;
  FTriggered = false;
  FPostCount = 0;
  UnsubscribeTriggers();
  StopTriggerTimers();
  if (b && FList.TrackList()) {
    SubscribeTriggers();
    LoadTables();
    // Changing the setup while armed keeps the cycle going.
    StartCycleTimer();
  }
  Changed();
}

void TListViewTrigger::SetArmed(bool b) {
  if (b == FArmed)
    return;
  FArmed = b;
  FOnLines = FOffLines = 0;
  StopTriggerTimers();
  FCycleDefined = FLengthDefined = false;
  if (!b) {
    FTriggered = false;
    FPostCount = 0;
    SetRecording(false);
  } else {
    FCreated = false;
    LoadTables();
  }
  Changed();
}

void TListViewTrigger::SetTriggered(bool b) {
  if (b == FTriggered)
    return;
  FTriggered = b;
  if (b) {
    FPostCount = 0;  // a trigger during the post lines starts them again later
    if (FLengthDefined) {
      FLength.Stop();
      FLengthTag = false;
      FLength.Start();
    }
    SetRecording(true);
  } else {
    FLength.Stop();
    FPostCount = PostTriggerlines;
    FOffMark = FList.CompletedLines();
    if (FPostCount == 0)
      SetRecording(false);
  }
  Changed();
}

void TListViewTrigger::SetRecording(bool on) {
  if (on) {
    if (!FList.Saving()) {
      // One arming empties the file at most once; later segments append.
      if (FArmed && FCreated)
        FList.ResumeSaving();
      else
        FList.SetSaving(true);
      FCreated = FArmed;
      FList.WriteKeptLines(PreTriggerlines);
    }
    FRecording.Start();
    FList.SetCellFontColor(0, 0, clBlue);
  } else {
    FList.SetSaving(false);
    FList.SetCell(0, 0, std::string());
    FList.SetCellFontColor(0, 0, FList.FontColor);
    if (!FArmed)
      FRecording.Stop();
  }
  Changed();
}

void TListViewTrigger::LineDone() {
  FLineCompleted = true;
  // The first line completed after the trigger-off event is the one before
  // the off sample's line; the post lines count from the off sample's line.
  if (FPostCount > 0 && FList.CompletedLines() - FOffMark > 1 && --FPostCount == 0)
    SetRecording(false);
}

// ------------------------------------------------------------------ evaluation

bool TListViewTrigger::EventHolds(const TTriggerEvent& e) const {
  const TTracks* set = FTriggerList ? FTriggerList->Sets(e.DevIdx) : nullptr;
  if (!set || e.ParmIdx < 0 || e.ParmIdx >= set->TrackCount() || set->EntryCount() == 0)
    return false;
  const TTrackEntry entry = set->Entry(set->EntryCount() - 1);
  if (static_cast<size_t>(e.ParmIdx) >= entry.Values.size())
    return false;
  const float v = entry.Values[static_cast<size_t>(e.ParmIdx)];
  if (v == TrackMissingValue)
    return false;
  switch (e.Cond) {
    case TTriggerEvent::Above:
      return v > e.Value;
    case TTriggerEvent::Equal:
      return v == static_cast<float>(e.Value);
    case TTriggerEvent::Below:
      return v < e.Value;
    default:
      return false;
  }
}

bool TListViewTrigger::Evaluate(const TTriggerEvents& events, bool& timerTag, int& lineCounter) {
  bool r = false;
  for (size_t i = 0; i < events.size(); ++i) {
    const TTriggerEvent& e = events[i];
    bool c = false;
    if (e.DevIdx >= 0) {
      c = EventHolds(e);
    } else if (e.DevIdx == TTriggerEvent::Timer) {
      c = timerTag;
    } else if (e.DevIdx == TTriggerEvent::LineCount && FLineCompleted && lineCounter > 0 && --lineCounter == 0) {
      lineCounter = static_cast<int>(std::lround(std::max(e.Value, 0.0)));
      c = true;
    }
    if (i == 0)
      r = c;
    else
      r = events[i - 1].LogOp == TTriggerEvent::Or ? r || c : r && c;
  }
  if (r)
    timerTag = false;
  return r;
}

void TListViewTrigger::TriggerData(TNexComponent*, int, int) {
  if (FEnable && FArmed) {
    if (!FTriggered) {
      if (Evaluate(TrgOn, FCycleTag, FOnLines))
        SetTriggered(true);
    } else if (Evaluate(TrgOff, FLengthTag, FOffLines)) {
      SetTriggered(false);
    }
  }
  FLineCompleted = false;
}

// ------------------------------------------------------------------ the window's controls

void TListViewTrigger::RecordingClick(const std::function<bool(const std::string&)>& askOverwrite) {
  if (!FList.AppendMode && !FList.Saving() && !FArmed) {
    const std::string name = FList.ActualFileName();
    std::error_code ec;
    if (std::filesystem::exists(name, ec) && !askOverwrite(name))
      return;
  }
  if (FEnable) {
    SetArmed(!FArmed);
    if (FArmed) {
      if (FOnLines > 0)
        FOnLines = 1;
      StartCycleTimer();
      FRecording.Start();
    }
  } else {
    SetRecording(!FList.Saving());
  }
  Changed();
}

void TListViewTrigger::Resume() {
  if (FEnable) {
    if (FArmed)
      return;
    SetArmed(true);
    FCreated = true;  // a stored recording is never emptied
    if (FOnLines > 0)
      FOnLines = 1;
    StartCycleTimer();
    FRecording.Start();
  } else if (!FList.Saving()) {
    FList.ResumeSaving();
    FRecording.Start();
    FList.SetCellFontColor(0, 0, clBlue);
  }
  Changed();
}

bool TListViewTrigger::RecordingRuns() const { return FRecording.Active(); }

void TListViewTrigger::RecordingTick() {
  if (!FList.Saving() && !FArmed) {
    FRecording.Stop();
    FList.SetCell(0, 0, std::string());
    return;
  }
  FBlink = !FBlink;
  FList.SetCell(0, 0, FBlink ? (FList.Saving() ? RecordingText : WaitingText) : std::string());
}

void TListViewTrigger::CycleTick() {
  if (!FEnable || !FArmed) {
    FCycle.Stop();
    FCycleTag = false;
    return;
  }
  FCycleTag = true;
  // A running segment keeps its length timer: a cycle shorter than the
  // length must not cut the segment's end away.
  if (!FTriggered) {
    FLength.Stop();
    FLengthTag = false;
  }
}

void TListViewTrigger::LengthTick() {
  FCycleTag = false;
  FLengthTag = true;
  FLength.Stop();
}

// ------------------------------------------------------------------ configuration

namespace {

TTriggerEvents ReadEvents(const TIniFile& ini, const std::string& section, const std::string& p) {
  TTriggerEvents events;
  for (int n = 0; ini.ValueExists(section, p + "DevIdx" + std::to_string(n)); ++n) {
    const std::string i = std::to_string(n);
    TTriggerEvent e;
    e.DevIdx = ini.ReadInteger(section, p + "DevIdx" + i, TTriggerEvent::EmptyRow);
    e.ParmIdx = ini.ReadInteger(section, p + "ParmIdx" + i, 0);
    e.Cond = static_cast<std::uint8_t>(std::clamp(ini.ReadInteger(section, p + "Cond" + i, 0), 0, 2));
    e.Value = ini.ReadFloat(section, p + "Value" + i, 0.0);
    e.LogOp = static_cast<std::uint8_t>(std::clamp(ini.ReadInteger(section, p + "LogOp" + i, 0), 0, 1));
    if (e.DevIdx >= TTriggerEvent::LineCount)
      events.push_back(e);
  }
  return events;
}

void WriteEvents(TIniFile& ini, const std::string& section, const std::string& p, const TTriggerEvents& events) {
  for (size_t n = 0; n < events.size(); ++n) {
    const std::string i = std::to_string(n);
    const TTriggerEvent& e = events[n];
    ini.WriteInteger(section, p + "DevIdx" + i, e.DevIdx);
    ini.WriteInteger(section, p + "ParmIdx" + i, e.ParmIdx);
    ini.WriteInteger(section, p + "Cond" + i, e.Cond);
    ini.WriteFloat(section, p + "Value" + i, e.Value);
    ini.WriteInteger(section, p + "LogOp" + i, e.LogOp);
  }
}

}  // namespace

void TListViewTrigger::ReadFromIni(const TIniFile& ini, const std::string& section) {
  PreTriggerlines = std::clamp(ini.ReadInteger(section, "PreTriggerlines", PreTriggerlines), 0, MaxTriggerLines);
  PostTriggerlines = std::clamp(ini.ReadInteger(section, "PostTriggerlines", PostTriggerlines), 0, MaxTriggerLines);
  TrgOn = ReadEvents(ini, section, "TrgOn");
  TrgOff = ReadEvents(ini, section, "TrgOff");
  SetTriggerEnable(ini.ReadBool(section, "TriggerEnable", false));
  if (ini.ReadBool(section, "AutoSave", false))
    Resume();
}

void TListViewTrigger::WriteToIni(TIniFile& ini, const std::string& section) const {
  ini.WriteBool(section, "TriggerEnable", FEnable);
  ini.WriteInteger(section, "PreTriggerlines", PreTriggerlines);
  ini.WriteInteger(section, "PostTriggerlines", PostTriggerlines);
  ini.WriteBool(section, "AutoSave", FList.Saving() || FArmed);
  WriteEvents(ini, section, "TrgOn", TrgOn);
  WriteEvents(ini, section, "TrgOff", TrgOff);
}

std::string TriggerValueText(const TTriggerEvent& e) {
  if (e.DevIdx == TTriggerEvent::LineCount)
    return FormatFixed(e.Value, 0, 15);
  if (e.DevIdx == TTriggerEvent::Timer)
    return FormatFixed(e.Value, 3, 15);
  return FormatFixed(e.Value, std::fabs(e.Value) < 1000.0 ? 1 : 0, 15);
}

bool KindAllowed(const TTriggerEvents& rows, size_t row, std::int32_t devIdx) {
  if (devIdx != TTriggerEvent::Timer && devIdx != TTriggerEvent::LineCount)
    return true;
  for (size_t i = 0; i < rows.size(); ++i)
    if (i != row && rows[i].DevIdx == devIdx)
      return false;
  return true;
}
