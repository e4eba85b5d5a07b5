#pragma once
// The rules of the graph view's setup dialog and of opening a graph for a
// track list, without widgets.

#include <string>
#include <vector>

#include "views/controls/Colors.h"
#include "views/controls/FontRecord.h"
#include "views/controls/ScaleText.h"

class TGraphPlot;
class TTrackList;

constexpr int MaxGraphPensOpened = 11;
// Rows the dialog's pen grid holds.
constexpr int MaxGraphSetupRows = 30;

// One row of the pen grid.
struct TPenRow {
  int ListIdx = 0;
  int TrackIdx = 0;
  int Width = 2;
  TColor Color = 0;
  std::string Legend;
  bool operator==(const TPenRow&) const = default;
};

// Set caption + " " + track name; empty when the list lacks them.
std::string RowLegend(const TTrackList* list, int set, int track);

// The first (set, track) pair no row uses, track 0 of every set first, then
// track 1 of every set, and so on; false when all are used.
bool NextFreePen(const TTrackList& list, const std::vector<TPenRow>& rows, int& set, int& track);
// The row the track count adds at index rows.size().
TPenRow NewPenRow(const TTrackList* list, const std::vector<TPenRow>& rows);

// The rows taken from a plain list into a statistics list (track i becomes
// 3i, its average) or back (i div 3, duplicates removed); the count is then
// limited to twice the number of sets.
void ConvertRowsForList(std::vector<TPenRow>& rows, bool fromStatistics, bool toStatistics, int setCount);
// The largest track count the dialog offers for the list (at least 1).
int MaxRowCount(const TTrackList* list);

// A graph opened for a list: its pens, whether the legend becomes small
// (size 8, no shadow), the Y range (when the tracks give one) and unit.
struct TGraphOpening {
  std::vector<TPenRow> Pens;
  bool SmallLegend = false;
  bool HaveYRange = false;
  double YMin = 0.0, YMax = 0.0;
  std::string Unit;
};
TGraphOpening GraphOpeningFor(const TTrackList* list);
// Applies an opening to a graph: pens, legend, Y range and unit, X range
// from..to; the list is bound last.
void OpenGraphFor(TGraphPlot& plot, TTrackList* list, double from, double to);

// What the setup dialog edits: copies of the graph's settings.
struct TGraphSetup {
  TGraphText Title;
  TFontRecord LegendFont, XNameFont, XScaleFont, YNameFont, YScaleFont;
  std::string XName, YName;
  double YMin = 0.0, YMax = 100.0;
  std::string XRange;  // hh:mm:ss
  TColor ColPlotArea = clWhite, ColPlotFrame = clNavy, ColGrid = clGray, ColSubGrid = clSilver;
  bool Grid = true, SubGrid = true, SliderVisible = true, LegendVisible = true, LegendShadow = true;
  bool UseTrackCaption = true, UseTrackName = true;
  TTrackList* List = nullptr;
  std::vector<TPenRow> Rows;
};
TGraphSetup ReadGraphSetup(const TGraphPlot& plot);
// The Apply sequence: unbinds, assigns everything, recreates the pens and
// binds the chosen list again. A new X range starts at the first entry of
// set 0 of the list (now when it has none).
void ApplyGraphSetup(TGraphPlot& plot, const TGraphSetup& setup, double now);

// Whether a typed legend equals a name-derived text of some row.
bool LegendIsDerived(const TTrackList* list, const std::vector<TPenRow>& rows, const std::string& text);
