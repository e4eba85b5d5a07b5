#pragma once
// The About box: four texts the main window provides at start.

#include "app/gui/IniLngDialog.h"

#include <array>

class QLabel;

class TAboutDlg : public TIniLngDialog {
  Q_OBJECT
public:
  explicit TAboutDlg(QWidget* parent = nullptr);

  void SetTexts(const QString& productTitle, const QString& descriptor, const QString& version,
                const QString& further);
  QString Text(int i) const;

private:
  std::array<QLabel*, 4> texts_;
};
