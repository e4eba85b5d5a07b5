#pragma once
// The rules the instrument dialogs of every family share, without widgets:
// names, the polling-address list, temperature units, the hold functions
// behind the "Post Processing" list, the range limits and small formats.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TNexCustomDevice;

// ---- names

// The family's name as the operator sees it (its type text in the device
// registry; the code itself for a family that is not registered).
std::string FamilyDisplayName(const std::string& familyCode);
// formCaption + " " + family name + " - " + line caption + " : " + device caption.
std::string DeviceDialogCaption(const std::string& formCaption, const TNexCustomDevice& device);
// "Device Type:": the family name, " " and the model text from its sixth
// character on.
std::string DeviceTypeDisplayText(const std::string& familyCode, const std::string& identifier);

// ---- polling addresses

// The addresses a device may take: from 1 (from 0 on a line of one device)
// up to maxScanIdx, without those the other devices of the line use; the
// device's own address is always offered.
std::vector<int> PollingAddresses(int maxScanIdx, int64_t own, const std::vector<int64_t>& others);
// The same for a device on its line.
std::vector<int> PollingAddresses(const TNexCustomDevice& device);

// ---- temperature units (the instruments' codes)

constexpr int UnitCelsius = 32;
constexpr int UnitFahrenheit = 33;
// A temperature, and a temperature difference, taken from one unit to the other.
double TemperatureInUnit(double value, int fromUnit, int toUnit);
double DifferenceInUnit(double difference, int fromUnit, int toUnit);
// "°C" or "°F".
const char* UnitText(int unit);

// ---- hold functions

// The hold fields of a setup record.
struct THoldFields {
  double AverageTime = 0, PeakHoldTime = 0, ValleyHoldTime = 0;
  double HoldHysteresis = 0, AdvHoldAvgTime = 0, HoldThreshold = 0;
};

// The items of the "Post Processing" list.
enum TPostProcessing : int {
  ppOff,
  ppAverage,
  ppPeakHold,
  ppAdvPeakHold,
  ppAdvPeakHoldAvg,
  ppValleyHold,
  ppAdvValleyHold,
  ppAdvValleyHoldAvg,
};
constexpr int PostProcessingCount = 8;

// What the list and its fields show; the hysteresis as its absolute value.
struct TPostProcessingView {
  int Index = ppOff;
  double Time = 0, Hysteresis = 0, AdvTime = 0, Threshold = 0;
};
TPostProcessingView PostProcessingOf(const THoldFields& fields);
THoldFields HoldFieldsOf(const TPostProcessingView& view);

// Which fields the list's choice shows.
struct TPostProcessingFields {
  bool Time = false;        // labelled average time for ppAverage, else hold time
  bool Hysteresis = false;  // with the threshold
  bool AdvTime = false;
};
TPostProcessingFields PostProcessingFields(int index);

// ---- limits and formats

struct TValueLimits {
  double Min = 0, Max = 0;
};
// The range fields keep at least minSpan between them, inside the model's
// limits.
struct TRangeLimits {
  TValueLimits Lower, Upper;
};
TRangeLimits RangeLimits(double lowerLimit, double upperLimit, double minSpan, double lowerRange,
                         double upperRange);

// Average times are multiples of 0.025 s.
constexpr double AverageTimeStep = 0.025;
double RoundedToStep(double value, double step);

// (value - lower) / (upper - lower) x 100; 0 for a span below 0.001.
double PercentOfRange(double value, double lower, double upper);

// A field's hint: its minimum, " ... " and its maximum, one decimal.
std::string LimitsHint(const TValueLimits& limits);

// A table cell of digits and one decimal separator ("." or ","); a signed
// column also takes a leading minus. Partial texts ("", "-", "1.") pass.
bool TableEntryTextAllowed(std::string_view text, bool signedColumn);

// fileName with its extension replaced by (or given) ext (".dsqj").
std::string WithExtension(const std::string& fileName, const std::string& ext);
