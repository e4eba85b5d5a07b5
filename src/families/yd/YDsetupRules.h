#pragma once
// What the YD setup dialog shows and applies, without widgets: the post
// processing behind its list, the output group, the alarm list, the device
// adjustment and the fields a change of the unit converts.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "families/DeviceDialogRules.h"
#include "families/ascii/AsciiRecord.h"
#include "families/ascii/AsciiUnitChoice.h"

class TYDdevice;

// The "Post Processing" list: "without", "Average", "Peak Hold", "Valley Hold".
enum TYDPostProcessing : int { ydWithout, ydAverage, ydPeakHold, ydValleyHold };

// The item a setup shows: the first of average, peak and valley time above
// 0.09 s.
int YDPostProcessingOf(double averageTime, double peakHoldTime, double valleyHoldTime);
// The time field's value is a multiple of 0.025 s within 0.1 .. 999.0 s.
constexpr TValueLimits YDTimeLimits{0.1, 999.0};
double YDRoundedTime(double seconds);

// The output group ("Target Temp Output Channel") is shown for models whose
// identifier holds "KRV"; the output kind is a fixed text.
bool YDShowsOutputGroup(const std::string& identifier);
const char* YDOutputKindText(int outputMode);  // "mV", "TCJ", "TCK"

// "Alarm Output:" items -> TRelayMode (rm_on is not offered); the alarm
// limit is shown for every item but "Off".
extern const std::span<const uint8_t> YDAlarmModeCodes;
bool YDShowsAlarmLimit(int relayMode);
constexpr TValueLimits YDDeadBandLimits{1.0, 99.0};

// "Device Adjustment": gain 0.8 .. 1.2 with 4 decimals, offset -20 .. 20
// with 1; "Apply" keeps exactly those decimals.
constexpr TValueLimits YDGainLimits{0.8, 1.2};
constexpr TValueLimits YDOffsetLimits{-20.0, 20.0};
double YDAdjustedGain(double gain);
double YDAdjustedOffset(double offset);

// What the dialog applies.
struct TYDSetupValues {
  int Unit = 32;
  double UpperRange = 0, LowerRange = 0, Emissivity = 1, Transmissivity = 1, Gain = 1, Offset = 0;
  int PostProcessing = ydWithout;
  double Time = 0;  // of the chosen post processing
  int RelayMode = 0;
  double Alarm = 0, DeadBand = 1;
};
// The setup section: shown (the dialog's copy) with the values; the chosen
// time in its field, 0 in the two others.
std::vector<uint8_t> YDSetupSection(const TAsciiRecord& shown, const TYDSetupValues& values);
// Writes it: with a time chosen, the device first forgets the three times
// it holds, so that only the chosen one is sent.
void YDApplySetup(TYDdevice& device, const TAsciiRecord& shown, const TYDSetupValues& values);

// The shown temperatures and differences a unit change converts; the dead
// band is a difference, as the span is.
const TAsciiUnitFields& YDUnitFields();
