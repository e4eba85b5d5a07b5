#pragma once
// The emissivity (or transmissivity) approximation of one QJ instrument:
// the operator enters the object's true temperature, the block worker
// "Approxim." adjusts the value until the instrument reads it. The hold
// times are set aside while it runs and come back however the dialog
// closes; Cancel also puts the old value back.

#include <memory>

#include "families/Approximation.h"
#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QPushButton;
class TFEdit;
class TQJdevice;

class TQJEmissTransmDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  enum TMode { Emissivity, Transmissivity };
  explicit TQJEmissTransmDlg(TMode mode, QWidget* parent = nullptr);
  ~TQJEmissTransmDlg() override;

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

  // Starts the approximation with the reference temperature of the field.
  void StartApproximation();
  bool Running() const;
  TFEdit* ReferenceField() const { return reference_; }
  QString StatusText() const;
  double ShownValue() const { return shownValue_; }

  void done(int result) override;

protected:
  void LanguageApplied() override;

private:
  void Stepped(TApproximationThread& thread);
  void Finished(const TApproximationThread& thread);
  void SetBusy(bool busy);
  void ShowValue(double v);
  void Restore(bool keepValue);

  const TMode mode_;
  TQJdevice* qj_ = nullptr;
  std::shared_ptr<TApproximationThread> thread_;
  bool closing_ = false, restored_ = false, started_ = false;
  double rememberedValue_ = 0, rememberedAverage_ = 0, rememberedPeak_ = 0, rememberedValley_ = 0;
  double shownValue_ = 0;

  QLabel *device_, *valueLabel_, *value_, *status_;
  TFEdit* reference_;
  QPushButton *approx_, *ok_, *cancel_;
};
