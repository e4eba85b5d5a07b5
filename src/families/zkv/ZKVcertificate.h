#pragma once
// The calibration certificate ("Final Test Report") of one sensing head, as
// texts: what the certificate dialog lays out on its page and prints.
// Temperatures are shown in °C and °F; the model limits come in the box's
// unit, the calibration checks in °C.

#include <string>
#include <utility>
#include <vector>

class TAsciiRecord;
class TZKVdevice;

struct TZKVCertificate {
  // One check at an ambient temperature: rows of black body temperature
  // and instrument reading.
  struct TCheck {
    std::string Ambient;
    std::vector<std::pair<std::string, std::string>> Rows;
  };
  std::string Title;
  // "Model:", "Serial Number:", "Firmware Revision:", "Temperature Range:",
  // "Calibration Date:", "Calibration Time:" and their values.
  std::vector<std::pair<std::string, std::string>> Fields;
  std::vector<TCheck> Checks;  // at 23 °C, then at 80 °C
};

// The head indexes that have a certificate: those whose calibration data
// was read (the others hold zeros never read).
std::vector<int> ZKVCertificateHeads(const TZKVdevice& box);

// The certificate of the head with index `head` in record.
TZKVCertificate ZKVCertificateOf(const TAsciiRecord& record, int head);

// "  -40 °C": a temperature right-aligned in `width` characters with
// `decimals`, then the unit.
std::string ZKVReportTemperature(double value, int decimals, int width, bool fahrenheit);
// The same temperature (°C) in °C and in °F: «  100.0 °C  /    212.0 °F».
std::string ZKVReportBothUnits(double celsius, int decimals, int width);
