#pragma once

#include <string>
#include <vector>

#include "views/CustomBarGraph.h"
#include "views/SetupDialogState.h"

class TTrackList;

// The working copies and rules of the bar graph's setup dialog; the dialog
// widget shows them and passes the operator's edits in.
class TBarGraphSetup {
public:
  struct TRow {
    int Set = 0;
    std::string Legend;
    int Entry = 0;
    bool Alarm = true;
    TColor Color = clGray;
    bool operator==(const TRow&) const = default;
  };
  struct TSettings {
    std::string Title;
    TFontRecord TitleFont;
    TColor Background = clBtnFace;
    std::string AxisName;
    TFontRecord AxisNameFont, ScaleFont;
    double AxisMin = 0.0, AxisMax = 100.0;
    int AlarmLineWidth = 3;
    bool AlarmFlash = true, AlarmEnabled = true, ShowGrid = true, ShowSubGrid = true;
    TTrackList* List = nullptr;
    int Space = 5;
    bool LegendVisible = true, LegendInBarColor = false;
    TFontRecord LegendFont;
    bool UseTrackCaption = true, UseTrackName = true;
    std::vector<TRow> Rows;  // one per bar
  };
  static constexpr int MaxSpace = 50;
  static constexpr int MaxAlarmLineWidth = 3;

  explicit TBarGraphSetup(std::vector<TTrackList*> lists) : FLists(std::move(lists)) {}

  void Load(const TCustomBarGraph& graph);
  TSettings& Edit() {
    FState.Edited();
    return FSettings;
  }
  const TSettings& Settings() const { return FSettings; }
  TSetupDialogState& State() { return FState; }
  const std::vector<TTrackList*>& Lists() const { return FLists; }
  int ListChoice() const;

  void ChooseList(int i);
  // 1 .. the tracks of the chosen list (at least 1); new rows show the next
  // sets with their first track.
  int MaxBarCount() const;
  void SetBarCount(int n);
  void SetRowSet(int row, int set);
  // The legend a row gets from the name switches (its own text without).
  std::string RowLegend(const TRow& r) const;

  // An empty text when the copies can be applied, else what is wrong.
  std::string Check() const;
  // Writes the copies into the graph when something changed; false (and
  // nothing written) when Check fails.
  bool Apply(TCustomBarGraph& graph);

private:
  TRow NewRow(int index) const;

  std::vector<TTrackList*> FLists;
  TSettings FSettings;
  TSetupDialogState FState;
};
