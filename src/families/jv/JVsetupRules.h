#pragma once
// What the JV dialogs show and allow, without widgets: the choices a
// revision offers, the enabling rules, the limits of the temperature
// fields, the setup record as the fields show it and back, the date text,
// the approximation's limits and the loop-current presets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "families/Approximation.h"
#include "families/DeviceDialogRules.h"
#include "families/jv/JVrecords.h"

// ---- choices and enabling

// Items of the alarm and hold lists a device revision offers.
int JVAlarmModeItems(uint8_t devRev);
int JVHoldModeItems(uint8_t devRev);

struct TJVSetupEnabling {
  bool Texts = false;        // descriptor, date and message
  bool FailSafe = false;
  bool HoldTime = false;
  bool HoldTrigger = false;  // trigger and hysteresis
  bool AmbientValue = false;
  bool AlarmLimits = false;
};
TJVSetupEnabling JVSetupEnablingOf(uint8_t softwareRev, uint8_t devRev, int holdItem, int ambientItem,
                                   int alarmItem);

// Tag, descriptor and message: upper case, without codes of 96 and up.
std::string JVDeviceText(const std::string& typed);

// The polling addresses offered: 0..15 without those of the other devices
// of the line. In tag mode only the device's own address: a multidrop
// device must not be moved to 0 by a list that holds nothing else.
std::vector<int> JVPollingAddresses(bool tagMode, int own, const std::vector<int>& others);

// ---- limits

// The alarm limits: their ranges for an alarm item, the values moved into
// them, then each bounded by the other.
struct TJVAlarmLimits {
  TValueLimits Upper, Lower;
  double UpperValue = 0, LowerValue = 0;
};
// sensor: the model limits in unit; the values in unit.
TJVAlarmLimits JVAlarmLimitsOf(int alarmItem, int unit, TValueLimits sensor, double upperValue, double lowerValue);
// After one limit changed: the other's bound follows.
void JVCrossBounds(TJVAlarmLimits& limits);

// ---- the setup as the fields show it

struct TJVSetupFields {
  int PollAddr = 0;
  std::string Tag, Descriptor, Message;
  double Date = 0;
  double Emissivity = 0, Transmissivity = 0;
  double AverageTime = 0;  // the damping less the instrument's own 0.025 s
  int FailSafeItem = 0, AmbientItem = 0;
  double AmbientValue = 0;
  int HoldItem = 0;
  double HoldTime = 0, HoldTrigger = 0, HoldHysteresis = 0;
  int Unit = UnitCelsius;
  double UpperRange = 0, LowerRange = 0;
  int AlarmItem = 0;
  double AlarmUpper = 0, AlarmLower = 0;
};
constexpr double JVDampingOffset = 0.025;

TJVSetupFields JVFieldsOf(const TJVSetup& setup);
// shown: the setup the fields were filled from; what the fields did not
// change keeps its stored value (a damping below the offset stays).
TJVSetup JVSetupOf(const TJVSetupFields& fields, const TJVSetup& shown);
// Every temperature of the fields taken from one unit to the other.
void JVFieldsToUnit(TJVSetupFields& fields, int toUnit);

// ---- dates: "dd/mm/yy", years up to 80 in 20xx

std::string JVDateText(double date);
// False for a text that is no date; a text without digits is no date (0).
bool JVParseDate(const std::string& text, double& date);

// ---- approximation and loop current

constexpr TApproximationLimits JVApproximationLimits{0.1, 1.0};

constexpr std::array<double, 5> JVLoopCurrentPresets{4.0, 5.6, 12.0, 18.4, 20.0};
constexpr TValueLimits JVCustomCurrentLimits{4.0, 20.0};

struct TJVLoopCurrentButtons {
  bool Apply = true, Unlock = false, Cancel = true, CustomEdit = false;
};
// fixed: a current is applied and not released yet.
TJVLoopCurrentButtons JVLoopCurrentButtonsOf(bool fixed, bool custom);
// "12.00 mA to Oven applied" (maTo " mA to ", applied " applied").
std::string JVAppliedText(double mA, const std::string& caption, const std::string& maTo, const std::string& applied);
