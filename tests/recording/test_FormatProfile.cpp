#include "recording/FormatProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TFormatProfile commaProfile() {
  TFormatProfile fp = TFormatProfile::Pinned();
  fp.DecimalSeparator = ",";
  fp.ThousandSeparator = ".";
  return fp;
}

TFormatProfile usProfile() {
  TFormatProfile fp = TFormatProfile::Pinned();
  fp.DateSeparator = "/";
  fp.ShortDateFormat = "m/d/yyyy";
  fp.LongTimeFormat = "h:nn:ss AM/PM";
  return fp;
}

double dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime(TDateTimeParts{y, mo, d, h, mi, s, ms});
}

// Sets LC_ALL for the lifetime of the object.
class TScopedLocale {
public:
  explicit TScopedLocale(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~TScopedLocale() { old_ ? (void)setenv("LC_ALL", old_->c_str(), 1) : (void)unsetenv("LC_ALL"); }

private:
  std::optional<std::string> old_;
};

}  // namespace

TEST(FormatFixed, RoundsHalfAwayFromZeroToFiveSignificantDigits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {25.34, 1, "25.3"},
      {0.15, 1, "0.2"},
      {-0.15, 1, "-0.2"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {1000.0, 0, "1000"},
      {1000.0, 1, "1000.0"},
      {999.95, 1, "1000.0"},
      {1234.56, 3, "1234.600"},
      {12.3456789, 4, "12.3460"},
      {9.99996, 4, "10.0000"},
      {0.05, 1, "0.1"},
      {0.04, 1, "0.0"},
      {0.06, 1, "0.1"},
      {-0.06, 1, "-0.1"},
      {0.004, 1, "0.0"},
      {-0.04, 1, "0.0"},
      {0.0, 2, "0.00"},
      {25.35f, 1, "25.4"},
      {99999.4, 0, "99999"},
      {99999.5, 0, "1.0000E+05"},
      {123456.0, 1, "1.2346E+05"},
      {-1.0e20, 2, "-1.0000E+20"},
      {nan, 1, "NAN"},
      {-inf, 1, "-INF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFixed(c.value, c.decimals, 5, TFormatProfile::Pinned()), c.expected)
        << c.value << " with " << c.decimals;
}

TEST(FormatFixed, PrecisionAndDecimalSeparator) {
  const TFormatProfile comma = commaProfile();
  EXPECT_EQ(FormatFixed(25.34, 1, 5, comma), "25,3");
  EXPECT_EQ(FormatFixed(123456.0, 0, 5, comma), "1,2346E+05");
  // Memory figures: 8 significant digits.
  EXPECT_EQ(FormatFixed(16376.0, 0, 8, comma), "16376");
  EXPECT_EQ(FormatFixed(1234567.89, 1, 8, comma), "1234567,9");
  EXPECT_EQ(FormatFixed(123456789.0, 0, 8, comma), "1,2345679E+08");
}

TEST(FormatGeneral, FiveSignificantDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0.0, "0"},           {25.34, "25.34"},           {1.23456, "1.2346"},
      {-0.5, "-0.5"},       {12345.6, "12346"},         {100.0, "100"},
      {0.00001, "0.00001"}, {0.000001234, "1.234E-06"}, {123456.0, "1.2346E+05"},
      {1.0e6, "1E+06"},     {99999.5, "1E+05"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatGeneral(c.value, 5, TFormatProfile::Pinned()), c.expected) << c.value;
  EXPECT_EQ(FormatGeneral(-0.5, 5, commaProfile()), "-0,5");
}

// Fifteen digits as printf rounds them (to nearest, exact ties to even),
// from a tenth of a thousandth up to the last fixed magnitude: track values
// (floats), random doubles, exact ties and carries into a new digit.
TEST(FormatGeneral, FifteenDigitsAsPrintfGivesThem) {
  std::vector<double> values = {100000000000000.5, 100000000000001.5, 123456789012345.5, 99999999999999.95,
                                0.00099999999999999995, 9.9999999999999995, 0.1 + 0.2, 1.0 / 3};
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < 5000; ++i) {
    const double mantissa = 1.0 + 9.0 * (next() % 1000000007u) / 1000000007.0;
    const double v = mantissa * std::pow(10.0, static_cast<int>(next() % 18) - 4);
    values.push_back(v);
    values.push_back(static_cast<float>(v));
  }
  for (double v : values)
    for (double x : {v, -v}) {
      char expected[40];
      std::snprintf(expected, sizeof expected, "%.15g", x);
      ASSERT_EQ(FormatGeneral(x, 15, TFormatProfile::Pinned()), expected) << x;
    }
}

TEST(FloatText, RoundTripAndBothSeparators) {
  const TFormatProfile comma = commaProfile();
  for (double v : {0.0, 0.1, -2147483648.0, 1.0 / 3.0, 1e-300, 6.02e23}) {
    double back = 0;
    ASSERT_TRUE(TextToFloat(FloatToText(v, comma), back)) << v;
    EXPECT_EQ(back, v);
  }
  EXPECT_EQ(FloatToText(0.1f, comma), "0,1");
  EXPECT_EQ(FloatToText(20.0, comma), "20");

  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5}, {"1,5", true, 1.5},  {" -2e3 ", true, -2000.0}, {"+3", true, 3.0},
      {"", false, 0},     {"1.2.3", false, 0}, {"1,2.3", false, 0},       {"abc", false, 0},
      {"1.5x", false, 0}, {"+-1", false, 0},   {"1 000", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(TextToFloat(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -1) << c.text;
  }
}

TEST(DateTime, EncodeDecode) {
  double d = -1;
  ASSERT_TRUE(EncodeDate(1899, 12, 30, d));
  EXPECT_EQ(d, 0.0);
  ASSERT_TRUE(EncodeDate(1900, 1, 1, d));
  EXPECT_EQ(d, 2.0);
  ASSERT_TRUE(EncodeDate(2000, 1, 1, d));
  EXPECT_EQ(d, 36526.0);
  EXPECT_FALSE(EncodeDate(2023, 2, 29, d));
  EXPECT_TRUE(EncodeDate(2024, 2, 29, d));
  EXPECT_FALSE(EncodeDate(2024, 13, 1, d));
  EXPECT_FALSE(EncodeTime(24, 0, 0, 0, d));

  const TDateTimeParts p = DecodeDateTime(dateTime(2024, 2, 29, 13, 5, 9, 250));
  EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond}),
            (std::vector<int>{2024, 2, 29, 13, 5, 9, 250}));
  // 23:59:59.9996 rounds into the next day.
  const TDateTimeParts q = DecodeDateTime(36526.0 + (86399999.6 / 86400000.0));
  EXPECT_EQ((std::vector<int>{q.Year, q.Month, q.Day, q.Hour}), (std::vector<int>{2000, 1, 2, 0}));

  // Outside the years 1 to 9999 nothing is decoded.
  const TDateTimeParts none;
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300, 2958466.0, -693594.0}) {
    EXPECT_FALSE(IsValidDateTime(v)) << v;
    const TDateTimeParts r = DecodeDateTime(v);
    EXPECT_EQ((std::vector<int>{r.Year, r.Month, r.Day, r.Hour}), (std::vector<int>{none.Year, none.Month, none.Day, 0}))
        << v;
  }
  ASSERT_TRUE(EncodeDate(1, 1, 1, d));
  EXPECT_TRUE(IsValidDateTime(d));
  EXPECT_EQ(DecodeDateTime(d - 0.75).Year, 1) << "18:00 on the first day";
  ASSERT_TRUE(EncodeDate(9999, 12, 31, d));
  EXPECT_TRUE(IsValidDateTime(d + 0.999));
  EXPECT_EQ(DecodeDateTime(d + 0.999).Year, 9999);

  // Now: a plausible local time.
  const TDateTimeParts now = DecodeDateTime(DateTimeNow());
  EXPECT_GE(now.Year, 2024);
}

TEST(DateTime, TextInPinnedAndTwelveHourProfiles) {
  const TFormatProfile pinned = TFormatProfile::Pinned(), us = usProfile();
  const double t = dateTime(2024, 2, 9, 13, 5, 9, 7);
  EXPECT_EQ(DateToText(t, pinned), "09.02.2024");
  EXPECT_EQ(TimeToText(t, pinned), "13:05:09");
  EXPECT_EQ(DateTimeToText(t, pinned), "09.02.2024 13:05:09");
  EXPECT_EQ(DateToText(t, us), "2/9/2024");
  EXPECT_EQ(TimeToText(t, us), "1:05:09 PM");
  EXPECT_EQ(TimeToText(dateTime(2024, 2, 9, 0, 30), us), "12:30:00 AM");
  EXPECT_EQ(FormatDateTime("yymmdd\"T\"hhnnss.zzz", t, pinned), "240209T130509.007");

  // File names: the user's formats with "_" as both separators.
  TFormatProfile underscores = pinned;
  underscores.DateSeparator = underscores.TimeSeparator = "_";
  EXPECT_EQ(DateTimeToText(t, underscores), "09_02_2024 13_05_09");

  struct Case {
    const TFormatProfile* fp;
    const char* text;
    bool ok;
    double expected;
  } cases[] = {
      {&pinned, "09.02.2024 13:05:09", true, dateTime(2024, 2, 9, 13, 5, 9)},
      {&pinned, "9.2.2024", true, dateTime(2024, 2, 9)},
      {&pinned, "09.02.24 13:05", true, dateTime(2024, 2, 9, 13, 5)},
      {&pinned, "09.02.2024 13:05:09,25", true, dateTime(2024, 2, 9, 13, 5, 9, 250)},
      {&us, "2/9/2024 1:05:09 PM", true, dateTime(2024, 2, 9, 13, 5, 9)},
      {&us, "2/9/2024 12:05 am", true, dateTime(2024, 2, 9, 0, 5)},
      {&pinned, "30.02.2024", false, 0},
      {&pinned, "09.02.2024 25:00", false, 0},
      {&pinned, "09.Feb.2024", false, 0},
      {&us, "2/9/2024 13:05 PM", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(TextToDateTime(c.text, v, *c.fp), c.ok) << c.text;
    if (c.ok) {
      EXPECT_NEAR(v, c.expected, 1e-9) << c.text;
    }
  }
}

TEST(FormatProfile, FromLocale) {
  {
    TScopedLocale c("C");
    const TFormatProfile fp = TFormatProfile::FromLocale();
    EXPECT_EQ(fp.DecimalSeparator, ".");
    EXPECT_EQ(fp.ShortDateFormat, "mm/dd/yy");  // %m/%d/%y
    EXPECT_EQ(fp.DateSeparator, "/");
    EXPECT_EQ(fp.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(fp.TimeSeparator, ":");
  }

  // A real national locale, compiled into a private folder when the system
  // has the locale sources.
  char tmpl[] = "/tmp/vindrel-locale-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  const std::string cmd =
      "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef cannot build de_DE.UTF-8";
  }
  // glibc leaks a little when it loads a locale from LOCPATH: read it in a
  // child that leaves without the leak check, and pass the fields back.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("LOCPATH", dir.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const TFormatProfile p = TFormatProfile::FromLocale();
    const std::string fields = p.DecimalSeparator + "\n" + p.ThousandSeparator + "\n" + p.DateSeparator +
                               "\n" + p.ShortDateFormat + "\n" + p.TimeSeparator + "\n" + p.LongTimeFormat;
    const bool ok = write(fds[1], fields.data(), fields.size()) == static_cast<ssize_t>(fields.size());
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string fields;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) fields.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> f;
  for (size_t start = 0;;) {
    const size_t end = fields.find('\n', start);
    f.push_back(fields.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(f.size(), 6u) << fields;
  TFormatProfile fp = TFormatProfile::Pinned();
  fp.DecimalSeparator = f[0];
  fp.ThousandSeparator = f[1];
  fp.DateSeparator = f[2];
  fp.ShortDateFormat = f[3];
  fp.TimeSeparator = f[4];
  fp.LongTimeFormat = f[5];
  EXPECT_EQ(fp.DecimalSeparator, ",");
  EXPECT_EQ(fp.ThousandSeparator, ".");
  EXPECT_EQ(fp.DateSeparator, ".");
  EXPECT_EQ(fp.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(fp.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(DateToText(dateTime(2024, 2, 9), fp), "09.02.2024");
  EXPECT_EQ(FormatFixed(25.34, 1, 5, fp), "25,3");
}

TEST(FormatProfile, CurrentIsPinnedUntilSet) {
  EXPECT_EQ(TFormatProfile::Current().DecimalSeparator, ".");
  TFormatProfile::SetCurrent(commaProfile());
  EXPECT_EQ(FormatFixed(1.25, 1), "1,3");
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  EXPECT_EQ(FormatFixed(1.25, 1), "1.3");
}
