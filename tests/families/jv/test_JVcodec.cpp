// HART wire formats: request frames and answer prefixes, packed ASCII,
// numbers and dates, units, and the incremental frame check fed byte by byte.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HartBytes.h"
#include "families/jv/JVcodec.h"
#include "recording/FormatProfile.h"

namespace {

const TJVLongAddress Long{0x2A, 0x21, 0x0E, 0x09, 0xC0};

TEST(JVFrames, RequestsAndAnswerPrefixes) {
  struct Case {
    const char* what;
    std::string got, expected;
  } cases[] = {
      {"short read of command 1 at polling address 3", JVBuildRequest({3, {}}, 1, ""),
       B({0xFF, 0xFF, 0xFF, 0x02, 0x03, 0x01, 0x00, 0x00, 0xFF})},
      {"long read of command 143", JVBuildRequest({3, Long}, 143, ""),
       B({0xFF, 0xFF, 0xFF, 0x82, 0x2A, 0x21, 0x0E, 0x09, 0xC0, 0x8F, 0x00, 0xC1, 0xFF})},
      {"write of command 129 with 0.952", JVBuildRequest({0, {}}, 129, B({0x3F, 0x73, 0xB6, 0x46})),
       B({0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x81, 0x04, 0x3F, 0x73, 0xB6, 0x46, 0x3B, 0xFF})},
      {"command 11 by tag OVEN1", JVBuildRequest({5, {}}, 11, "", "OVEN1"),
       B({0xFF, 0xFF, 0xFF, 0x82, 0, 0, 0, 0, 0, 0x0B, 0x06, 0x3D, 0x61, 0x4E, 0xC6, 0x08, 0x20, 0x73, 0xFF})},
      {"command 11 once the long address is known", JVBuildRequest({5, Long}, 11, "", "OVEN1"),
       B({0xFF, 0xFF, 0xFF, 0x82, 0x2A, 0x21, 0x0E, 0x09, 0xC0, 0x0B, 0x00, 0x45, 0xFF})},
      {"short answer prefix", JVAnswerPrefix({3, {}}, 1), B({0xFF, 0xFF, 0x06, 0x03, 0x01})},
      {"long answer prefix", JVAnswerPrefix({3, Long}, 143),
       B({0xFF, 0xFF, 0x86, 0x2A, 0x21, 0x0E, 0x09, 0xC0, 0x8F})},
      {"answer prefix of the search by tag", JVAnswerPrefix({3, {}}, 11), B({0xFF, 0xFF, 0x86})},
  };
  for (const auto& c : cases) EXPECT_EQ(JVHexText(c.got), JVHexText(c.expected)) << c.what;
  EXPECT_EQ(JVHexText(B({0x02, 0xAB})), "02 AB ");
}

TEST(JVFrames, LongAddressValue) {
  EXPECT_EQ(JVLongAddressValue(Long), 0x2A210E09C0);
  EXPECT_EQ(JVLongAddressOf(0x2A210E09C0), Long);
}

TEST(JVPackedAscii, TextsTravelUpperCaseAndPadded) {
  const std::string abc = JVPackAscii("abc", 6);
  EXPECT_EQ(abc, JVPackAscii("ABC     ", 6)) << "upper-cased, padded with spaces";
  EXPECT_EQ(JVUnpackAscii(reinterpret_cast<const uint8_t*>(abc.data()), 6), "ABC");
  struct Case {
    std::string text;
    size_t bytes;
    std::string back;
  } cases[] = {
      {"OVEN1", 6, "OVEN1"},
      {"TOO LONG TAG", 6, "TOO LONG"},
      {"NEXT CALIBRATION", 12, "NEXT CALIBRATION"},
      {"THIS FIELD IS FOR YOUR MESSAGES!", 24, "THIS FIELD IS FOR YOUR MESSAGES!"},
      {"@_[?", 3, "@_[?"},
      {"", 6, ""},
  };
  for (const auto& c : cases) {
    const std::string packed = JVPackAscii(c.text, c.bytes);
    ASSERT_EQ(packed.size(), c.bytes) << c.text;
    EXPECT_EQ(JVUnpackAscii(reinterpret_cast<const uint8_t*>(packed.data()), c.bytes), c.back) << c.text;
    EXPECT_EQ(JVPackedForm(c.text, c.bytes), c.back) << c.text;
  }
}

TEST(JVNumbers, BigEndianFloatsAnd24BitIntegers) {
  struct Case {
    float value;
    std::string bytes;
  } cases[] = {{0.952f, B({0x3F, 0x73, 0xB6, 0x46})},
               {1.0f, B({0x3F, 0x80, 0, 0})},
               {-999.9f, B({0xC4, 0x79, 0xF9, 0x9A})},
               {-40.0f, B({0xC2, 0x20, 0, 0})}};
  for (const auto& c : cases) {
    std::string out;
    JVPutFloat(out, c.value);
    EXPECT_EQ(out, c.bytes) << c.value;
    EXPECT_EQ(JVGetFloat(reinterpret_cast<const uint8_t*>(c.bytes.data())), c.value);
  }
  std::string id;
  JVPutU24(id, 920000);
  EXPECT_EQ(id, B({0x0E, 0x09, 0xC0}));
  EXPECT_EQ(JVGetU24(reinterpret_cast<const uint8_t*>(id.data())), 920000u);
}

TEST(JVNumbers, DatesByDayMonthAndYearByte) {
  auto read = [](int d, int m, int y) {
    const uint8_t b[3] = {static_cast<uint8_t>(d), static_cast<uint8_t>(m), static_cast<uint8_t>(y)};
    return JVGetDate(b);
  };
  auto date = [](int y, int m, int d) {
    double v = 0;
    EXPECT_TRUE(EncodeDate(y, m, d, v));
    return v;
  };
  EXPECT_EQ(read(1, 1, 0), date(2000, 1, 1));
  EXPECT_EQ(read(24, 12, 80), date(2080, 12, 24));
  EXPECT_EQ(read(24, 12, 81), date(1981, 12, 24));
  EXPECT_EQ(read(1, 2, 199), date(1999, 2, 1)) << "the year byte counts modulo 100";
  EXPECT_EQ(read(31, 2, 1), 0.0) << "a date that does not exist is no date";
  EXPECT_EQ(read(0, 0, 0), 0.0);
  auto put = [](double d, const TJVDateBytes& received = {}) {
    std::string out;
    JVPutDate(out, d, received);
    return out;
  };
  // Written with the year counted from 1900, which reads back the same.
  EXPECT_EQ(put(date(2024, 3, 1)), B({1, 3, 0x7C}));
  EXPECT_EQ(read(1, 3, 0x7C), date(2024, 3, 1));
  EXPECT_EQ(put(date(1981, 12, 24)), B({24, 12, 81}));
  EXPECT_EQ(put(date(1900, 1, 1)), B({1, 1, 0}));
  EXPECT_EQ(put(date(2155, 12, 31)), B({31, 12, 255}));
  EXPECT_EQ(put(date(1899, 12, 31)), B({0, 0, 0})) << "a year no byte holds";
  EXPECT_EQ(put(date(2156, 1, 1)), B({0, 0, 0}));
  EXPECT_FALSE(JVDateSendable(date(2156, 1, 1)));
  EXPECT_TRUE(JVDateSendable(0));
  EXPECT_EQ(put(0), B({0, 0, 0})) << "no date";
  EXPECT_EQ(put(0, {31, 2, 5}), B({31, 2, 5})) << "a date nobody changed goes back as it came";
  EXPECT_EQ(put(date(2000, 1, 1) + 0.5, {1, 1, 0}), B({1, 1, 0}));
  EXPECT_EQ(put(date(2023, 7, 14), {1, 1, 0}), B({14, 7, 123})) << "a changed date is written anew";
  EXPECT_EQ(put(std::nan("")), B({0, 0, 0}));
  EXPECT_TRUE(JVSameDate(date(1923, 7, 14), date(2023, 7, 14))) << "compared by year modulo 100";
  EXPECT_FALSE(JVSameDate(date(2023, 7, 14), date(2023, 7, 15)));
}

TEST(JVUnits, TableAndTemperatureConversions) {
  EXPECT_EQ(JVUnitText(32), "\xC2\xB0" "C");
  EXPECT_EQ(JVUnitText(33), "\xC2\xB0" "F");
  EXPECT_EQ(JVUnitText(35), "K");
  EXPECT_EQ(JVUnitText(239), "mmH2O-4");
  EXPECT_EQ(JVUnitText(66), "-");
  EXPECT_EQ(JVUnitText(0), "-");
  EXPECT_FLOAT_EQ(JVConvertUnit(33, 32, 212.0f), 100.0f);
  EXPECT_FLOAT_EQ(JVConvertUnit(32, 33, 100.0f), 212.0f);
  EXPECT_FLOAT_EQ(JVConvertUnit(32, 35, 100.0f), 100.0f) << "only between °C and °F";
  EXPECT_FLOAT_EQ(JVConvertUnit(35, 32, 300.0f), 300.0f);
  EXPECT_FLOAT_EQ(JVConvertDiff(35, 33, 10.0f), 10.0f);
  EXPECT_FLOAT_EQ(JVConvertDiff(33, 32, 18.0f), 10.0f);
  EXPECT_FLOAT_EQ(JVConvertDiff(32, 33, 10.0f), 18.0f);
}

TEST(JVTexts, StatusAndErrorTexts) {
  EXPECT_EQ(JVResponseCodeText(0), "No Errors");
  EXPECT_EQ(JVResponseCodeText(8), "Nearest Possible Value");
  EXPECT_EQ(JVResponseCodeText(16), "Access Restricted");
  EXPECT_EQ(JVResponseCodeText(28), "Device Warning Code: Invalid range unit code");
  EXPECT_EQ(JVResponseCodeText(64), "Device Warning Code: Command not implemented");
  EXPECT_EQ(JVResponseCodeText(99), "Device Warning Code:???");
  EXPECT_EQ(JVResponseCodeText(0x80 | 0x02 | 0x10), "Device Error Code: Buffer Overflow,Framing Error");
  EXPECT_EQ(JVDeviceStatusText(0), "Device Status Code:OK!");
  EXPECT_EQ(JVDeviceStatusText(0x81), "Device Status Code: MALFUNCTION,PV out of Limits");
  EXPECT_EQ(JVErrorText(JVChecksumError | JVDelimiterError), "Frame Checksumm Error,Invalid Delimiter");
  EXPECT_EQ(JVErrorText(0), "");

  for (int code : {2, 3, 5, 7, 9, 13, 16, 32, 33}) EXPECT_TRUE(JVIsErrorResponse(code)) << code;
  for (int code : {0, 8, 14, 24, 31, 64, 96, 111, 0x82}) EXPECT_FALSE(JVIsErrorResponse(code)) << code;
}

// ---------------------------------------------------------------- the frame check

// An answer of the instrument at polling address 3 to command 1: 25.0 °C.
const std::string Answer = [] {
  const std::string frame = B({0x06, 0x03, 0x01, 0x07, 0x00, 0x00, 0x20, 0x41, 0xC8, 0x00, 0x00});
  return B({0xFF, 0xFF, 0xFF}) + frame + static_cast<char>(JVCheckByte(frame));
}();

class FrameFeed {
public:
  FrameFeed() { f.Clear(); }
  // Appends one byte, as the receive thread does, and asks the check.
  bool Feed(uint8_t b, uint8_t errors = 0) {
    f.ErrorBytes[f.Count] = errors;
    if (errors) f.CommErrors |= errors;
    f.Text[++f.Count] = b;
    f.SetLengthByte();
    return JVCheckFrameComplete(f, nullptr);
  }
  TFrameMsg f;
};

TEST(JVFrameCheck, CompleteExactlyAtTheLastByte) {
  FrameFeed feed;
  for (size_t i = 0; i + 1 < Answer.size(); ++i)
    EXPECT_FALSE(feed.Feed(static_cast<uint8_t>(Answer[i]))) << "byte " << i;
  EXPECT_TRUE(feed.Feed(static_cast<uint8_t>(Answer.back())));
  EXPECT_EQ(feed.f.DecState, fsFrameEnd);
  EXPECT_EQ(feed.f.PreambPos, 1);
  EXPECT_EQ(feed.f.DelimPos, 4);
  EXPECT_EQ(feed.f.CmdPos, 6);
  EXPECT_EQ(feed.f.DataPos, 8);
  EXPECT_EQ(feed.f.DataBytes, 7);
  EXPECT_EQ(feed.f.FrameEnd, 15);
  EXPECT_TRUE(feed.Feed(0x00)) << "later bytes are skipped";
  EXPECT_EQ(feed.f.CommErrors, 0u);
}

TEST(JVFrameCheck, AWrongCheckByteStaysRefused) {
  FrameFeed feed;
  std::string bad = Answer;
  bad.back() = static_cast<char>(bad.back() ^ 0x5A);
  for (char c : bad) EXPECT_FALSE(feed.Feed(static_cast<uint8_t>(c)));
  EXPECT_EQ(feed.f.CommErrors, JVChecksumError);
  EXPECT_EQ(feed.f.Result, 2);
  // The byte that would make the sum right again arrives after the frame.
  EXPECT_FALSE(feed.Feed(0x5A));
  EXPECT_FALSE(feed.Feed(0x00));
  EXPECT_EQ(feed.f.CommErrors, JVChecksumError);
  EXPECT_EQ(feed.f.DecState, fsFrameError);
}

TEST(JVFrameCheck, AnInvalidDelimiterIsACompleteFrameWithItsError) {
  FrameFeed feed;
  EXPECT_FALSE(feed.Feed(0xFF));
  EXPECT_FALSE(feed.Feed(0xFF));
  EXPECT_TRUE(feed.Feed(0x05));
  EXPECT_EQ(feed.f.CommErrors, JVDelimiterError);
  EXPECT_EQ(feed.f.Result, 2);
  // A valid frame behind it does not turn it into a good one.
  for (char c : Answer) EXPECT_TRUE(feed.Feed(static_cast<uint8_t>(c)));
  EXPECT_EQ(feed.f.CommErrors, JVDelimiterError);
  EXPECT_EQ(feed.f.DecState, fsDelimError);
}

TEST(JVFrameCheck, PreamblesAndLineErrors) {
  {
    FrameFeed feed;  // a single FF is no preamble: the frame starts at the next run
    for (int b : {0xFF, 0x06, 0x00}) EXPECT_FALSE(feed.Feed(static_cast<uint8_t>(b)));
    for (char c : Answer) feed.Feed(static_cast<uint8_t>(c));
    EXPECT_EQ(feed.f.DecState, fsFrameEnd);
    EXPECT_EQ(feed.f.DelimPos, 7);
  }
  {
    FrameFeed feed;  // an error in the preamble is forgiven
    for (size_t i = 0; i < Answer.size(); ++i) feed.Feed(static_cast<uint8_t>(Answer[i]), i == 0 ? 0x04 : 0);
    EXPECT_EQ(feed.f.DecState, fsFrameEnd);
    EXPECT_EQ(feed.f.CommErrors, 0u);
  }
  {
    FrameFeed feed;  // one inside the frame is not
    bool complete = false;
    for (size_t i = 0; i < Answer.size(); ++i) complete = feed.Feed(static_cast<uint8_t>(Answer[i]), i == 8 ? 0x04 : 0);
    EXPECT_FALSE(complete);
    EXPECT_EQ(feed.f.CommErrors, 0x04u);
    EXPECT_EQ(feed.f.Result, 2);
    EXPECT_FALSE(feed.Feed(0x00));
  }
}

TEST(JVFrameCheck, AddressOfAFrame) {
  TFrameMsg f;
  f.Clear();
  for (char c : Answer) f.Text[++f.Count] = static_cast<uint8_t>(c);
  EXPECT_EQ(JVFrameAddress(f), 3);
  const std::string longFrame = B({0x86, 0xAA, 0x21, 0x0E, 0x09, 0xC0, 0x8F, 0x02, 0x00, 0x00});
  const std::string wire = B({0xFF, 0xFF}) + longFrame + static_cast<char>(JVCheckByte(longFrame));
  f.Clear();
  for (char c : wire) f.Text[++f.Count] = static_cast<uint8_t>(c);
  EXPECT_EQ(JVFrameAddress(f), 0x2A210E09C0) << "master and burst bits are not part of the address";
}

TEST(JVFrameCheck, AnswerAddressesLoseTheirMasterAndBurstBits) {
  auto frame = [](std::string body) { return B({0xFF, 0xFF}) + body + static_cast<char>(JVCheckByte(body)); };
  const std::string shortAnswer = B({0x06, 0x43, 0x01, 0x02, 0x00, 0x00});
  const std::string longAnswer = B({0x86, 0xE6, 0x77, 0x12, 0x34, 0x56, 0x01, 0x02, 0x00, 0x00});
  const std::string request = B({0x02, 0xC3, 0x01, 0x00});
  std::string damaged = frame(longAnswer);
  damaged.back() ^= 1;
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"a short answer", frame(shortAnswer), frame(B({0x06, 0x03, 0x01, 0x02, 0x00, 0x00}))},
      {"two answers", frame(shortAnswer) + frame(longAnswer),
       frame(B({0x06, 0x03, 0x01, 0x02, 0x00, 0x00})) + frame(B({0x86, 0x26, 0x77, 0x12, 0x34, 0x56, 0x01, 0x02, 0x00, 0x00}))},
      {"a request stays", frame(request), frame(request)},
      {"a damaged frame stays", damaged, damaged},
      {"a frame cut short stays", frame(longAnswer).substr(0, 9), frame(longAnswer).substr(0, 9)},
  };
  for (const Case& c : cases) {
    TFrameMsg f;
    f.Clear();
    for (char b : c.in) f.Text[++f.Count] = static_cast<uint8_t>(b);
    JVMaskAnswerAddresses(f);
    EXPECT_EQ(JVHexText(f.Data()), JVHexText(c.out)) << c.what;
  }
}

}  // namespace
