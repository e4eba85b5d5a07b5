#pragma once
// Base of every instrument dialog: the link to one device, its live values
// and its help topic.
//
// The contract a family dialog fulfils, in this order:
//   LoadFromDevice  fill the dialog from the device (its own copies);
//   ApplyToDevice   write the dialog's values to the device;
//   RefreshDynamic  show the live values (on the user-interface thread);
//   SetDevice       link the dialog to its device and fill it.
// A dialog that wants live values calls FollowDynamicData: the device's
// OnDynamicData then posts a refresh, which is dropped once the dialog is
// gone; the handler is cleared when the dialog is destroyed (the handler of
// the dialog it was opened from comes back).

#include <QApplication>
#include <QPointer>
#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <string>

#include "app/gui/IniLngDialog.h"
#include "bus/NexCustomDevice.h"
#include "families/DialogTexts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TCustomDeviceDialog : public TIniLngDialog {
  Q_OBJECT
public:
  TCustomDeviceDialog(const TDialogTexts& texts, QWidget* parent = nullptr);
  ~TCustomDeviceDialog() override;

  virtual void LoadFromDevice() = 0;
  virtual void ApplyToDevice() {}
  virtual void RefreshDynamic() {}
  // Stores the device and calls LoadFromDevice.
  virtual void SetDevice(TNexCustomDevice& device);
  // Opens this dialog from another: it takes that dialog's settings,
  // language and help file and its device (false, and nothing taken, when
  // from has no device).
  bool OpenFrom(TCustomDeviceDialog& from);
  // OpenFrom, then shown modally: true when it was closed with OK.
  bool RunFrom(TCustomDeviceDialog& from);

  TNexCustomDevice* Device() const { return device_; }
  // The family help file; Help opens a topic of it as an HTML page.
  void SetHelpFile(const std::string& file) { helpFile_ = file; }
  const std::string& HelpFile() const { return helpFile_; }
  bool ShowHelp(const std::string& topic) const;

  // Writes the dialog's built-in texts (the tables, not the widgets).
  void WriteLanguage(TIniFile* lng) override;

protected:
  void FollowDynamicData();
  // The text of key in the dialog's table (language file first).
  QString Text(const std::string& key) const;
  QString Text(const TDialogTexts& table, const std::string& key) const;
  // Controls named by their language key, with the built-in text of it
  // (the language file's texts replace it when it is set).
  QLabel* Label(const char* key) const;
  QPushButton* Button(const char* key) const;
  QCheckBox* Check(const char* key) const;
  QRadioButton* Radio(const char* key) const;
  QGroupBox* Group(const char* key) const;
  // The items key + "Item" + n of the table.
  QComboBox* Combo(const char* key) const;
  // A label for what the instrument reports: shown as plain text.
  static QLabel* ValueLabel();
  // The group key with a row per label key and a value label beside it,
  // each stored where its pair points.
  QGroupBox* ValueGroup(const char* key, std::initializer_list<std::pair<const char*, QLabel**>> rows) const;

  const TDialogTexts& Texts;

private:
  TNexCustomDevice* device_ = nullptr;
  std::weak_ptr<TNexCustomDevice> deviceRef_;
  bool following_ = false;
  TDeviceNotify previous_;
  bool refreshPosted_ = false;
  std::string helpFile_;
};

// Runs an operator's action; an error it raises (a failed transfer) goes to
// the program's error display: nothing may leave a Qt event handler.
void ShowGuarded(const std::function<void()>& action);

// A family's dialog factory for TDeviceDialogs: creates D, gives it the
// settings, language and help file and its device, shows it modally.
template <class D>
void ShowDeviceDialog(const TDeviceDialogRequest& request) {
  D dialog(QApplication::activeWindow());
  dialog.SetIniFile(request.ConfigIni);
  dialog.SetLngFile(request.LngFile);
  dialog.SetHelpFile(request.HelpFile);
  bool filled = false;
  ShowGuarded([&] {
    dialog.SetDevice(request.Device);
    filled = true;
  });
  if (filled) dialog.exec();
}
