#include "app/gui/IniLngDialog.h"

#include "app/gui/LngTexts.h"

TIniLngDialog::TIniLngDialog(const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(caption);
}

void TIniLngDialog::SetIniFile(TIniFile* ini) {
  ini_ = ini;
  IniFileChanged();
}

void TIniLngDialog::SetLngFile(const TIniFile* lng) {
  lng_ = lng;
  ApplyTexts(this, lng, objectName());
  LanguageApplied();
}

void TIniLngDialog::WriteLanguage(TIniFile* lng) { WriteTexts(this, lng, objectName()); }
