#pragma once

// How numbers, dates and times look to the operator. One profile, taken from
// the user's locale at start, is used by every display formatter and by the
// fractional numbers of configuration files. Numbers on the wire never use it.

#include <string>
#include <string_view>

struct TFormatProfile {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string DateSeparator = ".";
  std::string TimeSeparator = ":";
  // Patterns for FormatDateTime: d dd m mm yy yyyy h hh n nn s ss z zzz,
  // "AM/PM" "am/pm", '/' = DateSeparator, ':' = TimeSeparator, quoted text.
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";

  // From the user's environment (LC_ALL / LC_NUMERIC / LC_TIME / LANG).
  // Fields the locale does not give keep the values of Pinned().
  static TFormatProfile FromLocale();
  // Fixed profile for tests: "." decimal, "," thousands, dd.mm.yyyy, hh:nn:ss.
  static TFormatProfile Pinned();

  // The process-wide profile. Pinned() until SetCurrent is called; the
  // program sets it once at start, before any worker thread runs.
  static const TFormatProfile& Current();
  static void SetCurrent(const TFormatProfile& profile);
};

// ---- Numbers ----------------------------------------------------------------
// Rounding is half away from zero on the value's decimal digits (15 significant
// digits of the double), so 0.15 gives "0.2" with one decimal.

// Fixed notation: at most `precision` significant digits, then padded with
// zeros to `decimals` decimals. When the integer part needs more than
// `precision` digits the exponent form d.ddddE+XX is used (precision digits).
std::string FormatFixed(double value, int decimals, int precision = 5,
                        const TFormatProfile& fp = TFormatProfile::Current());

// General notation: at most `precision` significant digits without trailing
// zeros; exponent form (trailing mantissa zeros dropped, "1.5E+07") when the
// value is below 1E-5 or its integer part needs more than `precision` digits.
std::string FormatGeneral(double value, int precision = 5,
                          const TFormatProfile& fp = TFormatProfile::Current());

// Shortest text that reads back to the same double / float, with the profile's
// decimal separator and no thousand separators (configuration files).
std::string FloatToText(double value, const TFormatProfile& fp = TFormatProfile::Current());
std::string FloatToText(float value, const TFormatProfile& fp = TFormatProfile::Current());

// Reads a number written with '.' or ',' as decimal separator (surrounding
// blanks allowed, an exponent allowed). False, and `out` untouched, when the
// text is not one finite number ("nan" and "inf" are none).
bool TextToFloat(std::string_view text, double& out);

// ---- Date-times ---------------------------------------------------------------
// A date-time is a double: days since 1899-12-30 00:00 local time, the fraction
// being the time of day (one second = 1/86400).
constexpr double MSecsPerDay = 86400000.0;

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// False for an impossible date or time.
bool EncodeDate(int year, int month, int day, double& out);
bool EncodeTime(int hour, int minute, int second, int milliSecond, double& out);
// A date-time in the years 1 to 9999 (false for NaN and infinities).
bool IsValidDateTime(double dateTime);
// Rounded to the millisecond. A date-time that is not valid gives the
// default parts (1899-12-30 00:00).
TDateTimeParts DecodeDateTime(double dateTime);
double EncodeDateTime(const TDateTimeParts& parts);  // parts must be valid
// The current local time.
double DateTimeNow();

// Pattern tokens as described at TFormatProfile::ShortDateFormat.
std::string FormatDateTime(std::string_view pattern, double dateTime,
                           const TFormatProfile& fp = TFormatProfile::Current());
std::string DateToText(double dateTime, const TFormatProfile& fp = TFormatProfile::Current());
std::string TimeToText(double dateTime, const TFormatProfile& fp = TFormatProfile::Current());
// Date, one blank, time.
std::string DateTimeToText(double dateTime, const TFormatProfile& fp = TFormatProfile::Current());

// Readers take the numbers in the order of the profile's patterns; any
// non-digit separates them. A date without a year takes the current year, a
// two-digit year the nearest one in a century around today. A time needs hours
// and minutes; seconds, milliseconds and AM/PM are optional.
bool TextToDate(std::string_view text, double& out, const TFormatProfile& fp = TFormatProfile::Current());
bool TextToTime(std::string_view text, double& out, const TFormatProfile& fp = TFormatProfile::Current());
// Date, blanks, time (the time may be left out).
bool TextToDateTime(std::string_view text, double& out, const TFormatProfile& fp = TFormatProfile::Current());
