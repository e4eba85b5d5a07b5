#pragma once
// The WQ maintenance dialog: the output is forced in percent of its span.

#include "families/gui/OutputMaintenanceDlg.h"

class TWQDevice;

class TWQMaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TWQMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

private:
  void WriteCurrent(double percent) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override;

  TWQDevice* wq_ = nullptr;
};
