#pragma once

#include <memory>

#include "app/gui/IniLngDialog.h"
#include "views/SetValueViewSetup.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TFEdit;
class TvfSetValueView;

// "Setup Set Value View": data source, delta and set value, colours, lines
// and the caption panel's alarm colouring.
class TSetValueViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "5dtf";

  // owner must be a set-value view window (else EViewDialogError).
  explicit TSetValueViewSetupDlg(QWidget* owner);

  TSetValueViewSetup& Setup() { return *FSetup; }
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QComboBox* SourceList() const { return FList; }
  QComboBox* Device() const { return FSet; }
  QComboBox* Parameter() const { return FTrack; }
  TFEdit* ScaleDelta() const { return FDelta; }
  TFEdit* SetValueEdit() const { return FSetValue; }
  QCheckBox* HoldMinMax() const { return FHold; }
  QComboBox* HoldLineWidth() const { return FHoldWidth; }
  QComboBox* CenterLineWidth() const { return FCenterWidth; }
  QComboBox* AlarmMode() const { return FMode; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* HelpButton() const { return FHelp; }

private:
  void Show();
  void Apply();

  TvfSetValueView* FView;
  std::unique_ptr<TSetValueViewSetup> FSetup;
  QComboBox* FList;
  QComboBox* FSet;
  QComboBox* FTrack;
  TFEdit* FDelta;
  TFEdit* FSetValue;
  QPushButton* FBack;
  QPushButton* FUpper;
  QPushButton* FLower;
  QPushButton* FCenter;
  QPushButton* FFont;
  QCheckBox* FHold;
  QComboBox* FHoldWidth;
  QComboBox* FCenterWidth;
  QComboBox* FMode;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FHelp;
  QPushButton* FApply;
  bool FShowing = false;
};
