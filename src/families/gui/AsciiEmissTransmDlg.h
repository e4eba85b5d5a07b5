#pragma once
// The emissivity (or transmissivity) approximation of one ASCII instrument:
// the operator enters the object's true temperature, the block worker
// "Approxim." adjusts the value until the instrument reads it. The hold
// times are set aside while it runs and come back however the dialog
// closes; Cancel also puts the old value back. A hold time below 0 is a
// setting the instrument lacks: it is left alone. What differs between the
// families is told by a TAsciiEmissTransmFamily.

#include <memory>
#include <string>

#include "families/Approximation.h"
#include "families/ascii/AsciiRecord.h"
#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QPushButton;
class TAsciiTableDevice;
class TFEdit;
class TIniFile;

struct TAsciiEmissTransmFamily {
  const TDialogTexts& Texts;
  const char* EmissivityHelp;
  const char* TransmissivityHelp;
  TApproximationLimits Emissivity, Transmissivity;
  // The ratio's base temperature (the head or the electronics).
  TAsciiField Base;
  TAsciiField Target, LowerLimit, UpperLimit, EmissivityField, TransmissivityField, AverageTime, PeakHoldTime,
      ValleyHoldTime;
  // One refresh of the live values.
  void (*ReadDynamic)(TAsciiTableDevice&);
  // Why it cannot start (an error code read, or the reference is the base).
  std::string (*Refused)(const TIniFile* lng, bool instrumentError);
  std::string (*Ended)(const TIniFile* lng, const TApproximation& approximation);
  // How the family steps, the average time while it runs and the key of
  // the second mode's label.
  TApproximationRules Rules = {};
  float RunAverageTime = 0.5f;
  const char* SecondValueKey = "Transmissivity";
};

// Fixed English texts for families whose dialogs do not read them from the
// language file: the end of an approximation, and why it cannot start when
// the reference is the internal or the head temperature.
std::string FixedApproximationEnded(const TIniFile* lng, const TApproximation& approximation);
std::string FixedRefusedByInternal(const TIniFile* lng, bool instrumentError);
std::string FixedRefusedByHead(const TIniFile* lng, bool instrumentError);

class TAsciiEmissTransmDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  enum TMode { Emissivity, Transmissivity };
  TAsciiEmissTransmDlg(const TAsciiEmissTransmFamily& family, TMode mode, QWidget* parent = nullptr);
  ~TAsciiEmissTransmDlg() override;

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
  // The reading the approximation brings to the reference (the family's
  // Target unless a family takes another for a mode).
  virtual const TAsciiField& TargetField() const { return family_.Target; }
  TMode Mode() const { return mode_; }

private:
  void Stepped(TApproximationThread& thread);
  void Finished(const TApproximationThread& thread);
  void SetBusy(bool busy);
  void ShowValue(double v);
  void Restore(bool keepValue);
  const TAsciiField& ValueField() const;
  double Read(const TAsciiField& field);
  void Write(const TAsciiField& field, double value);
  // Writes a hold time the instrument has (its remembered value is not below 0).
  void WriteHoldTime(const TAsciiField& field, double remembered, double value);

  const TAsciiEmissTransmFamily& family_;
  const TMode mode_;
  TAsciiTableDevice* device_ = nullptr;
  std::shared_ptr<TApproximationThread> thread_;
  bool closing_ = false, restored_ = false, started_ = false;
  double rememberedValue_ = 0, rememberedAverage_ = 0, rememberedPeak_ = 0, rememberedValley_ = 0;
  double shownValue_ = 0;

  QLabel *caption_, *valueLabel_, *value_, *status_;
  TFEdit* reference_;
  QPushButton *approx_, *ok_, *cancel_;
};
