// A YD instrument on the simulated line: its initialisation, writes of the
// setup and the output, the factory setup, the error bits asked again while
// a reading is out of range, and the re-read of the model limits.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ascii/AnswerCheck.h"
#include "../ascii/AsciiLineTest.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDsetupRules.h"
#include "families/yd/YDsimulation.h"

namespace {

using R = TYDRecord;

class YDLineTest : public AsciiLineTest {
protected:
  void SetUp() override {
    AsciiLineTest::SetUp();
    line.AppDataPath = folder.Path();
    line.SetLogLevel(9);
    TYDdevice::Register();
  }
  void Ready(const std::function<void(TYDSimulation&)>& prepare = {}) {
    TYDdevice::PutInstruments(line, 1);
    if (prepare) prepare(*YD().YDSimulation());
    Open();
    Scan();
    ASSERT_TRUE(YD().Initialized());
  }
  TYDdevice& YD() { return Dev<TYDdevice>(0); }
  // One poll as the poll thread makes it, its values delivered.
  void Poll() {
    YD().RequestDynamicData();
    Serve(20);
  }
  std::string Log() const {
    std::ifstream in(line.LogFileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TTempFolder folder;
};

}  // namespace

TEST_F(YDLineTest, InitialisationReadsEachCommandOnceInItsOrder) {
  Ready();
  const std::vector<std::string> expected = {"?XR", "?XU", "?DS", "?XV", "?U", "?XH", "?XB", "?EC", "?O",  "?H", "?L", "?E",
                                             "?XG", "?DG", "?DO", "?G",  "?P",  "?F",  "?XS", "?K", "?XO", "?XD", "?$"};
  auto sent = wire.Texts(WakeUpFrames);
  ASSERT_FALSE(sent.empty());
  sent.erase(sent.begin());  // the identification
  EXPECT_EQ(sent, expected) << "no «$=» while the instrument's format is the family's";

  TYDdevice& d = YD();
  EXPECT_EQ(d.GetDevType(), "YDKR");
  EXPECT_EQ(d.GetSerialText(), "059900");
  EXPECT_EQ(d.DevAddrNo(), 0);
  EXPECT_EQ(d.GetDynamicValueCount(), 2);
  EXPECT_EQ(d.RangeMin[0], -20.0f);
  EXPECT_EQ(d.RangeMax[0], 500.0f);
  EXPECT_EQ(d.RangeMax[1], 65.0f) << "0..70 until the identity is read, then 0..65";
  EXPECT_EQ(d.OutputMode(), TYDdevice::om_mV);
  EXPECT_EQ(d.RelayMode(), TYDdevice::rm_TargetNo);
  EXPECT_FLOAT_EQ(d.DeadBand(), 1.0f);
  EXPECT_EQ(d.AnswerTimeOut, TYDdevice::DefaultAnswerTimeOut);
  EXPECT_NE(Log().find("YD3: ReadCommand:XR ready"), std::string::npos);
}

TEST_F(YDLineTest, TheInternalRangeIsSeventyUntilTheIdentityIsRead) {
  TYDdevice::PutInstruments(line, 1);
  EXPECT_EQ(YD().RangeMin[1], 0.0f);
  EXPECT_EQ(YD().RangeMax[1], 70.0f);
}

TEST_F(YDLineTest, TheOutputIsWrittenByTheBackgroundWriter) {
  Ready();
  TYDdevice& d = YD();
  for (const auto& [value, frame] : {std::pair{255.0f, "O=255"}, std::pair{50.0f, "O=050"}}) {
    const size_t from = wire.Count();
    TAsciiRecord control(R::Sizes);
    control.SetNumber(R::OutputVoltage, value);
    d.WriteControl(control.CopySection(TAsciiSection::Control));
    WaitForWriters(d);
    EXPECT_EQ(wire.Texts(from), std::vector<std::string>{frame});
  }
  EXPECT_FLOAT_EQ(d.OutputVoltage(), 50.0f);
}

TEST_F(YDLineTest, WriteSetupSendsTheUnitFirstAndNeverTheOutputKind) {
  Ready();
  TYDdevice& d = YD();
  TAsciiRecord image(R::Sizes);
  image.SetSection(TAsciiSection::Setup, d.Section(TAsciiSection::Setup));
  image.SetNumber(R::TempUnit, 33);
  image.SetNumber(R::UpperRange, 400);
  image.SetNumber(R::LowerRange, 10);
  image.SetNumber(R::Emissivity, 0.9);
  image.SetNumber(R::Transmissivity, 0.8);
  image.SetNumber(R::DeviceAdjGain, 1.1);
  image.SetNumber(R::DeviceAdjOffset, 2.5);
  image.SetNumber(R::AverageTime, 1);
  image.SetNumber(R::PeakHoldTime, 2);
  image.SetNumber(R::ValleyHoldTime, 3);
  image.SetNumber(R::Setpoint, 200);
  image.SetNumber(R::RelayControl, TYDdevice::rm_TIntNo);
  image.SetNumber(R::OutputMode, TYDdevice::om_TCK);
  image.SetNumber(R::DeadBand, 1.0);
  image.SetText(R::BurstStringFormat, "TIXJ");
  const size_t from = wire.Count();
  d.WriteSetup(image.CopySection(TAsciiSection::Setup));
  WaitForWriters(d);
  EXPECT_EQ(wire.Texts(from),
            (std::vector<std::string>{"U=F", "H=400.0", "L=010.0", "E=0.900", "XG=0.800", "DG=1.1000", "DO=002.5",
                                      "G=001.0", "P=002.0", "F=003.0", "XS=0200.0", "K=4", "$=TIXJ"}));
  EXPECT_EQ(d.OutputMode(), TYDdevice::om_mV) << "the model's output kind stays";

  const size_t later = wire.Count();
  d.SetDeadBand(2.0f);
  d.SetDeadBand(1.0f);
  EXPECT_EQ(wire.Texts(later), (std::vector<std::string>{"XD=0002.0", "XD=0001.0"}));
}

TEST_F(YDLineTest, TheDialogsSetupSendsOnlyTheChosenHoldTime) {
  Ready();
  TYDdevice& d = YD();
  d.SetAverageTime(1.0f);
  d.SetValleyHoldTime(3.0f);
  const TAsciiRecord shown = d.RecordCopy();
  TYDSetupValues v;
  v.Unit = 32;
  v.UpperRange = 500;
  v.LowerRange = 0;
  v.Emissivity = 0.95;
  v.Transmissivity = 1.0;
  v.RelayMode = TYDdevice::rm_TargetNo;
  v.Alarm = 100;
  v.DeadBand = 1.0;
  struct Case {
    int postProcessing;
    double time;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {ydPeakHold, 2.0, {"P=002.0"}},  // the instrument ends the other hold functions itself
      {ydWithout, 0.0, {"P=000.0"}},
  };
  for (const auto& c : cases) {
    v.PostProcessing = c.postProcessing;
    v.Time = c.time;
    const size_t from = wire.Count();
    YDApplySetup(d, shown, v);
    WaitForWriters(d);
    EXPECT_EQ(wire.Texts(from), c.frames) << c.postProcessing;
  }
}

TEST_F(YDLineTest, TheFactorySetupIsGivenTenSecondsAndTheTimeOutComesBack) {
  Ready();
  TYDdevice& d = YD();
  d.SetEmissivity(0.8f);
  const size_t from = wire.Count();
  d.ResetToDefaults();
  EXPECT_TRUE(d.Initialized());
  EXPECT_EQ(d.ActiveSetupWriters, 0);
  EXPECT_FLOAT_EQ(d.Emissivity(), 0.95f);
  ASSERT_GT(wire.Count(), from + 1);
  EXPECT_EQ(wire.Frames()[from].Text, "XF");
  EXPECT_EQ(wire.Frames()[from].AnswerTimeOut, TYDdevice::FactoryDefaultTimeOut);
  EXPECT_EQ(wire.Frames()[from + 1].AnswerTimeOut, TYDdevice::DefaultAnswerTimeOut);
  EXPECT_EQ(d.AnswerTimeOut, TYDdevice::DefaultAnswerTimeOut);
  EXPECT_NE(Log().find("YD1: SetFactoryDefault"), std::string::npos);

  // Also when the command cannot go out.
  line.SetOpen(false);
  try {
    d.RestoreDefaults();
  } catch (...) {
  }
  EXPECT_EQ(d.AnswerTimeOut, TYDdevice::DefaultAnswerTimeOut);
}

TEST_F(YDLineTest, ARangeBitIsAskedAgainUntilItClears) {
  Ready([](TYDSimulation& sim) { sim.SetNumber(R::ErrorCode, 0x1); });
  TYDdevice& d = YD();
  EXPECT_EQ(d.ErrorCode(), 0x1u);
  size_t from = wire.Count();
  Poll();
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"?X$", "?EC"}));
  EXPECT_FLOAT_EQ(d.DynValues[0], 9999.0f);

  d.YDSimulation()->SetNumber(R::ErrorCode, 0);
  Poll();  // still replaced: its bits came before the new ones
  from = wire.Count();
  Poll();
  EXPECT_EQ(wire.Texts(from), std::vector<std::string>{"?X$"}) << "once clear, the bits are not asked again";
  EXPECT_GE(d.DynValues[0], -20.0f);
  EXPECT_LE(d.DynValues[0], 500.0f);
}

TEST_F(YDLineTest, TheModelLimitsAreReadAgain) {
  Ready();
  TYDdevice& d = YD();
  int finished = 0;
  d.OnReadTempDataAgainFinished = [&finished](TNexCustomDevice*) { ++finished; };
  d.YDSimulation()->SetNumber(R::UpperLimit, 932.0);
  const size_t from = wire.Count();
  d.ReadTempDataAgain();
  ASSERT_TRUE(WaitUntil([&] { return finished > 0; }));
  EXPECT_EQ(wire.Texts(from), (std::vector<std::string>{"?XH", "?XB"}));
  EXPECT_DOUBLE_EQ(d.Number(R::UpperLimit), 932.0);
  const std::string log = Log();
  for (const char* text : {"YD: ReadTempDataAgain", "YD: Read_TempDataAgain", "YD: ReadTempDataAgainDone"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  d.OnReadTempDataAgainFinished = nullptr;
}

TEST_F(YDLineTest, PollingFillsTheTracks) {
  Ready();
  PollUntil(3);
  EXPECT_GE(YD().DynValues[1], 20.0f);
  EXPECT_LE(YD().DynValues[1], 45.0f);
  EXPECT_TRUE(statuses.empty());
}

TEST(YDSimulation, EveryAnswerIsSound) {
  TYDSimulation sim;
  sim.Seed(5);
  EXPECT_FALSE(sim.Answer("001?XU\r", 9600)) << "the instrument stays at address 0";
  const TAsciiCommandTable& table = YDCommandTable();
  for (int i = 1; i < table.Count(); ++i) {
    const TAsciiCommand& e = table[i];
    if (!e.HasField()) continue;
    const auto answer = sim.Answer("?" + std::string(e.Code) + "\r", 9600);
    ASSERT_TRUE(answer) << e.Code;
    EXPECT_EQ(AsciiAnswerFault(e, *answer, 0), "") << e.Code << ": " << *answer;
  }
  EXPECT_EQ(*sim.Answer("?X$\r", 9600).value().data(), '!');
}
