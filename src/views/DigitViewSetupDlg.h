#pragma once

#include <memory>

#include "app/gui/IniLngDialog.h"
#include "views/DigitViewSetup.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TvfDigitView;

// "Setup DigitView": data source, title and colours, alarm colouring.
class TDigitViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "4853";

  // owner must be a digital view window (else EViewDialogError).
  explicit TDigitViewSetupDlg(QWidget* owner);

  TDigitViewSetup& Setup() { return *FSetup; }
  // After closing: whether an applied change must be offered for saving.
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QComboBox* SourceList() const { return FList; }
  QComboBox* Device() const { return FSet; }
  QComboBox* Parameter() const { return FTrack; }
  QLineEdit* TitleEdit() const { return FTitle; }
  QCheckBox* TitleVisible() const { return FTitleVisible; }
  QCheckBox* UseDeviceName() const { return FUseCaption; }
  QCheckBox* UseParameterName() const { return FUseName; }
  QComboBox* AlarmMode() const { return FMode; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* CancelButton() const { return FCancel; }
  QPushButton* HelpButton() const { return FHelp; }
  // The alarm levels drawn as the view will draw them.
  QWidget* AlarmPreview() const { return FPreview; }

private:
  void Show();  // the working copies into the widgets
  void ShowColorButton(QPushButton* b, TColor c);
  void ChooseColor(QPushButton* b, TColor current, void (TDigitViewSetup::*set)(TColor));
  void Apply();

  TvfDigitView* FView;
  std::unique_ptr<TDigitViewSetup> FSetup;
  QComboBox* FList;
  QComboBox* FSet;
  QComboBox* FTrack;
  QLineEdit* FTitle;
  QCheckBox* FTitleVisible;
  QCheckBox* FUseCaption;
  QCheckBox* FUseName;
  QPushButton* FFont;
  QPushButton* FDigitColor;
  QPushButton* FTitleBack;
  QPushButton* FDigitBack;
  QComboBox* FMode;
  QWidget* FPreview;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FHelp;
  QPushButton* FApply;
};
