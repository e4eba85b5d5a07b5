#pragma once
// The YVYW maintenance dialog: whole mA and the relay go to the instrument
// at once through the device's setters; closing hands the output back to
// the instrument (0 mA) and puts the relay mode back.

#include "families/gui/OutputMaintenanceDlg.h"

class TCustomYVYWdevice;

class TYVYWmaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TYVYWmaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

private:
  void WriteCurrent(double mA) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override;

  TCustomYVYWdevice* device_ = nullptr;
};
