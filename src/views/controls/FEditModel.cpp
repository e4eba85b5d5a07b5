#include "views/controls/FEditModel.h"

#include <algorithm>
#include <cmath>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"

namespace {

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

bool ToNumber(const std::string& text, double& v) {
  double x = 0;
  if (!TextToFloat(text, x) || !std::isfinite(x))
    return false;
  v = x;
  return true;
}

}  // namespace

TFEditModel::TFEditModel() { Show(); }

std::string TFEditModel::Format(double v) const {
  return FFormat ? FFormat(v) : FormatFixed(v, FDecimals, 15);
}

void TFEditModel::Show() {
  FText = !FEnabled && FShowDisabledString ? FDisabledString : Format(FValue);
  FModified = false;
}

void TFEditModel::SetValue(double v) {
  if (!std::isfinite(v))
    return;
  v = Clamp(v, FMin, FMax);
  FValue = v;
  // Hold exactly what is shown; a text that does not read back (a unit or an
  // error word from the formatter) keeps the clamped value.
  ToNumber(Format(v), FValue);
  Show();
  if (OnValue)
    OnValue();
}

void TFEditModel::SetMin(double x) {
  if (!std::isfinite(x) || x == FMin)
    return;
  FMin = x;
  if (FValue < FMin)
    SetValue(FMin);
}

void TFEditModel::SetMax(double x) {
  if (!std::isfinite(x) || x == FMax)
    return;
  FMax = x;
  if (FValue > FMax)
    SetValue(FMax);
}

void TFEditModel::SetDecimals(int d) {
  d = std::clamp(d, 0, 18);
  if (d == FDecimals)
    return;
  FDecimals = d;
  Show();
}

void TFEditModel::SetFormatFunc(TFormatFunc f) {
  FFormat = std::move(f);
  Show();
}

void TFEditModel::SetEnabled(bool b) {
  if (b == FEnabled)
    return;
  FEnabled = b;
  Show();
}

void TFEditModel::SetShowDisabledString(bool b) {
  FShowDisabledString = b;
  Show();
}

void TFEditModel::SetDisabledString(const std::string& s) {
  FDisabledString = s;
  Show();
}

bool TFEditModel::AcceptsKey(char32_t ch) const {
  if (ch < 32 || ch == 127)
    return true;
  if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == ',' || ch == 'E' || ch == 'e')
    return true;
  std::string utf8;
  AppendUtf8(utf8, ch);
  return utf8 == TFormatProfile::Current().DecimalSeparator;
}

TFEditModel::TEdit TFEditModel::TextEdited(const std::string& text, int caret) {
  FModified = true;
  FText = text;
  caret = std::clamp(caret, 0, static_cast<int>(text.size()));
  if (text.empty() || text == "-" || text == "+" || text == FDisabledString)
    return {FText, caret};
  if (ToNumber(text, FValue))
    return {FText, caret};
  if (caret > 0) {
    // the whole UTF-8 sequence before the caret
    int start = caret - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    FText.erase(start, caret - start);
    caret = start;
  }
  return {FText, caret};
}

void TFEditModel::Commit() {
  double v = 0;
  if (FText.empty() || ToNumber(FText, v))
    SetValue(v);
  else
    SetValue(FValue);
}
