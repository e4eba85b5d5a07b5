#pragma once
// The ZQ maintenance dialog: forces the output current (through the
// device's background control write) and the relay (through a setup write
// of the dialog's copy) for commissioning, and shows the trigger input.
// Closing puts back the current and relay mode from before it opened.

#include <vector>

#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QRadioButton;
class QTimer;
class TMySpinEdit;
class TZQdevice;

class TZQMaintenanceDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  explicit TZQMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;
  void done(int result) override;

  TMySpinEdit* CurrentField() const { return custom_; }
  // A changed custom current is written once it stood still this long.
  static constexpr int CustomCurrentDelayMs = 55;

private:
  void WriteCurrent(double mA);
  void WriteRelay(int mode);

  TZQdevice* zq_ = nullptr;
  double rememberedCurrent_ = 0;
  int rememberedRelay_ = 0;
  bool restored_ = false;
  std::vector<uint8_t> setup_;  // the dialog's copy

  QRadioButton *currentUnit_, *underRange_, *overRange_, *customRadio_;
  QRadioButton *relayOn_, *relayOff_, *relayUnit_;
  TMySpinEdit* custom_;
  QLabel* trigger_;
  QTimer* timer_;
};
