#pragma once

#include <vector>

#include "app/gui/IniLngDialog.h"
#include "views/TrackSourceChoice.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TvfVideoView;

// "Setup Video View": works on the live control. The camera choices and the
// on-screen text act at once; Apply stores the auto-save choices and, when
// the data source changed, binds the new one and switches the cameras.
class TVideoViewSetupDlg : public TIniLngDialog {
  Q_OBJECT
public:
  static constexpr const char* HelpTopic = "7woj";
  static constexpr int FontSizes[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};

  // owner must be a video view window (else EViewDialogError).
  explicit TVideoViewSetupDlg(QWidget* owner);

  bool ViewChanged() const { return FChanged; }

  QComboBox* SourceList() const { return FList; }
  QComboBox* Device() const { return FSet; }
  QComboBox* Parameter() const { return FTrack; }
  QComboBox* VideoDevice() const { return FDevice; }
  QComboBox* VideoInput() const { return FInput; }
  QComboBox* VideoSize() const { return FSize; }
  QComboBox* AnalogStandard() const { return FStandard; }
  QDoubleSpinBox* FrameRate() const { return FRate; }
  QComboBox* FontSize() const { return FFontSize; }
  QCheckBox* ShowParameter() const { return FShowParameter; }
  QCheckBox* ShowDate() const { return FShowDate; }
  QCheckBox* ShowTime() const { return FShowTime; }
  QCheckBox* Transparent() const { return FTransparent; }
  QLineEdit* Path() const { return FPath; }
  // Low alarm, low warning, high warning, high alarm, rising, falling.
  QCheckBox* Event(int i) const { return FEvents[static_cast<std::size_t>(i)]; }
  QCheckBox* EnableAutoSave() const { return FEnable; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* OkButton() const { return FOk; }

private:
  void ShowSource();
  void ShowCamera();
  void ShowOsd();
  void CameraChoice(const std::function<bool(std::string& error)>& change);
  void OsdChanged();
  void Apply();

  TvfVideoView* FView;
  TTrackSourceChoice FSource;
  std::vector<int> FVideoSets;  // the set of each "Device:" item
  bool FSourceChanged = false;
  bool FChanged = false;
  bool FShowing = false;
  QComboBox* FList;
  QComboBox* FSet;
  QComboBox* FTrack;
  QComboBox* FDevice;
  QComboBox* FInput;
  QComboBox* FSize;
  QComboBox* FStandard;
  QDoubleSpinBox* FRate;
  QPushButton* FSetRate;
  QTabWidget* FPages;
  QComboBox* FFontSize;
  QPushButton* FBack;
  QPushButton* FFont;
  QCheckBox* FShowParameter;
  QCheckBox* FShowDate;
  QCheckBox* FShowTime;
  QCheckBox* FTransparent;
  QLineEdit* FPath;
  QPushButton* FBrowse;
  std::vector<QCheckBox*> FEvents;
  QCheckBox* FEnable;
  QPushButton* FApply;
  QPushButton* FOk;
  QPushButton* FCancel;
  QPushButton* FHelp;
};
