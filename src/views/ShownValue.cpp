#include "views/ShownValue.h"

#include <cmath>

#include "recording/FormatProfile.h"

TShownValue ShownValue(double value, TValueToStrFunc formatter, const std::string& unit) {
  if (!std::isfinite(value))
    return {"????", true};
  const bool error = InErrorCodeBand(value);
  const TValueToStrFunc f = error || !formatter ? ValueToStrOf(ValueToStrDefault) : formatter;
  TShownValue shown;
  try {
    shown.Text = f(value);
  } catch (...) {
    return {"????", true};
  }
  shown.Error = error;
  double back = 0;
  if (!error && TextToFloat(shown.Text, back))
    shown.Text += unit;
  return shown;
}
