#pragma once
// The ZKV maintenance dialog: forces each analog output of the box (chosen
// in its list) and the box relay, and shows the trigger input. An output
// is forced through its text: "controled by unit" gives back what it held
// when the dialog opened, "under range" "2.5", "over range" "21", a custom
// value its milliamperes («04.000»). Closing puts every output and the
// relay back.

#include <string>
#include <vector>

#include "families/gui/OutputMaintenanceDlg.h"

class QComboBox;
class QLabel;
class TZKVdevice;

class TZKVMaintenanceDlg : public TOutputMaintenanceDlg {
  Q_OBJECT
public:
  explicit TZKVMaintenanceDlg(QWidget* parent = nullptr);

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;
  void RefreshDynamic() override;
  void done(int result) override;

  QComboBox* OutputChoice() const { return outputChoice_; }

  // The text an output gets for a current the base writes.
  static std::string OutputText(double mA, const std::string& byUnit);

private:
  void WriteCurrent(double mA) override;
  void WriteRelay(int mode) override;
  bool ReadTrigger() override;
  void ShowSelectedOutput();

  TZKVdevice* zkv_ = nullptr;
  std::vector<std::string> remembered_;  // each output's text when the dialog opened
  int rememberedRelay_ = 0;
  QComboBox* outputChoice_;
  QLabel* indicator_;
};
