// The wake-up sequence an ASCII line sends after its first opening.

#include <gtest/gtest.h>

#include "SimulatedLine.h"
#include "families/ascii/CustomASCIIdevice.h"
#include "families/qj/QJdevice.h"

namespace {

class AsciiWakeUpTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TQJdevice::Register();
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(11);
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(1);
    line.Devices(0)->SetDevAddrNo(0);
  }

  // Each text twice, at every rate from the top down to 9600.
  static std::vector<TWireRecorder::TFrame> Expected(std::vector<int> rates) {
    std::vector<TWireRecorder::TFrame> frames;
    for (int rate : rates)
      for (const char* text : {"V=P", "V=P", "000V=P", "000V=P", "M=S", "M=S", "000M=S", "000M=S"})
        frames.push_back({rate, text});
    return frames;
  }
  static std::vector<std::string> Texts(const std::vector<TWireRecorder::TFrame>& frames) {
    std::vector<std::string> t;
    for (const auto& f : frames) t.push_back(std::to_string(f.Baud) + " " + f.Text);
    return t;
  }

  TNexComSocket line;
  TWireRecorder wire;
};

}  // namespace

TEST_F(AsciiWakeUpTest, EveryTextGoesTwiceAtEveryScanRateOnlyAfterTheFirstOpening) {
  const TBaudrate before = line.BaudRate();
  wire.Attach(line);
  line.SetOpen(true);
  EXPECT_EQ(Texts(wire.Frames()), Texts(Expected({115200, 57600, 38400, 19200, 9600})));
  EXPECT_EQ(line.BaudRate(), before) << "the line's rate is back";
  EXPECT_FALSE(static_cast<bool>(line.OnOpenCom));

  line.SetOpen(false);
  const size_t sent = wire.Count();
  wire.Attach(line);
  line.SetOpen(true);
  EXPECT_EQ(wire.Count(), sent) << "a second opening sends nothing";
  line.SetOpen(false);
}

TEST_F(AsciiWakeUpTest, LinesThatSupport230400StartThere) {
  line.Support230400 = true;
  wire.Attach(line);
  line.SetOpen(true);
  EXPECT_EQ(Texts(wire.Frames()), Texts(Expected({230400, 115200, 57600, 38400, 19200, 9600})));
  line.SetOpen(false);
}
