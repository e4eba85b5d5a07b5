#pragma once
// The ZQ maintenance dialog: the current goes through the device's
// background control write, the relay through a setup write of the
// dialog's copy.

#include <vector>

#include "families/gui/OutputMaintenanceDlg.h"

class TZQdevice;

class TZQMaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TZQMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

private:
  void WriteCurrent(double mA) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override;

  TZQdevice* zq_ = nullptr;
  std::vector<uint8_t> setup_;  // the dialog's copy
};
