// Opening, closing and freeing a line while its workers are busy.

#include <gtest/gtest.h>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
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
