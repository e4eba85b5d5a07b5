#pragma once
// The YD maintenance dialog: the output voltage forced in percent of its
// span, written through the device's background control writer.

#include <vector>

#include "families/gui/OutputMaintenanceDlg.h"

class TYDdevice;

class TYDMaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TYDMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

private:
  void WriteCurrent(double percent) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override { return false; }

  TYDdevice* yd_ = nullptr;
};
