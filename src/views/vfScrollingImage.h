#pragma once

#include <string>

#include "views/ViewForm.h"

class QMdiArea;
class TOrbScrollingImage;

// The thermo profile window: the profile control, "Save Image" (JPEG) and
// "Copy to Clipboard".
class TvfScrollingImage : public TViewForm {
  Q_OBJECT
public:
  static constexpr const char* KindName = "vfScrollingImage";
  // Where the folder of the last saved picture is kept in the settings file.
  static constexpr const char* SettingsSection = "vfScrollingImageView";
  static constexpr const char* FolderKey = "LastSaveImageFolder";

  TvfScrollingImage(const QString& componentName, TViewHost* host, QWidget* parent = nullptr);

  TOrbScrollingImage* ScrollingImage() const { return FImage; }
  QAction* SaveImageItem() const { return FSave; }
  QAction* CopyImageItem() const { return FCopy; }

  // The folder the save starts in: the one stored, else the images folder.
  std::string SaveFolder() const;
  // "Save Image": the chosen file's folder is stored; a picture that cannot
  // be written is told in a message box.
  void SaveImage();

  void ReadFromIni(TIniFile& ini, const std::string& section) override;
  void WriteToIni(TIniFile& ini, const std::string& section) override;
  void ShowSetup() override;
  void LoadLanguage() override;
  void SaveLanguage(TIniFile* lng) override;

  // The main window's "Thermo Profile" command: a column per set of the
  // first track list over the instruments' display range.
  static TvfScrollingImage* CreateNew(QMdiArea* area, TViewHost* host, int yCtrlOffset);

private:
  TOrbScrollingImage* FImage;
  QAction* FSave;
  QAction* FCopy;
};
