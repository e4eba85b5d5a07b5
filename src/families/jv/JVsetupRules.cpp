#include "families/jv/JVsetupRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <span>

#include "families/jv/JVdialogTexts.h"
#include "recording/FormatProfile.h"

namespace {

uint8_t codeOf(std::span<const uint8_t> codes, int item) {
  return item >= 0 && static_cast<size_t>(item) < codes.size() ? codes[static_cast<size_t>(item)] : codes[0];
}

// The items of the alarm list that watch the internal temperature.
bool internalAlarm(int alarmItem) { return alarmItem == 3 || alarmItem == 4; }

// The internal-temperature alarm's range, 0..70 °C.
TValueLimits internalRange(int unit) {
  return {TemperatureInUnit(0, UnitCelsius, unit), TemperatureInUnit(70, UnitCelsius, unit)};
}

double averageTimeOf(float damping) {
  return std::max(0.0, std::round((damping - JVDampingOffset) * 1000.0) / 1000.0);
}

}  // namespace

int JVAlarmModeItems(uint8_t devRev) { return devRev > 3 ? 5 : 3; }
int JVHoldModeItems(uint8_t devRev) { return devRev > 4 ? 7 : 3; }

TJVSetupEnabling JVSetupEnablingOf(uint8_t softwareRev, uint8_t devRev, int holdItem, int ambientItem,
                                   int alarmItem) {
  TJVSetupEnabling e;
  e.Texts = softwareRev > 6;
  e.FailSafe = devRev > 3;
  e.HoldTime = holdItem == 1 || holdItem == 2 || holdItem == 5 || holdItem == 6;
  e.HoldTrigger = devRev > 4 && holdItem >= 3 && holdItem <= 6;
  e.AmbientValue = ambientItem == 1;
  e.AlarmLimits = alarmItem != 0;
  return e;
}

std::string JVDeviceText(const std::string& typed) {
  std::string out;
  for (char c : typed) {
    const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < 96) out += static_cast<char>(u);
  }
  return out;
}

std::vector<int> JVPollingAddresses(bool tagMode, int own, const std::vector<int>& others) {
  if (tagMode) return {own};
  std::vector<int> list;
  for (int a = 0; a <= 15; ++a)
    if (a == own || std::find(others.begin(), others.end(), a) == others.end()) list.push_back(a);
  return list;
}

TJVAlarmLimits JVAlarmLimitsOf(int alarmItem, int unit, TValueLimits sensor, double upperValue, double lowerValue) {
  const TValueLimits range = internalAlarm(alarmItem) ? internalRange(unit) : sensor;
  TJVAlarmLimits l;
  l.Upper = l.Lower = range;
  l.UpperValue = upperValue < range.Min || upperValue > range.Max ? range.Max : upperValue;
  l.LowerValue = lowerValue < range.Min || lowerValue > range.Max ? range.Min : lowerValue;
  // Crossed limits would leave no value either field could take.
  l.LowerValue = std::min(l.LowerValue, l.UpperValue);
  JVCrossBounds(l);
  return l;
}

void JVCrossBounds(TJVAlarmLimits& l) {
  l.Upper.Min = std::max(l.Lower.Min, l.LowerValue);
  l.Lower.Max = std::min(l.Upper.Max, l.UpperValue);
}

TJVSetupFields JVFieldsOf(const TJVSetup& s) {
  TJVSetupFields f;
  f.PollAddr = s.PollAddr;
  f.Tag = s.DevTag;
  f.Descriptor = s.DevDescriptor;
  f.Message = s.DevMessage;
  f.Date = s.DevDate;
  f.Emissivity = s.Emissivity;
  f.Transmissivity = s.Transmissivity;
  f.AverageTime = averageTimeOf(s.PVdampingValue);
  f.FailSafeItem = JVItemOfCode(JVFailSafeModeCodes, s.FailSafeMode);
  f.AmbientItem = JVItemOfCode(JVAmbientControlCodes, s.AmbientControl);
  f.AmbientValue = s.AmbientValue;
  f.HoldItem = JVItemOfCode(JVHoldModeCodes, s.HoldMode);
  f.HoldTime = s.HoldTime;
  f.HoldTrigger = s.HoldTriggerTemp;
  f.HoldHysteresis = s.HoldHysterese;
  f.Unit = codeOf(JVUnitCodes, JVItemOfCode(JVUnitCodes, s.UnitCode));
  f.UpperRange = s.PVupperRange;
  f.LowerRange = s.PVlowerRange;
  f.AlarmItem = JVItemOfCode(JVAlarmModeCodes, s.AlarmMode);
  f.AlarmUpper = s.AlarmUpperLimit;
  f.AlarmLower = s.AlarmLowerLimit;
  return f;
}

TJVSetup JVSetupOf(const TJVSetupFields& f, const TJVSetup& shown) {
  TJVSetup s = shown;
  s.PollAddr = static_cast<uint8_t>(f.PollAddr);
  s.DevTag = JVCut(f.Tag, JVTagLength);
  s.DevDescriptor = JVCut(f.Descriptor, JVDescriptorLength);
  s.DevMessage = JVCut(f.Message, JVMessageLength);
  s.DevDate = f.Date;
  s.Emissivity = static_cast<float>(f.Emissivity);
  s.Transmissivity = static_cast<float>(f.Transmissivity);
  if (std::fabs(f.AverageTime - averageTimeOf(shown.PVdampingValue)) >= 0.0005)
    s.PVdampingValue = static_cast<float>(f.AverageTime + JVDampingOffset);
  s.FailSafeMode = codeOf(JVFailSafeModeCodes, f.FailSafeItem);
  s.AmbientControl = codeOf(JVAmbientControlCodes, f.AmbientItem);
  s.AmbientValue = static_cast<float>(f.AmbientValue);
  s.HoldMode = codeOf(JVHoldModeCodes, f.HoldItem);
  s.HoldTime = static_cast<float>(f.HoldTime);
  s.HoldTriggerTemp = static_cast<float>(f.HoldTrigger);
  s.HoldHysterese = static_cast<float>(f.HoldHysteresis);
  s.UnitCode = static_cast<uint8_t>(f.Unit);
  s.PVupperRange = static_cast<float>(f.UpperRange);
  s.PVlowerRange = static_cast<float>(f.LowerRange);
  s.AlarmMode = codeOf(JVAlarmModeCodes, f.AlarmItem);
  s.AlarmUpperLimit = static_cast<float>(f.AlarmUpper);
  s.AlarmLowerLimit = static_cast<float>(f.AlarmLower);
  return s;
}

void JVFieldsToUnit(TJVSetupFields& f, int toUnit) {
  if (toUnit == f.Unit) return;
  for (double* t : {&f.AmbientValue, &f.HoldTrigger, &f.UpperRange, &f.LowerRange, &f.AlarmUpper, &f.AlarmLower})
    *t = TemperatureInUnit(*t, f.Unit, toUnit);
  f.HoldHysteresis = DifferenceInUnit(f.HoldHysteresis, f.Unit, toUnit);
  f.Unit = toUnit;
}

std::string JVDateText(double date) {
  if (date == 0 || !IsValidDateTime(date)) return {};
  const TDateTimeParts d = DecodeDateTime(date);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.Day % 100, d.Month % 100, d.Year % 100);
  return text;
}

bool JVParseDate(const std::string& text, double& date) {
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  if (digits.empty()) {
    date = 0;
    return true;
  }
  if (digits.size() != 6) return false;
  const int day = std::stoi(digits.substr(0, 2)), month = std::stoi(digits.substr(2, 2)),
            year = std::stoi(digits.substr(4, 2));
  return EncodeDate(year <= 80 ? 2000 + year : 1900 + year, month, day, date);
}

TJVLoopCurrentButtons JVLoopCurrentButtonsOf(bool fixed, bool custom) {
  TJVLoopCurrentButtons b;
  b.Unlock = fixed;
  b.Cancel = !fixed;
  b.CustomEdit = custom;
  return b;
}

std::string JVAppliedText(double mA, const std::string& caption, const std::string& maTo, const std::string& applied) {
  return FormatFixed(mA, 2) + maTo + caption + applied;
}
