#pragma once
// The JV maintenance dialog ("Fix Current Output"): fixes the loop current
// at a preset or custom value and releases it again. A fixed current is
// released however the dialog closes.

#include <array>

#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TFEdit;
class TJVdevice;

class TJVfixCurrentDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  explicit TJVfixCurrentDlg(QWidget* parent = nullptr);
  ~TJVfixCurrentDlg() override;

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

  void Apply();
  void Unlock();
  bool Fixed() const { return fixed_; }
  double ChosenCurrent() const;
  QString StatusText() const;

  void done(int result) override;

private:
  void UpdateButtons();
  void Release();

  TJVdevice* jv_ = nullptr;
  bool fixed_ = false;
  std::array<QRadioButton*, 6> radios_{};  // the presets, then "Custom Input"
  TFEdit* custom_;
  QLabel* status_;
  QPushButton *apply_, *unlock_, *cancel_;
};
