#pragma once
// The rules of the record list's setup dialog and of a new record list.

#include <string>
#include <vector>

#include "recording/FormatProfile.h"

class TNexListView;
class TTrackList;
class TVindrelSources;

// The dialog's file: a name without "." gets ".txt"; a bare name lies in folder.
std::string SetupFileName(const std::string& folder, const std::string& name);
// The same file for two windows: names compared without regard to case,
// bare names taken in folder.
bool SameRecordFile(const std::string& a, const std::string& b, const std::string& folder);
// The time stamps' format: with the date (short date and a blank) or without,
// milliseconds behind the seconds when lines come faster than every 0.99 s.
std::string TimeStampFormat(bool withDate, double intervalDays, const TFormatProfile& fp = TFormatProfile::Current());
// Columns chosen on a plain list and shown on its statistics list (three
// tracks per value) or back; repeated pairs are dropped.
void MapSelection(std::vector<int>& sets, std::vector<int>& tracks, bool toStatistics);
// The dialog's device selection: a row per set of the list, a column per
// dynamic group of its bus master (three on a statistics list), each track's
// box in the column of its value's group as the bus list shows it. Tracks
// of a set without an instrument stand by their index; a track whose value
// has no group (or whose column its set already uses) goes behind the groups.
struct TDeviceMatrix {
  bool OnBusMaster = false;  // else "ComSocket lost!" for a chosen list
  bool Statistics = false;
  std::vector<std::string> Groups;      // the bus master's group captions
  std::vector<std::vector<int>> Column;  // [set][track]: the box's column
};
TDeviceMatrix DeviceMatrix(const TTrackList& list, TVindrelSources* sources);

// The main window's "Record List": on the list's one set a column per track,
// on several sets one per set; a line a second; the k-th window's file is
// "TextExport" + (k − 1 when k > 1) + ".TXT".
void SetupNewRecordList(TNexListView& view, TTrackList* list, int windowNumber);
