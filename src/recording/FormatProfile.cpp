#include "recording/FormatProfile.h"

#include "recording/IniFile.h"
#include "recording/NameCompare.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

TFormatProfile& currentProfile() {
  static TFormatProfile profile = TFormatProfile::Pinned();
  return profile;
}

// ---- Decimal digits -------------------------------------------------------------

// |value| = 0.d1d2d3... x 10^(Exp + 1): Digits[0] stands at 10^Exp.
struct TDecimal {
  std::string Digits;
  int Exp = 0;
  bool Zero() const { return Digits.find_first_not_of('0') == std::string::npos; }
};

constexpr int kSourceDigits = 15;

__extension__ typedef unsigned __int128 TWide;

constexpr std::array<TWide, 23> kPowersOfTen = [] {
  std::array<TWide, 23> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// a > 0 as n * 10^(exp10 - 14) with n of 15 digits, in integers: a = m / 2^shift,
// n = a * 10^k rounded to nearest (ties to even, as printf's "%.14e"). False
// for magnitudes the 128 bits do not hold.
bool digitsInIntegers(double a, std::uint64_t& n, int& exp10) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int shift = 1075 - biased;
  if (shift < 1 || shift > 120) return false;
  // floor(log10(2^(e - 1))) for a in [2^(e - 1), 2^e): the true exponent or one less.
  exp10 = ((biased - 1023) * 78913) >> 18;
  const TWide one = 1, low = kPowersOfTen[kSourceDigits - 1], high = kPowersOfTen[kSourceDigits];
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = kSourceDigits - 1 - exp10;
    if (k < 0 || k >= static_cast<int>(kPowersOfTen.size())) return false;
    const TWide p = m * kPowersOfTen[static_cast<size_t>(k)];
    TWide q = p >> shift;
    const TWide rest = p & ((one << shift) - 1), half = one << (shift - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
    if (q < low) {
      --exp10;
    } else if (q >= high) {
      ++exp10;
    } else {
      n = static_cast<std::uint64_t>(q);
      return true;
    }
  }
  return false;
}

// The decimal digits of v, two a division; returns their count.
int digitsOf(std::uint64_t v, char (&buf)[20]) {
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char tmp[20];
  int i = 20;
  for (; v >= 100; v /= 100) {
    i -= 2;
    std::memcpy(tmp + i, pairs + 2 * (v % 100), 2);
  }
  if (v >= 10) {
    i -= 2;
    std::memcpy(tmp + i, pairs + 2 * v, 2);
  } else {
    tmp[--i] = static_cast<char>('0' + v);
  }
  std::memcpy(buf, tmp + i, static_cast<size_t>(20 - i));
  return 20 - i;
}

TDecimal decimalOf(double value) {
  TDecimal d;
  if (value == 0.0) {
    d.Digits.assign(kSourceDigits, '0');
    return d;
  }
  // The text printf's "%.14e" gives, at a fraction of its cost (the record
  // list formats every value of every line).
  std::uint64_t n = 0;
  if (digitsInIntegers(std::fabs(value), n, d.Exp)) {
    char buf[20];
    d.Digits.assign(buf, static_cast<size_t>(digitsOf(n, buf)));
    return d;
  }
  char buf[40];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, kSourceDigits - 1);
  *r.ptr = '\0';
  char* e = std::find(buf, r.ptr, 'e');
  d.Digits.assign(1, buf[0]);
  d.Digits.append(buf + 2, e);
  d.Exp = std::atoi(e + 1);
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero. keep may be 0
// (only a carry into a new leading digit can survive) or negative (zero).
TDecimal rounded(TDecimal d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) return d;
  if (keep < 0) {
    d.Digits.assign(1, '0');
    return d;
  }
  const bool up = d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
    if (i >= 0) {
      ++d.Digits[i];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      d.Digits.pop_back();
      if (d.Digits.empty()) d.Digits.assign(1, '1');
      ++d.Exp;
    }
  }
  if (d.Digits.empty()) d.Digits.assign(1, '0');
  return d;
}

char digitAt(const TDecimal& d, int power)  // digit standing at 10^power
{
  const int i = d.Exp - power;
  return (i >= 0 && i < static_cast<int>(d.Digits.size())) ? d.Digits[i] : '0';
}

std::string nonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string exponentForm(double value, int precision, bool stripZeros, const TFormatProfile& fp) {
  const TDecimal d = rounded(decimalOf(value), precision);
  std::string mantissa = d.Digits.substr(1);
  mantissa.resize(precision - 1, '0');
  if (stripZeros) mantissa.erase(mantissa.find_last_not_of('0') + 1);
  std::string out = value < 0 && !d.Zero() ? "-" : "";
  out += d.Digits[0];
  if (!mantissa.empty()) out += fp.DecimalSeparator + mantissa;
  const int e = d.Zero() ? 0 : d.Exp;
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return out + buf;
}

std::string fixedForm(double value, const TDecimal& d, int decimals, const TFormatProfile& fp) {
  const bool zero = d.Zero();
  std::string out;
  out.reserve(static_cast<size_t>(2 + std::max(d.Exp, 0) + decimals) + fp.DecimalSeparator.size());
  if (value < 0 && !zero) out.push_back('-');
  if (d.Exp < 0 || zero) {
    out.push_back('0');
  } else {
    for (int p = d.Exp; p >= 0; --p) out.push_back(digitAt(d, p));
  }
  if (decimals > 0) {
    out += fp.DecimalSeparator;
    for (int k = 1; k <= decimals; ++k) out.push_back(zero ? '0' : digitAt(d, -k));
  }
  return out;
}

// ---- Calendar -------------------------------------------------------------------

constexpr long long kEpochOffset = 25569;  // 1899-12-30 is 25569 days before 1970-01-01

long long daysFromCivil(long long y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

int currentYear() { return DecodeDateTime(DateTimeNow()).Year; }

// ---- Patterns -------------------------------------------------------------------

// Field letters of a pattern in the order they appear (quoted text skipped).
std::string fieldOrder(std::string_view pattern, std::string_view letters) {
  std::string order;
  char quote = 0;
  for (char c : pattern) {
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (letters.find(l) != std::string_view::npos && order.find(l) == std::string::npos) order += l;
  }
  return order;
}

struct TNumberRun {
  long long Value;
  int Length;
  size_t End;
};

std::vector<TNumberRun> numberRuns(std::string_view text) {
  std::vector<TNumberRun> runs;
  size_t i = 0;
  while (i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    TNumberRun r{0, 0, 0};
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      if (r.Length < 9) r.Value = r.Value * 10 + (text[i] - '0');
      ++r.Length;
      ++i;
    }
    r.End = i;
    runs.push_back(r);
  }
  return runs;
}

bool hasLetters(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Removes the first occurrence of `word` (ignoring case); true when found.
bool takeWord(std::string& text, const std::string& word) {
  if (word.empty()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (StartsWithNoCase(std::string_view(text).substr(i), word)) {
      text.erase(i, word.size());
      return true;
    }
  }
  return false;
}

// ---- Locale ---------------------------------------------------------------------

// Turns a strftime date or time format into our pattern. The first literal
// between two fields becomes the separator; other literals are quoted.
bool convertLocaleFormat(std::string_view fmt, char sepToken, std::string_view ampm, std::string& pattern,
                         std::string& separator) {
  std::string out, literal;
  bool haveField = false;
  auto flushLiteral = [&](bool beforeField) {
    if (literal.empty()) return;
    if (haveField && beforeField && separator.empty()) separator = literal;
    if (haveField && beforeField && literal == separator) {
      out += sepToken;
    } else {
      const char quote = literal.find('"') == std::string::npos ? '"' : '\'';
      out += quote + literal + quote;
    }
    literal.clear();
  };
  std::string expanded(fmt);
  for (size_t i = 0; i < expanded.size(); ++i) {
    const char c = expanded[i];
    if (c != '%' || i + 1 >= expanded.size()) {
      literal += c;
      continue;
    }
    char f = expanded[++i];
    while ((f == 'E' || f == 'O' || f == '-' || f == '_' || f == '0' || f == '^' || f == '#') &&
           i + 1 < expanded.size())
      f = expanded[++i];
    std::string field;
    switch (f) {
      case 'd':
        field = "dd";
        break;
      case 'e':
        field = "d";
        break;
      case 'm':
        field = "mm";
        break;
      case 'y':
        field = "yy";
        break;
      case 'Y':
        field = "yyyy";
        break;
      case 'H':
      case 'I':
        field = "hh";
        break;
      case 'k':
      case 'l':
        field = "h";
        break;
      case 'M':
        field = "nn";
        break;
      case 'S':
        field = "ss";
        break;
      case 'p':
      case 'P':
        field = "AM/PM";
        break;
      case 'F':
        expanded.replace(i - 1, 2, "%Y-%m-%d");
        i -= 2;
        continue;
      case 'D':
        expanded.replace(i - 1, 2, "%m/%d/%y");
        i -= 2;
        continue;
      case 'T':
        expanded.replace(i - 1, 2, "%H:%M:%S");
        i -= 2;
        continue;
      case 'R':
        expanded.replace(i - 1, 2, "%H:%M");
        i -= 2;
        continue;
      case 'r':
        expanded.replace(i - 1, 2, std::string(ampm));
        i -= 2;
        continue;
      case '%':
        literal += '%';
        continue;
      case 'n':
      case 't':
        literal += ' ';
        continue;
      default:
        return false;  // names of months or days: not a numeric format
    }
    const bool ampmField = f == 'p' || f == 'P';
    flushLiteral(!ampmField);
    out += field;
    if (!ampmField) haveField = true;
  }
  flushLiteral(false);
  pattern = out;
  return haveField;
}

}  // namespace

// ---- Profile ------------------------------------------------------------------------

TFormatProfile TFormatProfile::Pinned() { return TFormatProfile{}; }

TFormatProfile TFormatProfile::FromLocale() {
  TFormatProfile fp = Pinned();
  locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (!loc) return fp;
  auto info = [loc](nl_item item) {
    const char* s = nl_langinfo_l(item, loc);
    return DecodeText(s ? s : "");  // a legacy 8-bit locale gives Windows-1252
  };
  if (const std::string dec = info(RADIXCHAR); !dec.empty()) fp.DecimalSeparator = dec;
  fp.ThousandSeparator = info(THOUSEP);
  if (fp.ThousandSeparator == fp.DecimalSeparator) fp.ThousandSeparator.clear();
  const std::string am = info(AM_STR), pm = info(PM_STR);
  if (!am.empty() && !pm.empty()) {
    fp.TimeAMString = am;
    fp.TimePMString = pm;
  }
  std::string pattern, sep;
  if (convertLocaleFormat(info(D_FMT), '/', "", pattern, sep) && !sep.empty()) {
    fp.ShortDateFormat = pattern;
    fp.DateSeparator = sep;
  }
  pattern.clear();
  sep.clear();
  if (convertLocaleFormat(info(T_FMT), ':', info(T_FMT_AMPM), pattern, sep) && !sep.empty()) {
    fp.LongTimeFormat = pattern;
    fp.TimeSeparator = sep;
  }
  freelocale(loc);
  return fp;
}

const TFormatProfile& TFormatProfile::Current() { return currentProfile(); }

void TFormatProfile::SetCurrent(const TFormatProfile& profile) { currentProfile() = profile; }

// ---- Numbers ------------------------------------------------------------------------

std::string FormatFixed(double value, int decimals, int precision, const TFormatProfile& fp) {
  if (!std::isfinite(value)) return nonFinite(value);
  precision = std::clamp(precision, 1, kSourceDigits);
  decimals = std::clamp(decimals, 0, 18);
  std::uint64_t n = 0;
  int exp10 = 0;
  if (value == 0.0 || !digitsInIntegers(std::fabs(value), n, exp10)) {
    TDecimal d = decimalOf(value);
    d = rounded(d, std::min(precision, d.Exp + 1 + decimals));
    if (!d.Zero() && d.Exp + 1 > precision) return exponentForm(value, precision, false, fp);
    return fixedForm(value, d, decimals, fp);
  }
  // As above in integers: keep digits of n rounded half away from zero, the
  // last standing at 10^scale.
  const int keep = std::min(precision, exp10 + 1 + decimals);
  int scale = exp10 + 1 - kSourceDigits;
  if (keep < 0) {
    n = 0;
  } else if (keep < kSourceDigits) {
    const auto div = static_cast<std::uint64_t>(kPowersOfTen[static_cast<size_t>(kSourceDigits - keep)]);
    n = n / div + (n % div >= div / 2 ? 1 : 0);
    scale = exp10 + 1 - keep;
  }
  char digits[20];
  const int count = n == 0 ? 0 : digitsOf(n, digits);
  const int top = scale + count - 1;  // the power of the first digit
  if (n != 0 && top + 1 > precision) return exponentForm(value, precision, false, fp);
  auto digit = [&](int power) { return top - power >= 0 && top - power < count ? digits[top - power] : '0'; };
  std::string out;
  out.reserve(static_cast<size_t>(2 + std::max(top, 0) + decimals) + fp.DecimalSeparator.size());
  if (value < 0 && n != 0) out.push_back('-');
  if (n == 0 || top < 0) {
    out.push_back('0');
  } else {
    for (int p = top; p >= 0; --p) out.push_back(digit(p));
  }
  if (decimals > 0) {
    out += fp.DecimalSeparator;
    for (int k = 1; k <= decimals; ++k) out.push_back(digit(-k));
  }
  return out;
}

std::string FormatGeneral(double value, int precision, const TFormatProfile& fp) {
  if (!std::isfinite(value)) return nonFinite(value);
  precision = std::clamp(precision, 1, kSourceDigits);
  const TDecimal d = rounded(decimalOf(value), precision);
  if (d.Zero()) return "0";
  if (d.Exp < -5 || d.Exp + 1 > precision) return exponentForm(value, precision, true, fp);
  std::string out = fixedForm(value, d, std::max(0, precision - 1 - d.Exp), fp);
  if (out.find(fp.DecimalSeparator) != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.size() >= fp.DecimalSeparator.size() &&
        out.compare(out.size() - fp.DecimalSeparator.size(), std::string::npos, fp.DecimalSeparator) == 0)
      out.erase(out.size() - fp.DecimalSeparator.size());
  }
  return out;
}

namespace {
template <typename F>
std::string shortestText(F value, const TFormatProfile& fp) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, res.ptr);
  if (const size_t dot = out.find('.'); dot != std::string::npos) out.replace(dot, 1, fp.DecimalSeparator);
  return out;
}
}  // namespace

std::string FloatToText(double value, const TFormatProfile& fp) { return shortestText(value, fp); }

std::string FloatToText(float value, const TFormatProfile& fp) { return shortestText(value, fp); }

bool TextToFloat(std::string_view text, double& out) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  std::string s(text);
  if (std::count_if(s.begin(), s.end(), [](char c) { return c == '.' || c == ','; }) > 1) return false;
  std::replace(s.begin(), s.end(), ',', '.');
  size_t start = 0;
  if (s[0] == '+') {
    start = 1;
    if (s.size() > 1 && s[1] == '-') return false;
  }
  double v = 0;
  const auto res = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// ---- Date-times -----------------------------------------------------------------------

bool EncodeDate(int year, int month, int day, double& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
    return false;
  out = static_cast<double>(daysFromCivil(year, month, day) + kEpochOffset);
  return true;
}

bool EncodeTime(int hour, int minute, int second, int milliSecond, double& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliSecond < 0 ||
      milliSecond > 999)
    return false;
  out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + milliSecond) / MSecsPerDay;
  return true;
}

double EncodeDateTime(const TDateTimeParts& p) {
  double date = 0, time = 0;
  EncodeDate(p.Year, p.Month, p.Day, date);
  EncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond, time);
  // Before the epoch the fraction still counts forward from midnight.
  return date >= 0 ? date + time : date - time;
}

bool IsValidDateTime(double dateTime) {
  // 0001-01-01 and 10000-01-01; the margin keeps the millisecond rounding
  // inside.
  constexpr double First = -693593.0, End = 2958466.0, HalfMs = 0.5 / MSecsPerDay;
  return dateTime > First - 1 + HalfMs && dateTime < End - HalfMs;
}

TDateTimeParts DecodeDateTime(double dateTime) {
  TDateTimeParts p;
  if (!IsValidDateTime(dateTime)) return p;
  long long day = static_cast<long long>(std::trunc(dateTime));
  long long ms = std::llround(std::fabs(dateTime - static_cast<double>(day)) * MSecsPerDay);
  if (ms >= static_cast<long long>(MSecsPerDay)) {
    ms -= static_cast<long long>(MSecsPerDay);
    day += dateTime < 0 ? -1 : 1;
  }
  civilFromDays(day - kEpochOffset, p.Year, p.Month, p.Day);
  p.MilliSecond = static_cast<int>(ms % 1000);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Hour = static_cast<int>(ms / 3600000);
  return p;
}

double DateTimeNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  TDateTimeParts p;
  p.Year = local.tm_year + 1900;
  p.Month = local.tm_mon + 1;
  p.Day = local.tm_mday;
  p.Hour = local.tm_hour;
  p.Minute = local.tm_min;
  p.Second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  p.MilliSecond = static_cast<int>(ts.tv_nsec / 1000000);
  return EncodeDateTime(p);
}

std::string FormatDateTime(std::string_view pattern, double dateTime, const TFormatProfile& fp) {
  const TDateTimeParts p = DecodeDateTime(dateTime);
  const bool twelveHour = fieldOrder(pattern, "a").size() == 1;
  auto number = [](int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return std::string(buf);
  };
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const size_t end = pattern.find(c, i + 1);
      out += pattern.substr(i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
      i = end == std::string_view::npos ? pattern.size() : end + 1;
      continue;
    }
    if (StartsWithNoCase(pattern.substr(i), "am/pm")) {
      out += p.Hour < 12 ? fp.TimeAMString : fp.TimePMString;
      i += 5;
      continue;
    }
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t run = 1;
    while (i + run < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + run])) == l) ++run;
    const int width = run >= 2 ? 2 : 1;
    switch (l) {
      case 'd':
        out += number(p.Day, width);
        break;
      case 'm':
        out += number(p.Month, width);
        break;
      case 'y':
        out += run <= 2 ? number(p.Year % 100, 2) : number(p.Year, 4);
        break;
      case 'h': {
        int h = p.Hour;
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        out += number(h, width);
        break;
      }
      case 'n':
        out += number(p.Minute, width);
        break;
      case 's':
        out += number(p.Second, width);
        break;
      case 'z':
        out += run >= 3 ? number(p.MilliSecond, 3) : number(p.MilliSecond, 1);
        break;
      case '/':
        out += fp.DateSeparator;
        run = 1;
        break;
      case ':':
        out += fp.TimeSeparator;
        run = 1;
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

std::string DateToText(double dateTime, const TFormatProfile& fp) {
  return FormatDateTime(fp.ShortDateFormat, dateTime, fp);
}

std::string TimeToText(double dateTime, const TFormatProfile& fp) {
  return FormatDateTime(fp.LongTimeFormat, dateTime, fp);
}

std::string DateTimeToText(double dateTime, const TFormatProfile& fp) {
  return DateToText(dateTime, fp) + " " + TimeToText(dateTime, fp);
}

bool TextToDate(std::string_view text, double& out, const TFormatProfile& fp) {
  if (hasLetters(text)) return false;
  std::string order = fieldOrder(fp.ShortDateFormat, "dmy");
  if (order.size() != 3) order = "dmy";
  const std::vector<TNumberRun> runs = numberRuns(text);
  if (runs.size() == 2)
    order.erase(order.find('y'), 1);
  else if (runs.size() != 3)
    return false;
  int day = 0, month = 0, year = 0;
  bool shortYear = false;
  for (size_t k = 0; k < runs.size(); ++k) {
    const int v = static_cast<int>(runs[k].Value);
    if (runs[k].Length > 4) return false;
    switch (order[k]) {
      case 'd':
        day = v;
        break;
      case 'm':
        month = v;
        break;
      default:
        year = v;
        shortYear = runs[k].Length <= 2;
        break;
    }
  }
  if (runs.size() == 2) {
    year = currentYear();
  } else if (shortYear) {
    const int now = currentYear();
    year += now - now % 100;
    if (year > now + 50)
      year -= 100;
    else if (year <= now - 50)
      year += 100;
  }
  return EncodeDate(year, month, day, out);
}

bool TextToTime(std::string_view text, double& out, const TFormatProfile& fp) {
  std::string rest(text);
  const bool pm = takeWord(rest, fp.TimePMString) || takeWord(rest, "PM");
  const bool am = !pm && (takeWord(rest, fp.TimeAMString) || takeWord(rest, "AM"));
  if (hasLetters(rest)) return false;
  const std::vector<TNumberRun> runs = numberRuns(rest);
  if (runs.size() < 2 || runs.size() > 4) return false;
  for (size_t k = 0; k < std::min<size_t>(runs.size(), 3); ++k)
    if (runs[k].Length > 2) return false;
  int hour = static_cast<int>(runs[0].Value);
  const int minute = static_cast<int>(runs[1].Value);
  const int second = runs.size() > 2 ? static_cast<int>(runs[2].Value) : 0;
  int ms = 0;
  if (runs.size() > 3) {
    // Fractional seconds: the first three digits count.
    const TNumberRun& f = runs[3];
    long long v = f.Value;
    int len = std::min(f.Length, 9);
    for (; len > 3; --len) v /= 10;
    for (; len < 3; ++len) v *= 10;
    ms = static_cast<int>(v);
  }
  if (am || pm) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (pm ? 12 : 0);
  }
  return EncodeTime(hour, minute, second, ms, out);
}

bool TextToDateTime(std::string_view text, double& out, const TFormatProfile& fp) {
  const size_t dateFields = 3;
  const std::vector<TNumberRun> runs = numberRuns(text);
  if (runs.size() < dateFields) return TextToDate(text, out, fp);
  const size_t split = runs[dateFields - 1].End;
  double date = 0, time = 0;
  if (!TextToDate(text.substr(0, split), date, fp)) return false;
  const std::string_view timeText = text.substr(split);
  if (timeText.find_first_not_of(" \t") != std::string_view::npos && !TextToTime(timeText, time, fp))
    return false;
  out = date + time;
  return true;
}
