#pragma once
// The QJ maintenance dialog: forces the output current and the relay for
// commissioning, and shows the trigger input. What it forced goes back to
// the values from before it opened however it closes.

#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QRadioButton;
class QTimer;
class TMySpinEdit;
class TQJdevice;

class TQJMaintenanceDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  explicit TQJMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void RefreshDynamic() override;
  void SetDevice(TNexCustomDevice& device) override;

  TMySpinEdit* CurrentField() const { return custom_; }
  void done(int result) override;

  // A changed custom current is written once it stood still this long.
  static constexpr int CustomCurrentDelayMs = 55;

private:
  void WriteCurrent(float mA);
  void WriteCustomCurrent();

  TQJdevice* qj_ = nullptr;
  float rememberedCurrent_ = 0;
  int rememberedRelay_ = 0;
  bool writing_ = false, restored_ = false;

  QRadioButton *currentUnit_, *underRange_, *overRange_, *customRadio_;
  QRadioButton *relayOn_, *relayOff_, *relayUnit_;
  TMySpinEdit* custom_;
  QLabel* trigger_;
  QTimer* timer_;
};
