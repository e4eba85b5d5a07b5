#pragma once
// Base of the setup dialogs: OK (ApplyToDevice, then close), Cancel, Help,
// Save and Load of a setup file chosen by the operator. Both file dialogs
// start in one folder, kept as "InitDir" in the configuration section named
// after the form; their titles are the language keys "SaveDlgTitle" and
// "OpenDlgTitle". The family's table holds those two and "ButtonOK",
// "ButtonCancel", "ButtonHelp", "ButtonSave" and "ButtonLoad".

#include "families/gui/CustomDeviceDialog.h"

class QHBoxLayout;
class QTabWidget;

class TCustomDeviceSetupDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  // filter as "QJ Setup File|*.dsqj", extension ".dsqj".
  TCustomDeviceSetupDlg(const TDialogTexts& texts, std::string filter, std::string extension,
                        std::string helpTopic, QWidget* parent = nullptr);

  // Save and Load without the file dialog; the name gets the extension.
  // Save: false when the file could not be written. Load: the warnings
  // "FileDoesntExist" and "NoSetupFile"; true when the setup was loaded.
  bool SaveToFile(const std::string& fileName);
  bool LoadFromFile(const std::string& fileName);

  const std::string& InitDir() const { return initDir_; }
  // The row of OK, Cancel, Help, Save and Load.
  QHBoxLayout* Buttons() const { return buttons_; }

protected:
  void IniFileChanged() override;
  // For a dialog that serves families with files of their own: the kind of
  // file its device takes, told once the device is known.
  void SetSetupFileKind(std::string filter, std::string extension);
  // The dialog's layout: constants and live values side by side, the pages
  // below (each named and captioned by its key), the buttons at the foot.
  QTabWidget* LayOutPages(QWidget* constants, QWidget* live,
                          std::initializer_list<std::pair<const char*, QWidget*>> pages);
  // What SetDevice does in a setup dialog: the polling addresses the device
  // may take into pollingAddresses, the caption, the dialog filled from the
  // device (LoadFromDevice) and its live values followed.
  void SetSetupDevice(TNexCustomDevice& device, QComboBox* pollingAddresses);
  // The family writes the dialog's setup to fileName / reads it from there
  // into the dialog: false for a file that is no setup file of the family.
  virtual bool WriteSetupFile(const std::string& fileName) = 0;
  virtual bool ReadSetupFile(const std::string& fileName) = 0;

private:
  void Save();
  void Load();
  void RememberFolder(const std::string& fileName);

  std::string filter_, extension_;
  const std::string helpTopic_;
  std::string initDir_;
  QHBoxLayout* buttons_;
};
