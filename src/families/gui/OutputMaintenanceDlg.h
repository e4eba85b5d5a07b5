#pragma once
// Base of the maintenance dialogs that force an instrument's output (a
// current in mA, or a percentage of its span) and relay for commissioning
// and show its trigger input. What it forced goes back to the values from
// before it opened however it closes; the family supplies how output and
// relay are written and the trigger read.

#include <optional>
#include <string>

#include "families/gui/CustomDeviceDialog.h"

class QLabel;
class QRadioButton;
class QTimer;
class TMySpinEdit;

class TOutputMaintenanceDlg : public TCustomDeviceDialog {
  Q_OBJECT
public:
  // How the output is forced: the custom field, and the values "under
  // range" and "over range" write (nullopt: the choice is not offered).
  struct TOutput {
    const char* Unit = "mA";
    int Decimals = 2;
    double Step = 0.1, Min = 4, Max = 20, Default = 4;
    std::optional<double> UnderRange = 2.0, OverRange = 21.0;
    bool Relay = true, Trigger = true;  // the relay and trigger groups
  };
  // The family's part: its tables, help topic, the current that hands the
  // output back to the instrument, its relay modes and its output.
  struct TFamily {
    const TDialogTexts& Texts;
    const TDialogTexts& CommonTexts;
    std::string HelpTopic;
    double CurrentByUnit;
    int RelayOn, RelayOff;
    TOutput Output = {};
  };
  TOutputMaintenanceDlg(const TFamily& family, QWidget* parent = nullptr);

  void RefreshDynamic() override;
  void done(int result) override;

  TMySpinEdit* CurrentField() const { return custom_; }

  // A changed custom current is written once it stood still this long.
  static constexpr int CustomCurrentDelayMs = 55;

protected:
  // Remembers what close puts back, names the dialog after the device and
  // links it.
  void Link(TNexCustomDevice& device, double current, int relay);
  // Shows the device's output current within the range its output mode allows.
  void ShowOutput(double mA, double minimum);
  // What "under range" writes for the device's output mode (nullopt: not
  // offered); before ShowOutput.
  void SetUnderRange(std::optional<double> value);

  // Both guard their transfer (ShowGuarded) and do nothing before Link.
  virtual void WriteCurrent(double mA) = 0;
  virtual void WriteRelay(int mode) = 0;
  // Reads the live values; whether the trigger input is active.
  virtual bool ReadTrigger() = 0;

private:
  void WriteForcedCurrent(double mA);
  void WriteCustomCurrent();

  const TDialogTexts& commonTexts_;
  const double currentByUnit_;
  const TOutput output_;
  std::optional<double> underRangeValue_;
  double rememberedCurrent_ = 0;
  int rememberedRelay_ = 0;
  bool linked_ = false, writing_ = false, restored_ = false;

  QRadioButton *currentUnit_, *underRange_, *overRange_, *customRadio_;
  QRadioButton *relayOn_, *relayOff_, *relayUnit_;
  TMySpinEdit* custom_;
  QLabel* trigger_;
  QTimer* timer_;
};
