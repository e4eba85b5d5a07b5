#pragma once
// Base of the dialogs whose texts come from the language file: the section
// is the dialog's object name.

#include <QDialog>

class TIniFile;

class TIniLngDialog : public QDialog {
  Q_OBJECT
public:
  TIniLngDialog(const QString& name, const QString& caption, QWidget* parent = nullptr);

  virtual void SetIniFile(TIniFile* ini);
  // Stores lng and applies it to the dialog (nullptr: no language file).
  virtual void SetLngFile(const TIniFile* lng);
  // Writes the dialog's texts into lng.
  virtual void WriteLanguage(TIniFile* lng);

  TIniFile* IniFile() const { return ini_; }
  const TIniFile* LngFile() const { return lng_; }

protected:
  // Called after the settings file was set; nothing in the base.
  virtual void IniFileChanged() {}
  // Called after the language texts were applied, for texts composed from
  // them; nothing in the base.
  virtual void LanguageApplied() {}

private:
  TIniFile* ini_ = nullptr;
  const TIniFile* lng_ = nullptr;
};
