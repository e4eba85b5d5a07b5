#pragma once

#include <memory>

#include "app/gui/IniLngDialog.h"
#include "views/InstrumentViewSetup.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TFEdit;
class TvfInstrumentView;

// "Setup Instrument View": data source, scale, colours, hold and alarm modes.
class TInstrumentViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "9yk3";

  // owner must be an instrument view window (else EViewDialogError).
  explicit TInstrumentViewSetupDlg(QWidget* owner);

  TInstrumentViewSetup& Setup() { return *FSetup; }
  bool ViewChanged() const { return FSetup->State().ViewChanged(); }

  QComboBox* SourceList() const { return FList; }
  QComboBox* Device() const { return FSet; }
  QComboBox* Parameter() const { return FTrack; }
  TFEdit* ScaleMin() const { return FMin; }
  TFEdit* ScaleMax() const { return FMax; }
  QComboBox* HoldMode() const { return FHold; }
  QComboBox* AlarmMode() const { return FMode; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* HelpButton() const { return FHelp; }

private:
  void Show();
  void Apply();

  TvfInstrumentView* FView;
  std::unique_ptr<TInstrumentViewSetup> FSetup;
  QComboBox* FList;
  QComboBox* FSet;
  QComboBox* FTrack;
  TFEdit* FMin;
  TFEdit* FMax;
  QPushButton* FBack;
  QPushButton* FNeedle;
  QPushButton* FFont;
  QPushButton* FDigit;
  QPushButton* FDigitBack;
  QPushButton* FHoldColor;
  QComboBox* FHold;
  QComboBox* FMode;
  QCheckBox* FFlash;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FHelp;
  QPushButton* FApply;
  bool FShowing = false;
};
