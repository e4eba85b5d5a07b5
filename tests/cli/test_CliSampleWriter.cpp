// The CSV of vindrel-cli poll: times name one instant in ISO 8601, fields
// that hold the separator are quoted.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "cli/CliSampleWriter.h"
#include "recording/FormatProfile.h"

namespace {

// Runs with the given time zone, then puts the old one back.
class TTimeZone {
public:
  explicit TTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TTimeZone() {
    if (old_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", old_.c_str(), 1);
    tzset();
  }

private:
  std::string old_;
};

TEST(CliSampleWriter, IsoTimesCarryTheOffsetOfTheirDay) {
  struct TCase {
    const char* Zone;
    TDateTimeParts Time;
    const char* Text;
  };
  // Central European time without a zone database: +1, +2 in summer.
  const char* cet = "CET-1CEST,M3.5.0,M10.5.0/3";
  const TCase cases[] = {
      {"UTC0", {2024, 1, 15, 13, 5, 9, 7}, "2024-01-15T13:05:09.007+00:00"},
      {cet, {2024, 1, 15, 13, 5, 9, 7}, "2024-01-15T13:05:09.007+01:00"},
      {cet, {2024, 7, 15, 23, 59, 59, 999}, "2024-07-15T23:59:59.999+02:00"},
      {"EST5", {2023, 12, 31, 0, 0, 0, 0}, "2023-12-31T00:00:00.000-05:00"},
      {"IST-5:30", {2024, 2, 29, 12, 0, 0, 500}, "2024-02-29T12:00:00.500+05:30"},
  };
  for (const auto& c : cases) {
    TTimeZone zone(c.Zone);
    EXPECT_EQ(IsoDateTime(EncodeDateTime(c.Time)), c.Text) << c.Zone;
  }
  // Less than half a millisecond before midnight is midnight of the next day.
  TTimeZone utc("UTC0");
  EXPECT_EQ(IsoDateTime(EncodeDateTime({2024, 3, 31, 23, 59, 59, 999}) + 0.6 / 86400000.0),
            "2024-04-01T00:00:00.000+00:00");
}

TEST(CliSampleWriter, FieldsWithSeparatorsAreQuoted) {
  EXPECT_EQ(CsvField("Sensor 1"), "Sensor 1");
  EXPECT_EQ(CsvField("Oven, left"), "\"Oven, left\"");
  EXPECT_EQ(CsvField("the \"hot\" one"), "\"the \"\"hot\"\" one\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvNumber(-999.9f), "-999.9");
  EXPECT_EQ(CsvNumber(1234.5f), "1234.5");
}

}  // namespace
