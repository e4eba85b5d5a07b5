// The simulated QJ instrument: answers from its own record.

#include <gtest/gtest.h>

#include <regex>

#include "../ascii/AnswerCheck.h"
#include "families/qj/QJcommands.h"
#include "families/qj/QJsimulation.h"
#include "recording/LittleEndian.h"

namespace {

using R = TQJRecord;

std::string ask(TQJSimulation& sim, const std::string& frame, int baud = 9600) {
  return sim.Answer(frame + "\r", baud).value_or("<not addressed>");
}

}  // namespace

TEST(QJSimulationTest, AnswersQueriesAndSetsFromItsRecord) {
  TQJSimulation sim(3);
  struct Case {
    const char* sent;
    const char* answer;
  };
  const Case cases[] = {
      {"?XU", "!XUQJPX5\r\n"},          {"?XR", "!XR2.070000\r\n"},  {"?XV", "!XV059903\r\n"},
      {"?DS", "!DSQVT\r\n"},            {"?E", "!E0.950\r\n"},       {"?H", "!H500.0\r\n"},
      {"?XB", "!XB-40.0\r\n"},          {"?EC", "!EC 0000\r\n"},     {"?K", "!K7\r\n"},
      {"?XO", "!XO4\r\n"},              {"?J", "!JU\r\n"},           {"?$", "!$TIXJXT\r\n"},
      {"?XZ", "!XZA528 77FD 52FA F2AB\r\n"},
      {"?EV", "!EV0.950\r\n"},          {"EP=0", "!EP0\r\n"},        {"?EV", "!EV1.100\r\n"},
      {"SV=250.0", "!SV250.0\r\n"},     {"?SV", "!SV250.0\r\n"},
      {"E=0.900", "!E0.900\r\n"},       {"?E", "!E0.900\r\n"},       {"J=L", "!JL\r\n"},
      {"L=-05.0", "!L-05.0\r\n"},       {"XH=700.0", "*\r\n"},       {"?ZZ", "*\r\n"},
      {"?RT", "*\r\n"},                 {"%BA", "!%BA\r\n"},         {"XF", "!XF\r\n"},
      {"?E", "!E0.950\r\n"},            {"?J", "!JU\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(sim, c.sent), c.answer) << c.sent;
}

TEST(QJSimulationTest, AddressesAndRates) {
  TQJSimulation sim;
  EXPECT_EQ(ask(sim, "?E"), "!E0.950\r\n");
  EXPECT_EQ(ask(sim, "000?E"), "!E0.950\r\n");
  EXPECT_EQ(ask(sim, "005?E"), "<not addressed>");
  EXPECT_EQ(ask(sim, "?E", 19200), "") << "a frame at a foreign rate is heard but not answered";
  EXPECT_EQ(ask(sim, "?E", 0), "!E0.950\r\n") << "no line rate given";

  sim.SetAddress(5);
  EXPECT_EQ(ask(sim, "?E"), "<not addressed>");
  EXPECT_EQ(ask(sim, "005?E"), "005!E0.950\r\n");
  EXPECT_EQ(ask(sim, "005XA=007"), "005!XA007\r\n") << "answered under the address the frame came with";
  EXPECT_EQ(sim.Address(), 7);
  EXPECT_EQ(ask(sim, "007XF"), "007!XF\r\n");
  EXPECT_EQ(sim.Address(), 7) << "factory values keep the address";
}

TEST(QJSimulationTest, TemperaturesAreSixCharactersWideAndFollowTheUnit) {
  TQJSimulation sim;
  const std::regex burst(R"(!T\d{4}\.\d I\d{4}\.\d XJ\d{4}\.\d XT[01]\r\n)");
  EXPECT_TRUE(std::regex_match(ask(sim, "?X$"), burst)) << ask(sim, "?X$");
  sim.SetNumber(R::TempTarget, 280.0);
  sim.SetNumber(R::TempUnit, 33);
  const std::string t = ask(sim, "?T");
  ASSERT_EQ(t.size(), 10u) << t;
  EXPECT_NEAR(std::stod(t.substr(2, 6)), 536.0, 2.0) << "in °F";
}

TEST(QJSimulationTest, TheWalkStaysInsideTheLimitsAndRepeatsWithTheSameSeed) {
  TQJSimulation a, b, c;
  a.Seed(42);
  b.Seed(42);
  c.Seed(43);
  std::vector<std::string> fromA, fromB, fromC;
  for (int i = 0; i < 500; ++i) {
    fromA.push_back(ask(a, "?X$"));
    fromB.push_back(ask(b, "?X$"));
    fromC.push_back(ask(c, "?X$"));
    const double t = a.Number(R::TempTarget);
    ASSERT_GE(t, -40.0);
    ASSERT_LE(t, 600.0);
    ASSERT_GE(a.Number(R::HeadAmbient), 20.0);
    ASSERT_LE(a.Number(R::BoxTemp), 45.0);
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
}

TEST(QJSimulationTest, ValuesItsFieldsCannotHoldAreRefusedAndTheOldOnesKept) {
  TQJSimulation sim;
  struct Case {
    const char* sent;
    const char* answer;
  };
  const Case cases[] = {
      {"XR=1e300", "*\r\n"},  {"?XR", "!XR2.070000\r\n"}, {"DO=99999", "!DO9999\r\n"},
      {"G=-1e30", "*\r\n"},   {"?G", "!G000.0\r\n"},      {"E=1e39", "*\r\n"},   {"?E", "!E0.950\r\n"},
      {"EV=99999", "*\r\n"},  {"SV=1e300", "*\r\n"},      {"?EV", "!EV0.950\r\n"}, {"?SV", "!SV270.0\r\n"},
      {"XR=12.5", "!XR12.500000\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(sim, c.sent), c.answer) << c.sent;

  EXPECT_FALSE(sim.SetNumber(R::RevisionCode, 1e300));
  EXPECT_EQ(sim.Number(R::RevisionCode), 12.5);
  EXPECT_FALSE(sim.SetAddress(1000)) << "three digits";
  EXPECT_EQ(sim.Address(), 0);
  EXPECT_TRUE(sim.SetAddress(999));
}

// State that reached the instrument as raw bytes (a setup file) is sent as
// a number of its field, a temperature mark or the refusal, never as
// whatever lay beside the conversion.
TEST(QJSimulationTest, EveryAnswerIsANumberOfItsFieldOrTheRefusal) {
  const TAsciiCommandTable& t = QJCommandTable();
  for (const double fill : {1e300, -1e300, 1e6, -1e6, std::nan("")}) {
    TQJSimulation sim;
    for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic}) {
      TAsciiRecord r = sim.Record();
      for (int i = 1; i < t.Count(); ++i)
        if (t[i].Field.Section == s && t[i].Field.Type != TAsciiType::Str)
          for (int k = 0; k < t[i].Field.Count; ++k) r.SetNumber(t[i].Field, fill, k);
      r.SetNumber(R::VindrelAddress, 0);
      sim.SetSection(s, r.Section(s));
    }
    for (int i = 1; i < t.Count(); ++i) {
      if (!t[i].HasField()) continue;  // actions, and the burst below
      const std::string answer = ask(sim, "?" + std::string(t[i].Code));
      EXPECT_EQ(AsciiAnswerFault(t[i], answer, 1), "") << fill << " ?" << t[i].Code << " " << answer;
    }
    const std::string burst = ask(sim, "?X$");
    EXPECT_TRUE(std::regex_match(burst, std::regex(R"(![ -~]*\r\n)"))) << burst;
  }
  // The revision of a setup file, identity bytes 24..31.
  TQJSimulation sim;
  std::vector<uint8_t> identity = sim.Section(TAsciiSection::Identity);
  PutLEDouble(identity.data() + 24, 1e300);
  sim.SetSection(TAsciiSection::Identity, identity);
  EXPECT_EQ(ask(sim, "?XR"), "*\r\n");
  // Texts with line ends inside (setup file bytes 143..).
  TAsciiRecord r = sim.Record();
  r.SetText(R::BurstStringFormat, "TI\r\nXJ");
  sim.SetSection(TAsciiSection::Setup, r.Section(TAsciiSection::Setup));
  EXPECT_EQ(ask(sim, "?$"), "!$TI??XJ\r\n");
}
