#pragma once
// What a new configuration starts with: the places of the default views,
// the default alarm limits, and the limits a find scan gives the tracks of
// the instruments it found.

#include <optional>
#include <string>

#include "recording/NexTracks.h"

class TTrackList;

struct TViewPlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TViewPlace&) const = default;
};

// The room of the main window's document area.
struct TViewRoom {
  int ClientWidth = 0, ClientHeight = 0;
  int StatusBarHeight = 0;
  int BevelWidth = 0;
  int ToolBarAreaHeight = 0;
};

// One device: digital view and record list side by side over the graph.
// Several: bar graph left, digital view over the bus list in the middle,
// record list right, all over the graph.
struct TDefaultViewLayout {
  TViewPlace Digital, RecordList, Graph;
  std::optional<TViewPlace> BarGraph, BusList;
};
TDefaultViewLayout DefaultViewLayout(const TViewRoom& room, int deviceCount);

// Track 1 of a set (the instrument's internal temperature) gets other
// limits than the others; a short date with "/" stands for the Fahrenheit
// world.
TTrackAlarms DefaultAlarmLimits(int track, bool fahrenheitWorld);
// True when today's date in the short date format holds a "/".
bool ShortDateHasSlash();
// Every track of every set of the list.
void SetDefaultAlarmLimits(TTrackList& list, bool fahrenheitWorld);

// Limits of a value with display range rangeMin .. rangeMax: group 300 and
// above (values that are no temperatures) just outside the range, others
// 5 and 10 inside it; rounded to integers, halves to even.
TTrackAlarms FoundDeviceLimits(float rangeMin, float rangeMax, int group);
// Every set of the list whose source is a device: track j from value j.
void SetFoundDeviceLimits(TTrackList& list);

// The short date format with day, month and year in two digits each
// ("d.m.yyyy" -> "dd.mm.yy").
std::string NormalizeShortDateFormat(std::string format);
