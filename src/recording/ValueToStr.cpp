#include "recording/ValueToStr.h"

#include <cmath>

#include "recording/FormatProfile.h"

namespace {

bool errorCodeTexts = true;

std::string general5(double v) { return FormatGeneral(v, 5); }
std::string fixed0(double v) { return FormatFixed(v, 0, 5); }
std::string fixed1(double v) { return FormatFixed(v, 1, 5); }
std::string fixed2(double v) { return FormatFixed(v, 2, 5); }
std::string fixed3(double v) { return FormatFixed(v, 3, 5); }
std::string fixedAuto(double v) { return FormatFixed(v, v >= 1000.0 ? 0 : 1, 5); }
std::string errorCode(double v) {
  if (errorCodeTexts)
    if (const char* text = InstrumentErrorText(v)) return text;
  return FormatFixed(v, v > 1000.0 ? 0 : 1, 5);
}

constexpr TValueToStrFunc formatters[ValueToStrCount] = {general5, fixed0, fixed1, fixed2,
                                                          fixed3,   fixedAuto, errorCode};

}  // namespace

TValueToStrFunc ValueToStrOf(int code) {
  return (code >= 0 && code < ValueToStrCount) ? formatters[code] : formatters[0];
}

int ValueToStrCode(TValueToStrFunc f) {
  for (int i = 0; i < ValueToStrCount; ++i)
    if (formatters[i] == f) return i;
  return 0;
}

void SetErrorCodeTexts(bool on) { errorCodeTexts = on; }
bool ErrorCodeTexts() { return errorCodeTexts; }

const char* InstrumentErrorText(double value) {
  if (!InErrorCodeBand(value)) return nullptr;
  for (const TInstrumentErrorCode& c : InstrumentErrorCodes)
    if (std::fabs(value - c.Value) <= 0.01) return c.Text;
  return nullptr;
}
