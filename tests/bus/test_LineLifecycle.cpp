// Opening, closing and freeing a line while its workers are busy.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

// Polling, a scan and an endless background setup write all at once.
void StartEverything(TTestBus& bus) {
  bus.Configure({0, 1, 2});
  bus.Open();
  bus.Connect();
  bus.Socket().SetPollDynamicData(true);
  TTestDevice* writing = &bus.Device(1);
  TWriteSetupThread::Launch(bus.Socket().DeviceRef(1), false, [writing] {
    writing->Write("S", "setup");
    return false;
  });
  bus.Socket().SetScan(smScanDefined);
  const int start = bus.Socket().TransferCount;
  ASSERT_TRUE(WaitUntil([&] { return bus.Socket().TransferCount > start + 10; }));
}

class LineLifecycle : public ::testing::Test {
protected:
  void SetUp() override { TTestInstruments::Place({0, 1, 2}); }
};

}  // namespace

TEST_F(LineLifecycle, ClosingEndsEveryThread) {
  TTestBus bus;
  StartEverything(bus);
  bus.Socket().SetOpen(false);
  EXPECT_EQ(bus.Socket().ThreadList.Count(), 0);
  EXPECT_FALSE(bus.Socket().PollDynamicData());
  EXPECT_EQ(bus.Socket().TransferThreadCount(), 0);
  EXPECT_EQ(bus.Socket().FrameMsgFreeCount(), bus.Socket().FrameMsgPoolSize());

  // The line opens again and works.
  bus.Open();
  bus.Device(0).Query("V");
  EXPECT_EQ(bus.Socket().ThreadList.Count(), 3);  // receive, burst, one transfer
}

TEST_F(LineLifecycle, FreeingABusyLineEndsEveryThread) {
  auto bus = std::make_unique<TTestBus>();
  StartEverything(*bus);
  bus.reset();  // ASan and TSan check that nothing runs on after this
  SUCCEED();
}

// ---------------------------------------------------------------- lost line

namespace {

// A TD instrument at address 0 on the far end of a pseudo-terminal, polled
// until its end is closed.
class LostLine : public ::testing::Test {
protected:
  void SetUp() override {
    TTestDevice::Register();
    if (CommSimulationSelected()) SelectCommSimulation(false);
    instrument.AssignPort(Port);
    instrument.SetScript([](const std::string& request) -> std::string {
      if (request == "?ID") return "!IDTD0\r\n";
      if (request == "?ST") return "!ST0\r\n";
      if (request == "?V") return "!V123;20.5\r\n";
      return "";
    });
    socket.SetComNumber(Port);
    socket.SetBaudRate(br9600);
    socket.BaudRateFixed = true;
    // Every send switches RTS: on a lost line that fails too.
    socket.DriverMode = dmRTS;
    socket.SetProtocolName("TestProtocol");
    socket.SetDeviceCount(1);
    SetExceptionDisplay([this](const std::string& text) { shown.push_back(text); });
    socket.OnTransferError = [this](TNexComSocket*, TNexCustomDevice*, TWaitResult, TTransferState,
                                    const std::string& text) { reported.push_back(text); };
    socket.OnScanStatus = [this](TNexComSocket*, TScanStatus status, int, int) { scanReady |= status == ScanReady; };
  }
  void TearDown() override { SetExceptionDisplay(nullptr); }
  TTestDevice& Device() { return *static_cast<TTestDevice*>(socket.Devices(0)); }

  static constexpr int Port = 41;
  TPtyInstrument instrument;
  TNexComSocket socket;
  std::vector<std::string> shown, reported;
  bool scanReady = false;
};

}  // namespace

TEST_F(LostLine, ToldOnceThenNothingRunsOnAndTheLineClosesCleanly) {
  socket.SetOpen(true);
  Device().SetConnected(true);
  Device().SetInitialized(true);
  ASSERT_TRUE(Device().Initialized());
  socket.SetPollDynamicData(true);
  ASSERT_TRUE(instrument.WaitForRequests(8));
  ASSERT_TRUE(shown.empty());
  ASSERT_TRUE(reported.empty());

  instrument.HangUp();
  // The receive thread and the poll thread end by themselves.
  EXPECT_TRUE(WaitUntil([&] { return !socket.DispatchThreadRef() && !socket.PollDynamicData(); }));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Connection to the serial port lost (Error: 5)"), std::string::npos) << shown[0];

  // Nothing spins: in the next second no transfer starts and nothing more
  // is told (at most the poll in flight when the line went, as failed).
  const int transfers = socket.TransferCount;
  WaitUntil([] { return false; }, 1000);
  EXPECT_EQ(socket.TransferCount, transfers);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_LE(reported.size(), 1u);

  // A command fails at once, and says why.
  try {
    Device().Query("V");
    ADD_FAILURE() << "no ETransferError";
  } catch (const ETransferError& e) {
    EXPECT_NE(std::string(e.what()).find("Connection to the serial port lost"), std::string::npos) << e.what();
  }
  EXPECT_EQ(socket.TransferCount, transfers);

  // A scan ends at once and says so.
  socket.SetScan(smScanDefined);
  EXPECT_TRUE(WaitUntil([&] { return scanReady && socket.Scan() == smScanOff && socket.ScanDone.IsSet(); }));

  socket.SetOpen(false);
  EXPECT_EQ(socket.ThreadList.Count(), 0);
  EXPECT_EQ(socket.FrameMsgFreeCount(), socket.FrameMsgPoolSize());
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LostLine, DuringAConfigurationScanKeepsTheDevicesNotReached) {
  socket.SetDeviceCount(4);
  for (int i = 0; i < 4; ++i) socket.Devices(i)->SetDevAddrNo(i);
  socket.SetOpen(true);
  socket.SetScan(smScanConfig);
  // The line goes while the second device is asked.
  ASSERT_TRUE(WaitUntil([&] {
    const auto requests = instrument.Requests();
    return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.Text == "001?ID"; });
  }));
  instrument.HangUp();
  ASSERT_TRUE(WaitUntil([&] { return scanReady && socket.ScanDone.IsSet(); }));

  ASSERT_EQ(socket.DeviceCount(), 4) << "a scan ended by a lost line removes no device";
  EXPECT_TRUE(socket.Devices(0)->Initialized());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(socket.Devices(i)->DevAddrNo(), i);
  socket.SetOpen(false);
  EXPECT_EQ(socket.DeviceCount(), 4);
}

TEST_F(LineLifecycle, ClosingAfterTheSimulationEndedReturns) {
  std::vector<std::string> shown;
  SetExceptionDisplay([&shown](const std::string& text) { shown.push_back(text); });
  {
    TTestBus bus;
    bus.Configure({0});
    bus.Open();
    bus.Connect();
    KillCommSimulations();
    bus.Socket().SetOpen(false);
    EXPECT_FALSE(bus.Socket().Open());
  }
  SetExceptionDisplay(nullptr);
  for (const auto& s : shown) ADD_FAILURE() << s;
}
