#pragma once
// The QJ maintenance dialog: current and relay go through the device's
// setters.

#include "families/gui/OutputMaintenanceDlg.h"

class TQJdevice;

class TQJMaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TQJMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

private:
  void WriteCurrent(double mA) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override;

  TQJdevice* qj_ = nullptr;
};
