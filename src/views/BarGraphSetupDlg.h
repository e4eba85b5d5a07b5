#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "app/gui/IniLngDialog.h"
#include "views/BarGraphSetup.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TvfBarGraph;

// "Bar Graph Setup": title, axis and alarm switches, and the bars with their
// sets, legends, tracks, alarm switches and colours.
class TBarGraphSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  // owner must be a bar graph window (else EViewDialogError).
  explicit TBarGraphSetupDlg(QWidget* owner);

  TBarGraphSetup& Setup() { return *FSetup; }
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QLineEdit* TitleEdit() const { return FTitle; }
  QLineEdit* AxisNameEdit() const { return FAxisName; }
  QDoubleSpinBox* AxisMin() const { return FAxisMin; }
  QDoubleSpinBox* AxisMax() const { return FAxisMax; }
  QComboBox* SourceList() const { return FList; }
  QSpinBox* BarCount() const { return FBarCount; }
  QSpinBox* Space() const { return FSpace; }
  QTableWidget* Bars() const { return FTable; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }

private:
  void Show();
  void ShowRows();
  bool Apply();
  QCheckBox* Switch(const char* name, const char* text, bool TBarGraphSetup::TSettings::*field);
  QPushButton* FontButton(const char* name, TFontRecord TBarGraphSetup::TSettings::*field);

  TvfBarGraph* FView;
  std::unique_ptr<TBarGraphSetup> FSetup;
  bool FShowing = false;
  QLineEdit* FTitle;
  QPushButton* FBackground;
  QLineEdit* FAxisName;
  QDoubleSpinBox* FAxisMin;
  QDoubleSpinBox* FAxisMax;
  QSpinBox* FLineWidth;
  QComboBox* FList;
  QSpinBox* FBarCount;
  QSpinBox* FSpace;
  QTableWidget* FTable;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FApply;
  std::vector<std::pair<QCheckBox*, bool TBarGraphSetup::TSettings::*>> FSwitches;
};
