#pragma once

#include "app/gui/IniLngDialog.h"
#include "views/GraphSetup.h"
#include "views/SetupDialogState.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TvfGraph;

// "Graph Setup": texts, ranges, colours and switches of a graph, its track
// list and its pens. Works on a copy (TGraphSetup); Apply runs the setup's
// Apply sequence.
class TGraphSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "1037";
  enum TColumn { colNo, colDevice, colLegend, colParameter, colWidth, colColor };

  // owner must be a graph view window (else EViewDialogError).
  explicit TGraphSetupDlg(QWidget* owner);

  TGraphSetup& Setup() { return FSetup; }
  bool ViewChanged() const { return FState.ViewChanged(); }

  QComboBox* SourceList() const { return FList; }
  QSpinBox* TrackCount() const { return FCount; }
  QTableWidget* PenGrid() const { return FGrid; }
  QLineEdit* XRangeEdit() const { return FXRange; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }

  // The track count's rows: new rows get the next free pen.
  void SetRowCount(int n);
  // Another list from the chooser.
  void ChooseList(int index);

private:
  void ShowRows();
  void ShowRow(int r);
  void ShowColor(QPushButton* b, TColor c);
  void ChooseFont(TFontRecord& f);
  void ChooseColor(QPushButton* b, TColor& c);
  void Edited() { FState.Edited(); }
  void Apply();

  TvfGraph* FView;
  TGraphSetup FSetup;
  TSetupDialogState FState;
  std::vector<TTrackList*> FLists;
  QLineEdit* FTitle;
  QLineEdit* FYName;
  QDoubleSpinBox* FYMin;
  QDoubleSpinBox* FYMax;
  QCheckBox* FGridBox;
  QCheckBox* FSubGridBox;
  QLineEdit* FXName;
  QLineEdit* FXRange;
  QCheckBox* FSlider;
  QComboBox* FList;
  QSpinBox* FCount;
  QCheckBox* FLegendVisible;
  QCheckBox* FLegendShadow;
  QCheckBox* FUseCaption;
  QCheckBox* FUseName;
  QTableWidget* FGrid;
  QPushButton* FApply;
  QPushButton* FOk;
  bool FShowing = false;
};
