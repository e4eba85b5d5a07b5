#include "families/yd/YDsetupRules.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "families/yd/YDdevice.h"

namespace {

using R = TYDRecord;
using Y = TYDdevice;

constexpr double ShownTimeAbove = 0.09;

constexpr std::array<uint8_t, 5> AlarmCodes = {Y::rm_off, Y::rm_TargetNo, Y::rm_TargetNc, Y::rm_TIntNo,
                                               Y::rm_TIntNc};

double roundedTo(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

}  // namespace

const std::span<const uint8_t> YDAlarmModeCodes = AlarmCodes;

int YDPostProcessingOf(double averageTime, double peakHoldTime, double valleyHoldTime) {
  if (averageTime > ShownTimeAbove) return ydAverage;
  if (peakHoldTime > ShownTimeAbove) return ydPeakHold;
  if (valleyHoldTime > ShownTimeAbove) return ydValleyHold;
  return ydWithout;
}

double YDRoundedTime(double seconds) {
  return std::clamp(RoundedToStep(seconds, AverageTimeStep), YDTimeLimits.Min, YDTimeLimits.Max);
}

bool YDShowsOutputGroup(const std::string& identifier) { return identifier.find("KRV") != std::string::npos; }

const char* YDOutputKindText(int outputMode) {
  switch (outputMode) {
    case Y::om_TCJ: return "TCJ";
    case Y::om_TCK: return "TCK";
    default: return "mV";
  }
}

bool YDShowsAlarmLimit(int relayMode) { return relayMode != Y::rm_off && relayMode != Y::rm_on; }

double YDAdjustedGain(double gain) { return roundedTo(gain, 4); }
double YDAdjustedOffset(double offset) { return roundedTo(offset, 1); }

std::vector<uint8_t> YDSetupSection(const TAsciiRecord& shown, const TYDSetupValues& v) {
  TAsciiRecord r = shown;
  r.SetNumber(R::TempUnit, v.Unit);
  r.SetNumber(R::UpperRange, v.UpperRange);
  r.SetNumber(R::LowerRange, v.LowerRange);
  r.SetNumber(R::Emissivity, v.Emissivity);
  r.SetNumber(R::Transmissivity, v.Transmissivity);
  r.SetNumber(R::DeviceAdjGain, YDAdjustedGain(v.Gain));
  r.SetNumber(R::DeviceAdjOffset, YDAdjustedOffset(v.Offset));
  r.SetNumber(R::AverageTime, v.PostProcessing == ydAverage ? v.Time : 0.0);
  r.SetNumber(R::PeakHoldTime, v.PostProcessing == ydPeakHold ? v.Time : 0.0);
  r.SetNumber(R::ValleyHoldTime, v.PostProcessing == ydValleyHold ? v.Time : 0.0);
  r.SetNumber(R::RelayControl, v.RelayMode);
  r.SetNumber(R::Setpoint, v.Alarm);
  r.SetNumber(R::DeadBand, v.DeadBand);
  return r.CopySection(TAsciiSection::Setup);
}

void YDApplySetup(TYDdevice& device, const TAsciiRecord& shown, const TYDSetupValues& values) {
  // The instrument keeps one hold function: setting one ends the others.
  if (values.PostProcessing != ydWithout) device.ForgetHoldTimes();
  device.WriteSetup(YDSetupSection(shown, values));
}

const TAsciiUnitFields& YDUnitFields() {
  static const TAsciiUnitFields fields{
      R::TempUnit,
      {R::UpperLimit, R::LowerLimit, R::UpperRange, R::LowerRange, R::Setpoint, R::TempTarget, R::TempIntern,
       R::BoxTemp},
      {R::MinSpan, R::DeadBand}};
  return fields;
}
