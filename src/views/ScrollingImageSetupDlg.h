#pragma once

#include <memory>

#include "app/gui/IniLngDialog.h"
#include "views/ScrollingImageSetup.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TvfScrollingImage;

// "Themo Profile Setup": the temperature range and row interval, the
// source list, the columns with their sets and tracks, and the legend.
class TScrollingImageSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "7a2b";

  // owner must be a thermo profile window (else EViewDialogError).
  explicit TScrollingImageSetupDlg(QWidget* owner);

  TScrollingImageSetup& Setup() { return *FSetup; }
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QDoubleSpinBox* MinEdit() const { return FMin; }
  QDoubleSpinBox* MaxEdit() const { return FMax; }
  QSpinBox* IntervalEdit() const { return FInterval; }
  QComboBox* SourceList() const { return FList; }
  QSpinBox* ColumnCount() const { return FCount; }
  QCheckBox* LegendVisible() const { return FLegend; }
  QTableWidget* Columns() const { return FTable; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* HelpButton() const { return FHelp; }

protected:
  // The grid's header cells from keys "NumberShort", "DeviceSelection" and
  // "Parameter" of the dialog's section.
  void LanguageApplied() override;

private:
  void Show();
  void ShowRows();
  bool Apply();

  TvfScrollingImage* FView;
  std::unique_ptr<TScrollingImageSetup> FSetup;
  bool FShowing = false;
  QDoubleSpinBox* FMin;
  QDoubleSpinBox* FMax;
  QSpinBox* FInterval;
  QComboBox* FList;
  QSpinBox* FCount;
  QCheckBox* FLegend;
  QTableWidget* FTable;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FApply;
  QPushButton* FHelp;
};
