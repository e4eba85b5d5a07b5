#include "families/zkv/ZKVcertificate.h"

#include <cstdio>

#include "families/DeviceDialogRules.h"
#include "families/zkv/ZKVdevice.h"
#include "recording/FormatProfile.h"

namespace {

using R = TZKVRecord;

constexpr const char* Degree = "\xC2\xB0";  // UTF-8
constexpr const char* Between = "  /  ";

std::string padLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

// The numbers of one check: the ambient temperature first, then pairs.
TZKVCertificate::TCheck checkOf(const TAsciiRecord& r, const TAsciiField& field, int numbers, int head) {
  TZKVCertificate::TCheck c;
  const int first = head * numbers;
  c.Ambient = ZKVReportBothUnits(r.Number(field, first), 1, 6);
  for (int k = 1; k + 1 < numbers; k += 2)
    c.Rows.emplace_back(ZKVReportBothUnits(r.Number(field, first + k), 1, 6),
                        ZKVReportBothUnits(r.Number(field, first + k + 1), 1, 6));
  return c;
}

}  // namespace

std::string ZKVReportTemperature(double value, int decimals, int width, bool fahrenheit) {
  return padLeft(FormatFixed(value, decimals, 15), width) + " " + Degree + (fahrenheit ? "F" : "C");
}

std::string ZKVReportBothUnits(double celsius, int decimals, int width) {
  return ZKVReportTemperature(celsius, decimals, width, false) + Between +
         ZKVReportTemperature(TemperatureInUnit(celsius, UnitCelsius, UnitFahrenheit), decimals, width, true);
}

std::vector<int> ZKVCertificateHeads(const TZKVdevice& box) {
  std::vector<int> heads;
  for (int h = 0; h < box.HeadCount(); ++h)
    if (box.HasCalibration(h)) heads.push_back(h);
  return heads;
}

TZKVCertificate ZKVCertificateOf(const TAsciiRecord& r, int head) {
  TZKVCertificate c;
  c.Title = "ZKV Sensing Head: Final Test Report";
  const int unit = r.Number(R::TempUnit) == UnitFahrenheit ? UnitFahrenheit : UnitCelsius;
  const double lower = TemperatureInUnit(r.Number(R::LowerLimit, head), unit, UnitCelsius);
  const double upper = TemperatureInUnit(r.Number(R::UpperLimit, head), unit, UnitCelsius);
  auto inF = [](double celsius) { return TemperatureInUnit(celsius, UnitCelsius, UnitFahrenheit); };
  const std::string range = ZKVReportTemperature(lower, 0, 5, false) + " to " +
                            ZKVReportTemperature(upper, 0, 5, false) + Between +
                            ZKVReportTemperature(inF(lower), 0, 5, true) + " to " +
                            ZKVReportTemperature(inF(upper), 0, 5, true);
  const TDateTimeParts when = DecodeDateTime(r.Number(R::CaliDateTime, head));
  char date[16], time[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", when.Year, when.Month, when.Day);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.Hour, when.Minute, when.Second);
  c.Fields = {{"Model:", r.Text(R::HeadUnitID, head)},
              {"Serial Number:", r.Text(R::HeadSerialNumber, head)},
              {"Firmware Revision:", FormatFixed(r.Number(R::HeadFirmwareRev, head), 2, 15)},
              {"Temperature Range:", range},
              {"Calibration Date:", date},
              {"Calibration Time:", time}};
  c.Checks = {checkOf(r, R::CaliVerifyLow, ZKVCaliLowNumbers, head),
              checkOf(r, R::CaliVerifyHigh, ZKVCaliHighNumbers, head)};
  return c;
}
