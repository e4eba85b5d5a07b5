#pragma once
// The rules of the ZQ setup and maintenance dialogs without widgets: the
// "Post Processing" list, the one trigger input the hold functions, the
// external emissivity and the analog ambient input share, the alarm list,
// the unit change of the dialog's copy, the focus slider and the baud list.

#include <optional>
#include <string>
#include <vector>

#include "families/ascii/AsciiRecord.h"
#include "families/zq/ZQdevice.h"

// ---- post processing

enum TZQPostProcessing : int { zpOff, zpAverage, zpPeakHold, zpAdvPeakHold, zpValleyHold, zpAdvValleyHold };

// The hold fields of the setup section.
struct TZQHoldFields {
  double AverageTime = 0, PeakHoldTime = 0, ValleyHoldTime = 0;
  double HoldHysteresis = 0, HoldThreshold = 0, AdvHoldAvgTime = 0, DecayRate = 0;
};

// What the list and its fields show.
struct TZQPostProcessingView {
  int Index = zpOff;
  double Time = 0;  // average time (item 1) or hold time
  bool UseTrigger = false;
  double Hysteresis = 0, Threshold = 0;  // shown as its absolute value
  bool Decay = false;
  double DecayRate = 0;
  bool AdvAvg = false;
  double AdvAvgTime = 0;
};

// A hold time that the trigger input ends instead.
constexpr double TriggeredHoldTime = 300.0;

TZQPostProcessingView ZQPostProcessingOf(const TZQHoldFields& fields);
// Average times (item 1 and the advanced hold's) become multiples of 0.025 s.
TZQHoldFields ZQHoldFieldsOf(const TZQPostProcessingView& view);

struct TZQPostProcessingFields {
  bool Time = false, TimeEnabled = false;
  bool HysteresisAndThreshold = false;
  bool Options = false;  // "use Trigger", "Decay", "Adv. Hold Avg. Time"
};
TZQPostProcessingFields ZQPostProcessingFields(const TZQPostProcessingView& view);

// ---- the trigger input

struct TZQTriggerUse {
  int PostProcessing = zpOff;
  bool UseTrigger = false;
  TZQdevice::TEmissMode EmissMode = TZQdevice::em_Int;
  TZQdevice::TAmbControl AmbControl = TZQdevice::ac_int;
};

// The outcome of a choice: the state the dialog shows afterwards (the
// previous one where the input is taken) and the warning's language key.
struct TZQTriggerChoice {
  TZQTriggerUse State;
  std::optional<std::string> WarningKey;
};
TZQTriggerChoice ZQChoosePostProcessing(const TZQTriggerUse& now, int item);
TZQTriggerChoice ZQChooseEmissMode(const TZQTriggerUse& now, TZQdevice::TEmissMode mode);
TZQTriggerChoice ZQChooseAmbControl(const TZQTriggerUse& now, TZQdevice::TAmbControl control);
// The built-in text of a warning key ("" for others).
std::string ZQTriggerWarningText(const std::string& key);

// ---- alarm output

// The list's item of a relay mode; nullopt for rm_on, which it does not offer.
std::optional<int> ZQAlarmItemOf(TZQdevice::TRelayMode mode);
TZQdevice::TRelayMode ZQRelayModeOf(int item);

struct TZQAlarmView {
  std::optional<int> Item;  // nullopt: no item chosen, the mode stays
  bool TwoSetpoints = false;
  double Upper = 0, Lower = 0, DeadBand = 0, TintUpper = 0;
};
struct TZQAlarmFields {
  bool Setpoints = false;  // "1 Setpoint"/"2 Setpoints", upper alarm limit and dead band
  bool Lower = false;
  bool TintUpper = false;
};
// The firmware that has the internal-temperature alarm.
bool ZQHasTintAlarm(double revisionCode);
TZQAlarmView ZQAlarmOf(const TAsciiRecord& record);
TZQAlarmFields ZQAlarmFields(const TZQAlarmView& view, double revisionCode);
// Stores the view into the record's setup section.
void ZQStoreAlarm(const TZQAlarmView& view, TAsciiRecord& record);

// ---- unit change

// Takes the identity and setup of the dialog's copy into the other unit:
// ranges, setpoints, limits, ambient values and the threshold as
// temperatures; hysteresis, span, dead band and decay rate as differences.
void ZQConvertUnit(TAsciiRecord& record, int toUnit);

// ---- focus slider

// The slider of the "Focus Control" page, in hundredths of the focus unit.
// A release writes the position and disables the slider until the
// instrument reports a position that is not negative (a negative one: the
// motor still runs, ask again).
class TZQFocusSlider {
public:
  static constexpr int RereadDelayMs = 250;

  TZQFocusSlider(double minimum, double maximum, double position, std::string unit);
  // The page is shown only for a range that is one.
  bool Visible() const { return visible_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int TickInterval() const;
  int Position() const { return position_; }
  bool Enabled() const { return enabled_; }
  bool Waiting() const { return !enabled_; }
  // "0.20 m"
  std::string Text(int position) const;

  // The operator let go at position: the focus to write.
  double Release(int position);
  // The instrument's answer; true when the wait is over.
  bool FocusRead(double focus);

private:
  int min_, max_, position_;
  bool visible_;
  bool enabled_ = true;
  std::string unit_;
};

// ---- communication interface

// The rates of the "Baud Rate:" list, in its order.
const std::vector<int>& ZQBaudRates();
// The list's item; nullopt for a rate it does not hold.
std::optional<int> ZQBaudItemOf(int bitsPerSecond);

// ---- maintenance and approximation

// The smallest current the output can be forced to.
double ZQOutputCurrentMinimum(TZQdevice::TOutputMode mode);
// «Aborted ! (Limits: 0.10 to 1.15)»
std::string ZQApproximationAbortedText(double minimum, double maximum);
