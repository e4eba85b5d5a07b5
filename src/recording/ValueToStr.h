#pragma once
// Display formatters of track values and the instrument error codes.

#include <string>

// Formats a value for display, in the current format profile.
using TValueToStrFunc = std::string (*)(double value);

// The formatters by their configuration code ("ValueToStrType"):
// 0 general, 5 significant digits; 1..4 fixed with 0..3 decimals;
// 5 fixed, 0 decimals from 1000.0 on, else 1 decimal;
// 6 the error-code text of an instrument error code, else fixed with
//   0 decimals above 1000.0, else 1 decimal.
// Fixed formats keep 5 significant digits and switch to the exponent form
// when the integer part needs more.
constexpr int ValueToStrCount = 7;
constexpr int ValueToStrDefault = 6;
// Any other code selects code 0.
TValueToStrFunc ValueToStrOf(int code);
// The code of a formatter; 0 for one that is not in the table.
int ValueToStrCode(TValueToStrFunc f);

// The error-code formatter shows numbers instead of texts while this is off
// (the record list writes numbers into its cells and files). On by default.
void SetErrorCodeTexts(bool on);
bool ErrorCodeTexts();

// Switches the error-code texts off for one scope.
class TErrorCodeTextsOff {
public:
  TErrorCodeTextsOff() : was_(ErrorCodeTexts()) { SetErrorCodeTexts(false); }
  ~TErrorCodeTextsOff() { SetErrorCodeTexts(was_); }
  TErrorCodeTextsOff(const TErrorCodeTextsOff&) = delete;
  TErrorCodeTextsOff& operator=(const TErrorCodeTextsOff&) = delete;

private:
  bool was_;
};

// Special values that instruments write into temperature fields. A value is
// taken for one when it lies in the error-code band and within 0.01 of it;
// the codes are tried in table order.
struct TInstrumentErrorCode {
  double Value;
  const char* Text;
};
constexpr TInstrumentErrorCode InstrumentErrorCodes[] = {
    {-999.9, "EEEE"}, {9999.0, "EHHH"}, {-999.0, "EUUU"}, {9999.1, "EIHH"}, {-999.1, "EIUU"},
    {9999.2, "ECHH"}, {-999.2, "ECUU"}, {-999.3, "EAAA"}, {-999.8, "EXXX"},
};
inline bool InErrorCodeBand(double value) { return value <= -900.0 || value >= 9000.0; }
// The code's text, or nullptr when the value is no error code.
const char* InstrumentErrorText(double value);
inline bool IsInstrumentErrorCode(double value) { return InstrumentErrorText(value) != nullptr; }
