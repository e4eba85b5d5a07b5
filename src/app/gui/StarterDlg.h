#pragma once
// Asked at start when configurations exist: a new one or an existing one.

#include "app/gui/IniLngDialog.h"

class QLabel;

class TStarterDlg : public TIniLngDialog {
  Q_OBJECT
public:
  explicit TStarterDlg(const QString& productTitle, QWidget* parent = nullptr);

  // idYes: open an existing configuration; idNo: create a new one.
  int Execute(const TIniFile* lng);

  void SetLngFile(const TIniFile* lng) override;
  void WriteLanguage(TIniFile* lng) override;

  QString WelcomeText() const;

private:
  void ShowWelcome();

  QLabel* welcome_;
  QString welcomeBase_ = "Welcome to";  // the language text before the title
  QString title_;
};
