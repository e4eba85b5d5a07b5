// The wake-up sequence against a scripted instrument on a pseudo-terminal.

#include <gtest/gtest.h>

#include <atomic>

#include "bus/NexComSocket.h"
#include "families/ascii/CustomASCIIdevice.h"
#include "families/qj/QJdevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"
#include "support/TestLine.h"

// An instrument that refuses the last wake-up text, late: its "*" must not
// be taken for the answer to the first real command (a refusal matches any
// command), or the instrument is never identified.
TEST(AsciiWakeUpOnAPty, ALateRefusalOfTheLastTextIsNoAnswerToTheFirstCommand) {
  setUiThread();
  TQJdevice::Register();
  if (CommSimulationSelected()) SelectCommSimulation(false);
  constexpr int Port = 43;
  std::atomic<int> lastTexts{0};  // outlives the instrument's thread
  TPtyInstrument instrument;
  instrument.AssignPort(Port);
  instrument.SetScript([&](const std::string& request) -> std::string {
    if (request == "000M=S" && ++lastTexts == 10) {
      instrument.SetAnswerDelayMs(15);  // comes after the first command went out
      return "*\r\n";
    }
    if (request == "?XU") {
      instrument.SetAnswerDelayMs(5);
      return "!XUQJPX5\r\n";
    }
    return "";
  });
  std::vector<std::string> shown;
  TDeviceDialogs::SetMessageBox([&](const TDeviceMessage& m) { shown.push_back(m.Caption + ": " + m.Param); });
  // A configured instrument (no generic device that would ask again).
  TNexComSocket line;
  line.SetComNumber(Port);
  line.SetProtocolName(AsciiProtocolName);
  TQJdevice::PutInstruments(line, 1);
  line.Devices(0)->SetDevAddrNo(0);
  line.SetOpen(true);
  ASSERT_EQ(lastTexts.load(), 10) << "the whole wake-up sequence went out";
  try {
    line.Devices(0)->SetConnected(true);
  } catch (const ETransferError& e) {
    ADD_FAILURE() << e.what();
  }
  EXPECT_TRUE(line.Devices(0)->Connected());
  EXPECT_TRUE(shown.empty()) << "a refusal was shown: " << shown.front();
  line.SetOpen(false);
  TDeviceDialogs::SetMessageBox(nullptr);
}
