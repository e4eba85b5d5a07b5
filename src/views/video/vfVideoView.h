#pragma once

#include <memory>
#include <string>

#include "views/ViewForm.h"

class QMdiArea;
class TOrbVideoView;
class TNexComponent;

// The video view window: the camera picture of an instrument with its
// temperature, pictures on request (clipboard, file) and on events.
class TvfVideoView : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfVideoView";
  // Beside the other data files: where "Save Image ..." starts.
  static constexpr const char* DialogSettingsFile = "VideoSetupDlg.ini";

  TvfVideoView(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);
  ~TvfVideoView() override;

  TOrbVideoView* VideoView() const { return FVideo; }
  QAction* SensorSetupItem() const { return FSensorSetup; }
  QAction* FitVideoItem() const { return FFit; }
  QAction* CopyItem() const { return FCopy; }
  QAction* SaveItem() const { return FSave; }

  // The folder "Save Image ..." starts in, and stores back.
  std::string InitialDir() const;
  void SetInitialDir(const std::string& folder);
  // Writes the frame as the chosen file and filter (1 .. 3) ask; false with
  // the reason.
  static bool SavePicture(const QImage& frame, const std::string& chosen, int filter, std::string& savedAs,
                          std::string& error);

  // After a scan: the instrument's camera goes on again, the preview restarts.
  void RefreshDevice();
  // The setup dialog changed the data source: the chosen instrument's camera
  // goes on, every other one off.
  void SourceChanged();

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;
  void BeforeFrameChange() override;
  void AfterFrameChange() override;

  // The main window's "Video View" command: bound to the first track list
  // on set `listIdx`.
  static TvfVideoView* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset, int listIdx);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void CopyToClipboard();
  void SaveImage();
  void CameraWanted(TNexComponent* source);
  void Log(const std::string& line) const;

  TOrbVideoView* FVideo;
  QAction* FSensorSetup;
  QAction* FFit;
  QAction* FCopy;
  QAction* FSave;
  bool FShown = false;
};
