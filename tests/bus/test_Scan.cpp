// Scanning a simulated line: finding devices by address and checking the
// configured ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

class ScanTest : public ::testing::Test {
protected:
  void SetUp() override {
    bus.Socket().MaxScanRetries = 2;
    bus.Socket().OnScanStatus = [this](TNexComSocket*, TScanStatus status, int devIdx, int pollIdx) {
      statuses.push_back({status, devIdx, pollIdx});
    };
  }

  // Runs a scan to its end, serving the UI meanwhile.
  void RunScan(TScanMode mode) {
    bus.Socket().SetScan(mode);
    ASSERT_TRUE(WaitUntil([&] { return bus.Socket().ScanDone.IsSet(); }, 60000)) << "scan did not end";
    EXPECT_EQ(bus.Socket().Scan(), smScanOff);
  }

  std::vector<int64_t> Addresses() {
    std::vector<int64_t> a;
    for (int i = 0; i < bus.Socket().DeviceCount(); ++i) a.push_back(bus.Device(i).DevAddrNo());
    return a;
  }
  std::vector<bool> InitialisedFlags() {
    std::vector<bool> f;
    for (int i = 0; i < bus.Socket().DeviceCount(); ++i) f.push_back(bus.Device(i).Initialized());
    return f;
  }
  int Count(TScanStatus s) const {
    return static_cast<int>(std::count_if(statuses.begin(), statuses.end(), [&](const auto& x) { return x.status == s; }));
  }

  struct Status {
    TScanStatus status;
    int devIdx, pollIdx;
  };
  TTestBus bus;
  std::vector<Status> statuses;
};

}  // namespace

TEST_F(ScanTest, FindFirstStopsAtTheFirstAnsweringAddress) {
  TTestInstruments::Place({7});
  bus.Configure({3, 4});  // replaced by one searching device
  bus.Socket().MaxScanIdx = 15;
  bus.Open();
  RunScan(smFindFirst);

  EXPECT_EQ(Addresses(), std::vector<int64_t>{7});
  EXPECT_TRUE(bus.Device(0).Initialized());
  const auto tried = TTestInstruments::IdentityRequests();
  EXPECT_EQ(std::set<int64_t>(tried.begin(), tried.end()), (std::set<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}))
      << "8 addresses tried, none beyond the device";
  EXPECT_EQ(Count(ScanDevCheck), 8);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().status, ScanReady);
  EXPECT_EQ(statuses.back().devIdx, 0);
  EXPECT_EQ(Count(ScanReady), 1);
}

TEST_F(ScanTest, FindAllKeepsEveryAnsweringDeviceAndNoOther) {
  TTestInstruments::Place({2, 5, 9});
  bus.Socket().MaxScanIdx = 10;
  bus.Open();
  RunScan(smFindAll);

  EXPECT_EQ(Addresses(), (std::vector<int64_t>{2, 5, 9}));
  EXPECT_EQ(InitialisedFlags(), (std::vector<bool>{true, true, true}));
  const auto tried = TTestInstruments::IdentityRequests();
  EXPECT_EQ(*std::max_element(tried.begin(), tried.end()), 10) << "goes on to MaxScanIdx";
  EXPECT_EQ(bus.Socket().DynGroupCount(), 2) << "groups are built when the scan is ready";
}

TEST_F(ScanTest, ConfiguredDevicesThatDoNotAnswer) {
  struct Case {
    TScanMode mode;
    std::vector<int64_t> addresses;
    std::vector<bool> initialised;
  } cases[] = {
      {smScanConfig, {1, 6}, {true, true}},
      {smScanDefined, {1, 4, 6}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode == smScanConfig ? "smScanConfig" : "smScanDefined");
    if (bus.Socket().Open()) bus.Socket().SetOpen(false);
    TTestInstruments::Place({1, 6});
    bus.Configure({1, 4, 6});
    bus.Open();
    RunScan(c.mode);
    EXPECT_EQ(Addresses(), c.addresses);
    EXPECT_EQ(InitialisedFlags(), c.initialised);
    const auto tried = TTestInstruments::IdentityRequests();
    EXPECT_EQ(std::set<int64_t>(tried.begin(), tried.end()), (std::set<int64_t>{1, 4, 6}))
        << "each configured device at its own address";
  }
}

TEST_F(ScanTest, StoppingAScanKeepsTheAnsweringDevices) {
  TTestInstruments::Place({0});
  bus.Socket().MaxScanIdx = 200;
  bus.Open();
  bus.Socket().SetScan(smFindAll);
  ASSERT_TRUE(WaitUntil([&] { return TTestInstruments::IdentityRequests().size() >= 4; }));
  bus.Socket().SetScan(smScanOff);
  EXPECT_TRUE(bus.Socket().ScanDone.IsSet());
  EXPECT_EQ(Addresses(), std::vector<int64_t>{0}) << "the unanswered search device is removed";
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().status, ScanReady);
  EXPECT_EQ(statuses.back().devIdx, 1);
}
