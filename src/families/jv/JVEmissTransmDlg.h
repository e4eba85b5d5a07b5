#pragma once
// The emissivity (or transmissivity) approximation of one JV transmitter:
// the operator enters the object's true temperature, the block worker
// "Approxim." adjusts the value until the instrument reads it. Damping and
// hold mode are set aside while it runs and come back when the dialog
// closes; Cancel also puts the old value back. The dialog cannot be closed
// while a run is active.

#include <memory>

#include "families/Approximation.h"
#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QPushButton;
class TFEdit;
class TJVdevice;

class TEmissTransmDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  enum TMode { Emissivity, Transmissivity };
  explicit TEmissTransmDlg(TMode mode, QWidget* parent = nullptr);
  ~TEmissTransmDlg() override;

  void LoadFromDevice() override;
  void SetDevice(TNexCustomDevice& device) override;

  // Starts the approximation with the reference temperature of the field.
  void Run();
  bool Running() const;
  TFEdit* ReferenceField() const { return reference_; }
  QString StatusText() const;
  // The wait after each write (tests shorten it).
  void SetSettleMs(uint32_t ms) { settleMs_ = ms; }

  void done(int result) override;

protected:
  void LanguageApplied() override;

private:
  void Stepped(TApproximationThread& thread);
  void SetBusy(bool busy);
  void ShowValue(double v);
  float Value() const;
  void Restore(bool keepValue);

  const TMode mode_;
  TJVdevice* jv_ = nullptr;
  std::shared_ptr<TApproximationThread> thread_;
  uint32_t settleMs_ = TApproximation::SettleMs;
  // From Run until the worker told its last step (it may end before that
  // notice arrives).
  bool started_ = false, running_ = false;
  float startValue_ = 0, savedDamping_ = 0;
  uint8_t savedHoldMode_ = 0;

  QLabel *device_, *valueLabel_, *value_, *status_;
  TFEdit* reference_;
  QPushButton *run_, *ok_, *cancel_;
};
