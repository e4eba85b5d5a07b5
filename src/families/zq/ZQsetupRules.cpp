#include "families/zq/ZQsetupRules.h"

#include <cmath>
#include <cstdio>

#include "families/Approximation.h"
#include "families/DeviceDialogRules.h"
#include "families/zq/ZQcommands.h"
#include "families/zq/ZQdialogTexts.h"

namespace {

using R = TZQRecord;
using D = TZQdevice;

// A time counts as set when it shows as more than 0.0.
bool isSet(double seconds) { return std::lround(seconds * 10.0) != 0; }

bool holdItem(int item) { return item > zpAverage; }
bool triggeredHold(const TZQTriggerUse& u) { return holdItem(u.PostProcessing) && u.UseTrigger; }

constexpr D::TRelayMode AlarmModes[] = {D::rm_off,    D::rm_no,       D::rm_nc,      D::rm_TIntNo,
                                        D::rm_TIntNc, D::rm_TargetNo, D::rm_TargetNc};
constexpr int AlarmItemCount = 7;

bool targetItem(int item) { return item == 1 || item == 2 || item == 5 || item == 6; }
bool tintItem(int item) { return item >= 1 && item <= 4; }

constexpr double RevisionEpsilon = 1e-6;

}  // namespace

// ---------------------------------------------------------------- post processing

TZQPostProcessingView ZQPostProcessingOf(const TZQHoldFields& f) {
  TZQPostProcessingView v;
  if (isSet(f.AverageTime))
    v.Index = zpAverage;
  else if (isSet(f.PeakHoldTime))
    v.Index = isSet(f.HoldThreshold) ? zpAdvPeakHold : zpPeakHold;
  else if (isSet(f.ValleyHoldTime))
    v.Index = isSet(f.HoldThreshold) ? zpAdvValleyHold : zpValleyHold;
  switch (v.Index) {
    case zpAverage: v.Time = f.AverageTime; break;
    case zpPeakHold:
    case zpAdvPeakHold: v.Time = f.PeakHoldTime; break;
    case zpValleyHold:
    case zpAdvValleyHold: v.Time = f.ValleyHoldTime; break;
    default: break;
  }
  if (holdItem(v.Index)) v.UseTrigger = v.Time >= TriggeredHoldTime;
  if (v.Index == zpAdvPeakHold || v.Index == zpAdvValleyHold) {
    v.Threshold = f.HoldThreshold;
    v.Hysteresis = std::fabs(f.HoldHysteresis);
  }
  v.AdvAvg = isSet(f.AdvHoldAvgTime);
  v.AdvAvgTime = f.AdvHoldAvgTime;
  v.Decay = isSet(f.DecayRate);
  v.DecayRate = f.DecayRate;
  return v;
}

TZQHoldFields ZQHoldFieldsOf(const TZQPostProcessingView& v) {
  TZQHoldFields f;
  const double hold = v.UseTrigger ? TriggeredHoldTime : v.Time;
  switch (v.Index) {
    case zpAverage: f.AverageTime = RoundedToStep(v.Time, AverageTimeStep); break;
    case zpPeakHold:
    case zpAdvPeakHold: f.PeakHoldTime = hold; break;
    case zpValleyHold:
    case zpAdvValleyHold: f.ValleyHoldTime = hold; break;
    default: break;
  }
  if (holdItem(v.Index)) {
    if (v.Decay) f.DecayRate = v.DecayRate;
    if (v.AdvAvg) f.AdvHoldAvgTime = RoundedToStep(v.AdvAvgTime, AverageTimeStep);
  }
  if (v.Index == zpAdvPeakHold || v.Index == zpAdvValleyHold) {
    f.HoldHysteresis = v.Hysteresis;
    f.HoldThreshold = v.Threshold;
  }
  return f;
}

TZQPostProcessingFields ZQPostProcessingFields(const TZQPostProcessingView& v) {
  TZQPostProcessingFields f;
  f.Time = v.Index > zpOff;
  f.TimeEnabled = f.Time && !(holdItem(v.Index) && v.UseTrigger);
  f.HysteresisAndThreshold = v.Index == zpAdvPeakHold || v.Index == zpAdvValleyHold;
  f.Options = holdItem(v.Index);
  return f;
}

// ---------------------------------------------------------------- the trigger input

TZQTriggerChoice ZQChoosePostProcessing(const TZQTriggerUse& now, int item) {
  TZQTriggerUse next = now;
  next.PostProcessing = item;
  if (triggeredHold(next) && (now.EmissMode == D::em_Ext || now.AmbControl == D::ac_AnalogInp)) {
    TZQTriggerUse back = now;
    back.UseTrigger = false;
    return {back, "PostProcessTriggerNotAvailable"};
  }
  return {next, std::nullopt};
}

TZQTriggerChoice ZQChooseEmissMode(const TZQTriggerUse& now, D::TEmissMode mode) {
  if (mode == D::em_Ext && (now.AmbControl == D::ac_AnalogInp || triggeredHold(now)))
    return {now, "ExtEmissModeNotAvailable"};
  TZQTriggerUse next = now;
  next.EmissMode = mode;
  return {next, std::nullopt};
}

TZQTriggerChoice ZQChooseAmbControl(const TZQTriggerUse& now, D::TAmbControl control) {
  if (control == D::ac_AnalogInp && (now.EmissMode == D::em_Ext || triggeredHold(now)))
    return {now, "ExtAmbientCtrlNotAvailable"};
  TZQTriggerUse next = now;
  next.AmbControl = control;
  return {next, std::nullopt};
}

std::string ZQTriggerWarningText(const std::string& key) { return DialogBuiltInText(ZQMessageTexts, key); }

// ---------------------------------------------------------------- alarm output

std::optional<int> ZQAlarmItemOf(D::TRelayMode mode) {
  for (int i = 0; i < AlarmItemCount; ++i)
    if (AlarmModes[i] == mode) return i;
  return std::nullopt;
}

D::TRelayMode ZQRelayModeOf(int item) {
  return item >= 0 && item < AlarmItemCount ? AlarmModes[item] : D::rm_off;
}

bool ZQHasTintAlarm(double revisionCode) { return revisionCode > 1.18 + RevisionEpsilon; }

TZQAlarmView ZQAlarmOf(const TAsciiRecord& r) {
  TZQAlarmView v;
  v.Item = ZQAlarmItemOf(static_cast<D::TRelayMode>(r.Number(R::RelayControl)));
  v.TwoSetpoints = r.Number(R::LowerSetpoint) > r.Number(R::LowerLimit);
  v.Upper = r.Number(R::UpperSetpoint);
  v.Lower = r.Number(R::LowerSetpoint);
  v.DeadBand = r.Number(R::DeadBand);
  v.TintUpper = r.Number(R::TintUpperAlarm);
  return v;
}

TZQAlarmFields ZQAlarmFields(const TZQAlarmView& v, double revisionCode) {
  TZQAlarmFields f;
  if (!v.Item) return f;
  f.Setpoints = targetItem(*v.Item);
  f.Lower = f.Setpoints && v.TwoSetpoints;
  f.TintUpper = tintItem(*v.Item) && ZQHasTintAlarm(revisionCode);
  return f;
}

void ZQStoreAlarm(const TZQAlarmView& v, TAsciiRecord& r) {
  // A mode the list does not offer stays as the instrument has it.
  if (!v.Item) return;
  const int item = *v.Item;
  r.SetNumber(R::RelayControl, ZQRelayModeOf(item));
  if (item == 0) return;
  const bool two = targetItem(item) && v.TwoSetpoints;
  r.SetNumber(R::UpperSetpoint, v.Upper);
  r.SetNumber(R::LowerSetpoint, two ? v.Lower : r.Number(R::LowerLimit));
  r.SetNumber(R::DeadBand, v.DeadBand);
  if (tintItem(item) && ZQHasTintAlarm(r.Number(R::RevisionCode))) r.SetNumber(R::TintUpperAlarm, v.TintUpper);
}

// ---------------------------------------------------------------- unit change

void ZQConvertUnit(TAsciiRecord& r, int toUnit) {
  const int from = static_cast<int>(r.Number(R::TempUnit)) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  if (from == toUnit) return;
  for (const TAsciiField& f :
       {R::UpperRange, R::LowerRange, R::UpperSetpoint, R::LowerSetpoint, R::TintUpperAlarm, R::AmbientCorrection,
        R::AmbientControlLo, R::AmbientControlHi, R::HoldThreshold, R::UpperLimit, R::LowerLimit, R::ExtLowerLimit,
        R::ExtUpperLimit})
    r.SetNumber(f, TemperatureInUnit(r.Number(f), from, toUnit));
  for (const TAsciiField& f : {R::HoldHysteresis, R::MinSpan, R::DeadBand, R::DecayRate})
    r.SetNumber(f, DifferenceInUnit(r.Number(f), from, toUnit));
  r.SetNumber(R::TempUnit, toUnit);
}

// ---------------------------------------------------------------- focus slider

TZQFocusSlider::TZQFocusSlider(double minimum, double maximum, double position, std::string unit)
    : min_(static_cast<int>(std::lround(minimum * 100))),
      max_(static_cast<int>(std::lround(maximum * 100))),
      position_(static_cast<int>(std::lround(position * 100))),
      visible_(std::lround(minimum * 1000) != std::lround(maximum * 1000)),
      unit_(std::move(unit)) {}

int TZQFocusSlider::TickInterval() const { return std::max(1, (max_ - min_) / 4); }

std::string TZQFocusSlider::Text(int position) const {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", position / 100.0);
  return std::string(text) + " " + unit_;
}

double TZQFocusSlider::Release(int position) {
  position_ = position;
  enabled_ = false;
  return position / 100.0;
}

bool TZQFocusSlider::FocusRead(double focus) {
  if (focus < 0) return false;
  position_ = static_cast<int>(std::lround(focus * 100));
  enabled_ = true;
  return true;
}

// ---------------------------------------------------------------- communication interface

const std::vector<int>& ZQBaudRates() {
  static const std::vector<int> rates = {9600, 19200, 38400, 57600, 115200};
  return rates;
}

std::optional<int> ZQBaudItemOf(int bitsPerSecond) {
  const auto& rates = ZQBaudRates();
  for (size_t i = 0; i < rates.size(); ++i)
    if (rates[i] == bitsPerSecond) return static_cast<int>(i);
  return std::nullopt;
}

// ---------------------------------------------------------------- maintenance and approximation

double ZQOutputCurrentMinimum(D::TOutputMode mode) { return mode == D::om_4to20 ? 4.0 : 0.0; }

std::string ZQApproximationAbortedText(double minimum, double maximum) {
  return FixedApproximationAbortedText(minimum, maximum);
}
