#pragma once

#include <memory>
#include <vector>

#include "app/gui/IniLngDialog.h"
#include "views/NexVindrelView.h"
#include "views/VindrelViewSetup.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TvfVindrelView;

// "Vindrel View Setup": title, source, identity columns and the device and
// parameter selections.
class TVindrelViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  // owner must be a bus list window (else EViewDialogError).
  explicit TVindrelViewSetupDlg(QWidget* owner);
  ~TVindrelViewSetupDlg() override;

  TVindrelViewSetup& Setup() { return *FSetup; }
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QLineEdit* TitleEdit() const { return FTitle; }
  QComboBox* SourceList() const { return FList; }
  QCheckBox* ColumnBox(int box) const { return FColumns[static_cast<size_t>(box)]; }
  QCheckBox* AlarmBox() const { return FAlarm; }
  const std::vector<QCheckBox*>& DeviceBoxes() const { return FDevices; }
  const std::vector<QCheckBox*>& ParameterBoxes() const { return FParameters; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }

private:
  void Show();
  void ShowSelections();
  void Apply();

  TvfVindrelView* FView;
  TDeviceVindrelSources FSources;
  std::unique_ptr<TVindrelViewSetup> FSetup;
  QLineEdit* FTitle;
  QComboBox* FList;
  std::vector<QCheckBox*> FColumns;
  QCheckBox* FAlarm;
  QGridLayout* FDeviceGrid;
  QVBoxLayout* FParameterBox;
  std::vector<QCheckBox*> FDevices, FParameters;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FApply;
};
