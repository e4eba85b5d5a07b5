#include "families/DeviceDialogRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "recording/FormatProfile.h"
#include "recording/NexTracks.h"

// ---------------------------------------------------------------- names

std::string FamilyDisplayName(const std::string& familyCode) {
  for (const TDeviceRegistryEntry& e : DeviceRegistry())
    if (e.FamilyCode == familyCode) return TNexComSocket::DeviceTypeText(e.DefaultTypeText);
  return familyCode;
}

std::string DeviceDialogCaption(const std::string& formCaption, const TNexCustomDevice& device) {
  const std::string line = device.ComSocket() ? device.ComSocket()->Caption : std::string();
  return formCaption + " " + FamilyDisplayName(device.DevFamily) + " - " + line + " : " + device.Caption();
}

std::string DeviceTypeDisplayText(const std::string& familyCode, const std::string& identifier) {
  const std::string name = FamilyDisplayName(familyCode);
  return identifier.size() > 5 ? name + " " + identifier.substr(5) : name;
}

// ---------------------------------------------------------------- polling addresses

std::vector<int> PollingAddresses(int maxScanIdx, int64_t own, const std::vector<int64_t>& others) {
  std::vector<int> list;
  for (int a = others.empty() ? 0 : 1; a <= maxScanIdx; ++a)
    if (a == own || std::find(others.begin(), others.end(), a) == others.end()) list.push_back(a);
  if (own >= 0 && own <= INT32_MAX && std::find(list.begin(), list.end(), own) == list.end())
    list.insert(std::upper_bound(list.begin(), list.end(), static_cast<int>(own)), static_cast<int>(own));
  return list;
}

std::vector<int> PollingAddresses(const TNexCustomDevice& device) {
  TNexComSocket* line = device.ComSocket();
  if (!line) return PollingAddresses(0, device.DevAddrNo(), {});
  std::vector<int64_t> others;
  for (int i = 0; i < line->DeviceCount(); ++i)
    if (TNexCustomDevice* d = line->Devices(i); d && d != &device) others.push_back(d->DevAddrNo());
  return PollingAddresses(line->MaxScanIdx, device.DevAddrNo(), others);
}

// ---------------------------------------------------------------- units

double TemperatureInUnit(double value, int fromUnit, int toUnit) {
  if (fromUnit == toUnit) return value;
  return ConvertedTemperature(value, toUnit == UnitFahrenheit);
}

double DifferenceInUnit(double difference, int fromUnit, int toUnit) {
  if (fromUnit == toUnit) return difference;
  return toUnit == UnitFahrenheit ? difference * 9.0 / 5.0 : difference * 5.0 / 9.0;
}

const char* UnitText(int unit) { return unit == UnitFahrenheit ? "\xC2\xB0" "F" : "\xC2\xB0" "C"; }

// ---------------------------------------------------------------- hold functions

TPostProcessingView PostProcessingOf(const THoldFields& f) {
  TPostProcessingView v;
  v.Threshold = f.HoldThreshold;
  v.Hysteresis = std::fabs(f.HoldHysteresis);
  v.AdvTime = f.AdvHoldAvgTime;
  const bool valley = f.HoldHysteresis < 0;
  if (f.AdvHoldAvgTime != 0) {
    v.Index = valley ? ppAdvValleyHoldAvg : ppAdvPeakHoldAvg;
  } else if (f.HoldHysteresis != 0) {
    v.Index = valley ? ppAdvValleyHold : ppAdvPeakHold;
  } else if (f.AverageTime != 0) {
    v.Index = ppAverage;
    v.Time = f.AverageTime;
  } else if (f.ValleyHoldTime != 0) {
    v.Index = ppValleyHold;
    v.Time = f.ValleyHoldTime;
  } else if (f.PeakHoldTime != 0) {
    v.Index = ppPeakHold;
    v.Time = f.PeakHoldTime;
  }
  return v;
}

THoldFields HoldFieldsOf(const TPostProcessingView& v) {
  THoldFields f;
  f.HoldThreshold = v.Threshold;
  switch (v.Index) {
    case ppAverage: f.AverageTime = v.Time; break;
    case ppPeakHold: f.PeakHoldTime = v.Time; break;
    case ppValleyHold: f.ValleyHoldTime = v.Time; break;
    case ppAdvPeakHoldAvg: f.AdvHoldAvgTime = v.AdvTime; [[fallthrough]];
    case ppAdvPeakHold: f.HoldHysteresis = std::fabs(v.Hysteresis); break;
    case ppAdvValleyHoldAvg: f.AdvHoldAvgTime = v.AdvTime; [[fallthrough]];
    case ppAdvValleyHold: f.HoldHysteresis = -std::fabs(v.Hysteresis); break;
    default: break;
  }
  return f;
}

TPostProcessingFields PostProcessingFields(int index) {
  TPostProcessingFields f;
  f.Time = index == ppAverage || index == ppPeakHold || index == ppValleyHold;
  f.Hysteresis = index == ppAdvPeakHold || index == ppAdvPeakHoldAvg || index == ppAdvValleyHold ||
                 index == ppAdvValleyHoldAvg;
  f.AdvTime = index == ppAdvPeakHoldAvg || index == ppAdvValleyHoldAvg;
  return f;
}

// ---------------------------------------------------------------- limits and formats

TRangeLimits RangeLimits(double lowerLimit, double upperLimit, double minSpan, double lowerRange,
                         double upperRange) {
  TRangeLimits r;
  r.Lower = {lowerLimit, std::max(lowerLimit, upperRange - minSpan)};
  r.Upper = {std::min(upperLimit, lowerRange + minSpan), upperLimit};
  return r;
}

double RoundedToStep(double value, double step) { return step > 0 ? std::round(value / step) * step : value; }

double PercentOfRange(double value, double lower, double upper) {
  const double span = upper - lower;
  return std::fabs(span) < 0.001 ? 0.0 : (value - lower) / span * 100.0;
}

std::string LimitsHint(const TValueLimits& limits) {
  return FormatFixed(limits.Min, 1) + " ... " + FormatFixed(limits.Max, 1);
}

bool TableEntryTextAllowed(std::string_view text, bool signedColumn) {
  if (signedColumn && !text.empty() && text.front() == '-') text.remove_prefix(1);
  bool separator = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') continue;
    if ((c == '.' || c == ',') && !separator) {
      separator = true;
      continue;
    }
    return false;
  }
  return true;
}

std::string WithExtension(const std::string& fileName, const std::string& ext) {
  return std::filesystem::path(fileName).replace_extension(ext).string();
}
