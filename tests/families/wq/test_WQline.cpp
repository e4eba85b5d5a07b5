// WQ devices on the simulated line: what WQ does apart from QJ (the offset
// width of its firmware, the output in percent, the laser, the trigger and
// relay letters, the re-read of the model limits), and polling.

#include <gtest/gtest.h>

#include "../ascii/AnswerCheck.h"
#include "../ascii/AsciiLineTest.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQsetupRules.h"
#include "families/wq/WQsimulation.h"

namespace {

using R = TWQRecord;

class WQLineTest : public AsciiLineTest {
protected:
  void SetUp() override {
    AsciiLineTest::SetUp();
    TWQDevice::Register();
  }
  // count WQ instruments at the addresses 0 .. count-1; prepare changes
  // each simulated instrument before the scan.
  void Ready(int count = 1, const std::function<void(TWQSimulation&, int)>& prepare = {}) {
    TWQDevice::PutInstruments(line, count);
    if (prepare)
      for (int i = 0; i < count; ++i) prepare(*WQ(i).WQSimulation(), i);
    Open();
    Scan();
    for (int i = 0; i < count; ++i) ASSERT_TRUE(WQ(i).Initialized()) << i;
  }
  TWQDevice& WQ(int i = 0) { return Dev<TWQDevice>(i); }
};

}  // namespace

TEST_F(WQLineTest, InitialisationReadsWhatWQHasInItsOrder) {
  Ready();
  std::vector<std::string> expected = {"?XR", "?XU", "?DS", "?XV", "?U",  "?XH", "?XB", "?EC", "?O",  "?XA", "?H",
                                       "?L",  "?DG", "?DO", "?ES", "?E",  "?XG", "?G",  "?P",  "?F",  "?AA", "?C",
                                       "?XY", "?AC", "?A",  "?XS", "?K",  "?XO", "?XN", "?J",  "?$",  "?XL"};
  for (int i = 0; i < 8; ++i) {
    expected.push_back("EP=" + std::to_string(i));
    expected.push_back("?EV");
    expected.push_back("?SV");
  }
  expected.push_back("J=L");
  auto sent = wire.Texts(WakeUpFrames);
  ASSERT_GE(sent.size(), 1u);
  sent.erase(sent.begin());  // the identification
  EXPECT_EQ(sent, expected);

  TWQDevice& d = WQ();
  EXPECT_EQ(d.GetDevType(), "WQPMRKSV");
  EXPECT_DOUBLE_EQ(d.RevisionCode(), 1.0);
  EXPECT_EQ(d.Laser(), TWQDevice::LaserOff);
  EXPECT_EQ(d.RelayMode(), TWQDevice::rm_off);
  EXPECT_EQ(d.OutputCurrent(), TWQDevice::OutputByUnit);
  EXPECT_EQ(d.Table().Count(), 54);
  EXPECT_EQ(d.Table()[TWQCommand::BurstStrContents].Code, "X$");
  EXPECT_EQ(d.Table()[46].Code, "%BA");
  EXPECT_EQ(d.Table()[48].Code, "%BT");
}

TEST_F(WQLineTest, EachDeviceSendsTheOffsetInItsFirmwaresWidth) {
  // Two instruments of different firmware on one line keep their formats.
  Ready(2, [](TWQSimulation& sim, int i) { sim.SetNumber(R::RevisionCode, i == 0 ? 1.06 : 1.07); });
  struct Case {
    int device;
    float offset;
    const char* frame;
  };
  const Case cases[] = {{0, 5.0f, "DO=005"}, {1, 5.0f, "001DO=005.0"}, {0, -5.0f, "DO=-05"}, {1, -2.5f, "001DO=-02.5"}};
  for (const auto& c : cases) {
    const size_t from = wire.Count();
    WQ(c.device).SetOffset(c.offset);
    EXPECT_EQ(wire.Texts(from), std::vector<std::string>{c.frame});
    EXPECT_FLOAT_EQ(WQ(c.device).Offset(), c.offset) << "the echo is decoded in the same width";
  }
}

TEST_F(WQLineTest, OutputCurrentLaserTriggerAndRelayWrites) {
  Ready();
  TWQDevice& d = WQ();
  struct Case {
    std::function<void()> set;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {[&] { d.SetOutputCurrent(50); }, {"O=0050"}},
      {[&] { d.SetOutputCurrent(TWQDevice::OutputUnderRange); }, {"O=-001"}},
      {[&] { d.SetOutputCurrent(TWQDevice::OutputByUnit); }, {"O=0255"}},
      {[&] { d.SetLaser(TWQDevice::LaserOn); }, {"XL=1"}},
      {[&] { d.SetLaser(TWQDevice::LaserOn); }, {}},
      {[&] { d.SetLaser(TWQDevice::NoLaser); }, {}},
      {[&] { d.SetLaser(TWQDevice::LaserOff); }, {"XL=0"}},
      {[&] { d.SetTriggerMode(TWQDevice::tm_Laser); }, {"XN=L"}},
      {[&] { d.SetRelayMode(TWQDevice::rm_Hnc); }, {"K=5"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const size_t from = wire.Count();
    cases[i].set();
    EXPECT_EQ(wire.Texts(from), cases[i].frames) << "case " << i;
  }
  EXPECT_EQ(d.OutputCurrent(), TWQDevice::OutputByUnit);
  EXPECT_EQ(d.TriggerMode(), TWQDevice::tm_Laser);
  EXPECT_EQ(d.RelayMode(), TWQDevice::rm_Hnc);
}

TEST_F(WQLineTest, ALaserThatIsMissingOrOverheatedIsNeverSwitched) {
  for (const auto state : {TWQDevice::NoLaser, TWQDevice::LaserOverheat}) {
    Ready(1, [state](TWQSimulation& sim, int) { sim.SetNumber(R::LaserCtrl, state); });
    TWQDevice& d = WQ();
    EXPECT_EQ(d.Laser(), state) << "answered «XL" << (state == TWQDevice::NoLaser ? "N" : "H") << "»";
    const size_t from = wire.Count();
    d.SetLaser(TWQDevice::LaserOn);
    d.SetLaser(TWQDevice::LaserOff);
    // A setup written from an image that still says "on" sends nothing either.
    auto setup = d.Section(TAsciiSection::Setup);
    TAsciiRecord image(R::Sizes);
    image.SetSection(TAsciiSection::Setup, setup);
    image.SetNumber(R::LaserCtrl, TWQDevice::LaserOn);
    d.WriteSetup(image.CopySection(TAsciiSection::Setup));
    WaitForWriters(d);
    EXPECT_TRUE(wire.Texts(from).empty());
    line.SetOpen(false);
  }
}

TEST_F(WQLineTest, TheModelLimitsAreReadAgainAfterAUnitChange) {
  Ready();
  TWQDevice& d = WQ();
  int finished = 0;
  d.OnReadTempDataAgainFinished = [&finished](TNexCustomDevice*) { ++finished; };
  d.SetUnitCode(33);
  d.WQSimulation()->SetNumber(R::UpperLimit, 1112.0);  // the instrument reports its limits in °F now
  const size_t from = wire.Count();
  d.ReadTempDataAgain();
  ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));
  Serve(50);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"?XH", "?XB"}));
  EXPECT_DOUBLE_EQ(d.Number(R::UpperLimit), 1112.0) << "600 °C in °F";
  EXPECT_DOUBLE_EQ(d.Number(R::MinSpan), 20.0);
  d.OnReadTempDataAgainFinished = nullptr;
}

TEST_F(WQLineTest, PickingAUnitWritesItAtOnceAndAlwaysReadsTheLimitsAgain) {
  Ready();
  TWQDevice& d = WQ();
  int finished = 0;
  d.OnReadTempDataAgainFinished = [&finished](TNexCustomDevice*) { ++finished; };
  TAsciiRecord shown = d.RecordCopy();
  struct Case {
    int unit;
    std::vector<std::string> frames;
  };
  const Case cases[] = {{33, {"U=F", "?XH", "?XB"}}, {33, {"?XH", "?XB"}}, {32, {"U=C", "?XH", "?XB"}}};
  for (const auto& c : cases) {
    const size_t from = wire.Count();
    const int before = finished;
    ChooseUnit(d, shown, WQUnitFields(), c.unit);
    ASSERT_TRUE(WaitUntil([&] { return finished > before; }));
    Serve(20);
    EXPECT_EQ(finished, before + 1) << "one event a pick";
    EXPECT_EQ(wire.Texts(from), c.frames) << c.unit;
    EXPECT_EQ(d.GetUnitCode(), c.unit);
  }
  d.OnReadTempDataAgainFinished = nullptr;
}

TEST_F(WQLineTest, AFailedReReadIsReportedAndStillFinishes) {
  Ready();
  TWQDevice& d = WQ();
  std::vector<std::string> reports;
  SetExceptionDisplay([&reports](const std::string& m) { reports.push_back(m); });
  int finished = 0;
  d.OnReadTempDataAgainFinished = [&finished](TNexCustomDevice*) { ++finished; };
  d.WQSimulation()->SetBaudRate(19200);  // the instrument no longer hears the line
  d.ReadTempDataAgain();
  EXPECT_TRUE(WaitUntil([&] { return finished > 0; }));
  EXPECT_FALSE(reports.empty()) << "the failure is told as a worker's";
  d.OnReadTempDataAgainFinished = nullptr;
  SetExceptionDisplay(nullptr);
}

TEST_F(WQLineTest, PollingFillsEveryDevicesValuesWithAnswersOfItsTable) {
  Ready(2);
  const size_t from = wire.Count();
  PollUntil(2);
  const auto polled = wire.Texts(from);
  ASSERT_GE(polled.size(), 2u);
  EXPECT_EQ(polled[0], "?X$");
  EXPECT_EQ(polled[1], "001?X$");
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(WQ(i).DynValues[0], -40.0f);
    EXPECT_LE(WQ(i).DynValues[0], 600.0f);
  }
  EXPECT_TRUE(statuses.empty());
}

TEST(WQSimulation, EveryAnswerIsSoundInBothFirmwareWidths) {
  for (const double revision : {1.0, 1.07}) {
    TWQSimulation sim;
    sim.Seed(3);
    sim.SetNumber(R::RevisionCode, revision);
    const TAsciiCommandTable& table = WQOldFirmware(revision) ? WQOldFirmwareCommandTable() : WQCommandTable();
    for (int i = 1; i < table.Count(); ++i) {
      const TAsciiCommand& e = table[i];
      if (!e.HasField()) continue;
      const auto answer = sim.Answer("?" + std::string(e.Code) + "\r", 9600);
      ASSERT_TRUE(answer) << e.Code;
      EXPECT_EQ(AsciiAnswerFault(e, *answer, 1), "") << revision << " " << e.Code << ": " << *answer;
    }
  }
}
