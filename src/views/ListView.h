#pragma once
// The record list: a line-logging grid bound to a track list, one column per
// chosen track, a line per sample (or per interval). New data is queued in
// the notification and drained later on the user-interface thread, so the
// recording path stays short.

#include <array>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "views/ListStringGrid.h"

class TDrainScheduler;
class TNexComponent;
class TTrackList;
class TViewHost;

class TNexListView : public TListStringGrid {
public:
  // host: alarm colours and track lists by name (may be null).
  TNexListView(TDrainScheduler& drain, const TTextMetrics* metrics, TViewHost* host,
               const TFontRecord& font = {});
  ~TNexListView() override;

  // Also sizes the masks; new positions show set index = their column number.
  void SetColCount(int n) override;
  int DataColCount() const { return ColCount() - FixedCols(); }

  bool AlarmEnabled = true;
  double UpdateInterval() const { return FInterval; }
  // Days; a changed value makes the next line due now.
  void SetUpdateInterval(double days);

  TTrackList* TrackList() const { return FList; }
  void SetTrackList(TTrackList* list);
  const std::vector<int>& IndexMask() const { return FIndexMask; }
  const std::vector<int>& EntryMask() const { return FEntryMask; }
  void SetIndexMask(const std::vector<int>& mask);
  void SetEntryMask(const std::vector<int>& mask);
  // Set captions, track names and units into the header rows.
  void RebuildHeader();

  // The five alarm colours (no-alarm slot: DefaultCellColor).
  const std::array<TColor, 5>& AlarmColors() const { return FColors; }
  void LoadAlarmColors();

  // Samples waiting for the drain.
  int QueueSize() const { return static_cast<int>(FQueue.size()); }
  // Writes the queued samples into the grid (the scheduler's call).
  void DrainQueue();

  // "Save" is written but not read back: the window decides whether a
  // recording resumes.
  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;
  void LoadLanguage(const TIniFile* lng, const std::string& section) override;
  void SaveLanguage(TIniFile* lng, const std::string& section) const override;

protected:
  void FileCreating(double now) override;

private:
  void Subscribe();
  void Unsubscribe();
  void ScaleChanged(int set);
  void NewData(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);
  void AlarmLimitsChanged(TNexComponent* sender, int listIndex, int tag);
  void CaptionChanged(TNexComponent* sender, int listIndex, int tag);
  void ScaleStrChanged(TNexComponent* sender, int listIndex, int tag);

  TDrainScheduler& FDrain;
  TViewHost* FHost;
  TTrackList* FList = nullptr;
  std::vector<int> FIndexMask;
  std::vector<int> FEntryMask;
  std::array<TColor, 5> FColors{};
  double FInterval = 0;
  double FNextDue = 0;
  bool FLineOpen = true;
  std::deque<std::pair<int, int>> FQueue;
};

// The grid's view of °C↔°F: a number of the old unit in the new one, 1
// decimal below 1000, none from there on; false for a text that is no number.
bool ConvertTemperatureText(const std::string& text, bool toFahrenheit, std::string& out);
