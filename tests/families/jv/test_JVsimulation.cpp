// The simulated HART transmitter: which requests it answers and how, its
// identity, refusals, the fixed loop current and the measured values.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "HartBytes.h"
#include "families/jv/JVsimulation.h"

namespace {

struct TParsed {
  int preambles = 0;
  uint8_t delim = 0;
  std::string address;
  uint8_t cmd = 0, code = 0, status = 0;
  std::string data;
  bool checkOk = false;
  float Float(size_t at) const { return JVGetFloat(reinterpret_cast<const uint8_t*>(data.data()) + at); }
};

TParsed Parse(const std::string& a) {
  TParsed p;
  size_t i = 0;
  while (i < a.size() && static_cast<uint8_t>(a[i]) == 0xFF) ++i;
  p.preambles = static_cast<int>(i);
  p.delim = static_cast<uint8_t>(a.at(i));
  const size_t addrLen = p.delim == 0x06 ? 1 : 5;
  p.address = a.substr(i + 1, addrLen);
  const size_t c = i + 1 + addrLen;
  p.cmd = static_cast<uint8_t>(a.at(c));
  const size_t count = static_cast<uint8_t>(a.at(c + 1));
  p.code = static_cast<uint8_t>(a.at(c + 2));
  p.status = static_cast<uint8_t>(a.at(c + 3));
  p.data = a.substr(c + 4, count - 2);
  p.checkOk = c + 2 + count < a.size() && JVCheckByte(a.substr(i)) == 0;
  return p;
}

class JVSimulationTest : public ::testing::Test {
protected:
  void SetUp() override { TJVSimulation::SetDefaultSeed(5); }
  void TearDown() override { TJVSimulation::SetDefaultSeed(std::nullopt); }
  static std::string Short(uint8_t address, uint8_t cmd, const std::string& data = "") {
    return JVBuildRequest({address, {}}, cmd, data);
  }
  std::string Long(uint8_t cmd, const std::string& data = "") { return JVBuildRequest({0, sim.LongAddress()}, cmd, data); }
  TParsed Ask(const std::string& request) {
    const auto a = sim.Answer(request);
    EXPECT_TRUE(a) << JVHexText(request);
    return a ? Parse(*a) : TParsed{};
  }

  TJVSimulation sim{0};
};

TEST_F(JVSimulationTest, IdentityAtCreation) {
  const TJVRecords r = sim.Records();
  EXPECT_EQ(r.Setup.PollAddr, 0);
  EXPECT_EQ(r.Setup.DevTag, "OVEN1");
  EXPECT_EQ(r.Identity.DeviceType, 33) << "devices 0 and 1 have the tag index 1";
  EXPECT_EQ(r.Identity.DeviceID, 920000u);
  EXPECT_EQ(r.Identity.UniversalRev, 5);
  EXPECT_EQ(r.Identity.DevRev, 5);
  EXPECT_EQ(r.Identity.SoftwareRev, 7);
  EXPECT_EQ(r.Identity.HardwareRev, 3);
  EXPECT_EQ(r.Setup.UnitCode, JVUnitCelsius);
  EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.95f);
  EXPECT_EQ(r.Setup.DevMessage, "THIS FIELD IS FOR YOUR MESSAGES!");
  EXPECT_EQ(r.Setup.DevDescriptor, "NEXT CALIBRATION");
  EXPECT_FLOAT_EQ(r.Setup.HoldTriggerTemp, (r.Identity.PVlowerLimit + r.Identity.PVupperLimit) / 2);

  const TJVSimulation seventh(7);
  const TJVRecords s = seventh.Records();
  EXPECT_EQ(s.Setup.PollAddr, 7);
  EXPECT_EQ(s.Setup.DevTag, "HEATER2");
  EXPECT_EQ(s.Identity.DeviceType, 33);
  EXPECT_EQ(s.Identity.DeviceID, 920007u);
  const TJVSimulation again(7);
  EXPECT_EQ(again.Records().Identity.DevRev, s.Identity.DevRev) << "the same seed, the same revision row";
}

TEST_F(JVSimulationTest, WhichRequestsItAnswers) {
  const TParsed shortAnswer = Ask(Short(0, 1));
  EXPECT_EQ(shortAnswer.delim, 0x06);
  EXPECT_EQ(shortAnswer.address, B({0}));
  EXPECT_EQ(shortAnswer.preambles, 3) << "as many as the request had";
  EXPECT_TRUE(shortAnswer.checkOk);
  EXPECT_FALSE(sim.Answer(Short(1, 1))) << "another polling address";

  const TParsed longAnswer = Ask(Long(143));
  EXPECT_EQ(longAnswer.delim, 0x86) << "a long request gets a long answer";
  EXPECT_EQ(longAnswer.address, JVBuildRequest({0, sim.LongAddress()}, 1, "").substr(4, 5));
  EXPECT_EQ(longAnswer.data.size(), 19u);
  EXPECT_TRUE(longAnswer.checkOk);
  TJVLongAddress other = sim.LongAddress();
  other[4] ^= 1;
  EXPECT_FALSE(sim.Answer(JVBuildRequest({0, other}, 143, ""))) << "another device ID";

  const TParsed byTag = Ask(JVBuildRequest({9, {}}, 11, "", "oven1"));
  EXPECT_EQ(byTag.delim, 0x86);
  EXPECT_EQ(byTag.address, Long(1).substr(4, 5)) << "answered with its own address";
  EXPECT_EQ(byTag.data.size(), 12u);
  EXPECT_FALSE(sim.Answer(JVBuildRequest({9, {}}, 11, "", "OVEN2")));

  std::string damaged = Short(0, 1);
  damaged[damaged.size() - 2] ^= 0x01;
  EXPECT_FALSE(sim.Answer(damaged));
  EXPECT_FALSE(sim.Answer(B({0x02, 0x00, 0x01, 0x00, 0x03}))) << "no preamble";
  EXPECT_FALSE(sim.Answer(B({0xFF, 0x02, 0x00, 0x01, 0x00, 0x03}))) << "a preamble of one byte";
  const TParsed afterStray = Ask(B({0x00, 0xFF}) + Short(0, 1));
  EXPECT_EQ(afterStray.cmd, 1) << "stray bytes before the request";
  EXPECT_EQ(afterStray.preambles, 4);
  EXPECT_EQ(Ask(B({0xFF, 0x02, 0xFF}) + Short(0, 1)).cmd, 1) << "after a preamble too short";

  const TParsed unknown = Ask(Short(0, 150, B({1, 2})));
  EXPECT_EQ(unknown.data, B({1, 2})) << "a command it does not know echoes its data";
}

TEST_F(JVSimulationTest, RefusalsAndPreambles) {
  sim.SetWriteProtect(1);
  EXPECT_EQ(Ask(Short(0, 129, F(0.5f))).code, 7);
  EXPECT_EQ(Ask(Short(0, 128)).code, 0) << "reading goes on";
  sim.SetWriteProtect(0);
  sim.SetRevisions(3, 6, 2);
  EXPECT_EQ(Ask(Short(0, 144)).code, 64);
  EXPECT_EQ(Ask(Short(0, 17, JVPackAscii("HELLO", 24))).code, 64);
  EXPECT_EQ(sim.Records().Setup.DevMessage, "THIS FIELD IS FOR YOUR MESSAGES!");

  sim.SetResponsePreambles(8);
  EXPECT_EQ(Ask(Short(0, 0)).preambles, 8);
  const TParsed set = Ask(Short(0, 59, B({4})));
  EXPECT_EQ(set.data, B({4}));
  EXPECT_EQ(Ask(Short(0, 0)).preambles, 4);
}

TEST_F(JVSimulationTest, WritesAreStoredAndEchoed) {
  const TParsed range = Ask(Short(0, 35, B({33}) + F(932) + F(32)));
  EXPECT_EQ(range.data, B({32}) + F(500) + F(0)) << "kept in its own unit";
  EXPECT_NE(range.status & 0x40, 0) << "configuration changed";
  Ask(Short(0, 38));
  EXPECT_EQ(Ask(Short(0, 1)).status & 0x40, 0);
  const TParsed unit = Ask(Short(0, 44, B({33})));
  EXPECT_EQ(unit.data, B({33}));
  const TParsed again = Ask(Short(0, 15));
  EXPECT_EQ(static_cast<uint8_t>(again.data[2]), 33);
  EXPECT_FLOAT_EQ(again.Float(3), 932);
  const TParsed tag = Ask(Short(0, 18, JVPackAscii("ABC", 6) + JVPackAscii("X", 12) + B({3, 4, 24})));
  EXPECT_EQ(tag.data.substr(0, 6), JVPackAscii("ABC", 6));
  EXPECT_EQ(sim.Records().Setup.DevTag, "ABC");
}

TEST_F(JVSimulationTest, AFixedLoopCurrentIsHeld) {
  const TParsed fix = Ask(Short(0, 40, F(12.0f)));
  EXPECT_FLOAT_EQ(fix.Float(0), 12.0f);
  for (int i = 0; i < 20; ++i) {
    const TParsed v = Ask(Short(0, 143));
    ASSERT_FLOAT_EQ(v.Float(11), 12.0f) << "step " << i;
    ASSERT_NE(v.status & 0x08, 0) << "PV output fixed";
  }
  Ask(Short(0, 40, F(0.0f)));
  const TParsed v = Ask(Short(0, 143));
  const float t = v.Float(3);
  const TJVSetup s = sim.Records().Setup;
  EXPECT_NEAR(v.Float(11), 4 + 16 * (t - s.PVlowerRange) / (s.PVupperRange - s.PVlowerRange), 1e-3);
  EXPECT_EQ(v.status & 0x08, 0);
}

TEST_F(JVSimulationTest, TheWalkStaysInsideItsLimits) {
  const TJVIdentity id = sim.Records().Identity;
  for (int i = 0; i < 3000; ++i) {
    const TParsed v = Ask(Short(0, 143));
    ASSERT_GE(v.Float(3), id.PVlowerLimit);
    ASSERT_LE(v.Float(3), id.PVupperLimit);
    ASSERT_GE(v.Float(7), 0.0f);
    ASSERT_LE(v.Float(7), 70.0f);
    ASSERT_TRUE(std::isfinite(v.Float(15)));
  }
  EXPECT_EQ(sim.Steps(), 3000);

  TJVSimulation a(3), b(3);
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(a.Answer(Short(3, 143)), b.Answer(Short(3, 143))) << "the same seed, the same walk";
}

TEST_F(JVSimulationTest, AZeroSpanDividesNothing) {
  TJVSetup s = sim.Records().Setup;
  s.PVupperRange = s.PVlowerRange = 100;
  sim.SetSetup(s);
  const TParsed v = Ask(Short(0, 143));
  EXPECT_FLOAT_EQ(v.Float(15), 0.0f);
  EXPECT_FLOAT_EQ(v.Float(11), 4.0f);
  EXPECT_TRUE(std::isfinite(v.Float(11)));
}

TEST_F(JVSimulationTest, AMultidropInstrumentKeepsFourMilliamperes) {
  TJVSimulation second(2);
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(Parse(*second.Answer(Short(2, 143))).Float(11), 4.0f);
}

}  // namespace
