#pragma once

#include <functional>
#include <string>

// The logic of the numeric edit field: which keys it takes, how typed text
// becomes a value, and the clamped, formatted value it commits.
class TFEditModel {
public:
  using TFormatFunc = std::function<std::string(double)>;

  TFEditModel();

  double Min() const { return FMin; }
  double Max() const { return FMax; }
  double Value() const { return FValue; }
  int Decimals() const { return FDecimals; }
  bool Enabled() const { return FEnabled; }
  bool ShowDisabledString() const { return FShowDisabledString; }
  const std::string& DisabledString() const { return FDisabledString; }
  // The text the field shows (UTF-8).
  const std::string& Text() const { return FText; }

  // A value outside a new bound moves to it (and fires OnValue).
  void SetMin(double x);
  void SetMax(double x);
  // Clamps, shows the value formatted and then holds what is shown; fires
  // OnValue once.
  void SetValue(double v);
  void SetDecimals(int d);
  // The dialog's own formatting (for example temperatures); null for the
  // fixed format with Decimals decimals.
  void SetFormatFunc(TFormatFunc f);
  void SetEnabled(bool b);
  void SetShowDisabledString(bool b);
  void SetDisabledString(const std::string& s);

  // Typing: control characters, digits, "+", "-", ".", ",", "E", "e" and the
  // profile's decimal separator; anything else is refused (with a beep).
  bool AcceptsKey(char32_t ch) const;

  // The text after a keystroke, caret as a byte offset into it. A text that
  // is a number is taken into Value at once (without range check); one that
  // is not loses the character before the caret. Empty, "-", "+" and the
  // disabled string are left alone.
  struct TEdit {
    std::string Text;
    int Caret;
  };
  TEdit TextEdited(const std::string& text, int caret);

  // Enter, or leaving the field after typing: the text becomes the value
  // (empty gives 0). A text that is no number keeps the current value.
  void Commit();
  bool Modified() const { return FModified; }

  std::function<void()> OnValue;

private:
  void Show();
  std::string Format(double v) const;

  double FMin = 0.0;
  double FMax = 100.0;
  double FValue = 0.0;
  int FDecimals = 1;
  bool FEnabled = true;
  bool FShowDisabledString = false;
  std::string FDisabledString;
  TFormatFunc FFormat;
  std::string FText;
  bool FModified = false;
};
