#pragma once
// The WQ setup dialog: QJ's, with WQ's lists, the laser row, a real offset,
// output switches instead of the jumper, no head parameters, and a unit
// that is written at once.

#include "families/qj/QJSetupDlg.h"

class TWQSetupDlg : public TQJSetupDlg {
  Q_OBJECT
public:
  explicit TWQSetupDlg(QWidget* parent = nullptr);

  // The picture the output row shows, as its name.
  std::string OutputPicture() const;

protected:
  void ShowVariantSetup(const TAsciiRecord& record) override;
  void ApplyVariantSetup(TAsciiRecord& record) const override;

private:
  QWidget* laserRow_;
  QLabel *laserLabel_, *overheat_;
  QComboBox* laser_;
  int shownLaser_ = 0;
};

const TQJSetupFamily& WQSetupFamily();
