// Action threads sharing one line: polling, setup writers, the unit-code
// propagation, and closing or freeing a line while they run.

#include <gtest/gtest.h>

#include <algorithm>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

class BusThreadsTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetExceptionDisplay([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      exceptions.push_back(text);
    });
    bus = std::make_unique<TTestBus>();
    bus->Socket().OnWriteSetupActive = [this](TNexComSocket*, bool active) { writeActive.push_back(active); };
    TTestInstruments::Place({1, 2});
    bus->Configure({1, 2});
    bus->Open();
    bus->Connect();
    ASSERT_TRUE(bus->Device(0).Initialized());
    ASSERT_TRUE(bus->Device(1).Initialized());
  }
  void TearDown() override {
    bus.reset();
    SetExceptionDisplay(nullptr);
  }

  std::vector<std::string> Exceptions() {
    std::lock_guard<std::mutex> lock(mutex);
    return exceptions;
  }
  std::shared_ptr<TNexCustomDevice> Ref(int i) { return bus->Socket().DeviceRef(i); }

  // A writer that sends "S=<tag><i>" to the device, one write per step.
  std::shared_ptr<TWriteSetupThread> Writer(int device, const std::string& tag, int steps,
                                            std::shared_ptr<std::atomic<int>> done) {
    auto* d = &bus->Device(device);
    return TWriteSetupThread::Launch(Ref(device), false, [d, tag, steps, done] {
      d->Write("S", tag + std::to_string(done->load()));
      return ++*done >= steps;
    });
  }

  std::unique_ptr<TTestBus> bus;
  std::mutex mutex;
  std::vector<std::string> exceptions;
  std::vector<bool> writeActive;
};

}  // namespace

TEST_F(BusThreadsTest, UiPollAndSetupWriterTakeTurnsOnTheLine) {
  bus->Socket().SetPollDynamicData(true);
  auto written = std::make_shared<std::atomic<int>>(0);
  auto writer = Writer(1, "w", 25, written);

  // The UI thread sends as well, while it keeps serving the workers.
  for (int i = 0; i < 25; ++i) bus->Device(0).Write("S", "ui" + std::to_string(i));
  // Finished, not only counted out: its end is reported to the UI thread after that.
  ASSERT_TRUE(WaitUntil([&] { return writer->Finished(); }, 60000)) << "the writer hangs";
  EXPECT_EQ(bus->Device(1).ActiveSetupWriters, 0);
  ASSERT_TRUE(WaitUntil([] { return TTestInstruments::ValueCount(1) >= 5 && TTestInstruments::ValueCount(2) >= 5; }));
  const int maxInFlight = TTestInstruments::MaxInFlight();
  bus->Socket().SetPollDynamicData(false);

  EXPECT_EQ(maxInFlight, 1) << "two transfers were on the line at once";
  EXPECT_EQ(written->load(), 25);
  std::vector<std::string> ui, setup;
  for (const std::string& r : TTestInstruments::Requests()) {
    if (r.rfind("001S=ui", 0) == 0) ui.push_back(r.substr(7));
    if (r.rfind("002S=w", 0) == 0) setup.push_back(r.substr(6));
  }
  ASSERT_EQ(ui.size(), 25u);
  ASSERT_EQ(setup.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(ui[i], std::to_string(i));
    EXPECT_EQ(setup[i], std::to_string(i));
  }
  EXPECT_TRUE(Exceptions().empty());
  EXPECT_EQ(writeActive, (std::vector<bool>{true, false}));
}

TEST_F(BusThreadsTest, PollingAndSetupWritesInterleave) {
  bus->Socket().SetPollDynamicData(true);
  auto a = Writer(0, "a", 15, std::make_shared<std::atomic<int>>(0));
  auto b = Writer(1, "b", 15, std::make_shared<std::atomic<int>>(0));
  ASSERT_TRUE(WaitUntil([&] { return a->Finished() && b->Finished(); }, 60000));
  bus->Socket().SetPollDynamicData(false);

  // Each action waits its turn: while both writers run, a poll comes
  // between two writes of the same writer.
  std::vector<char> kinds;
  for (const std::string& r : TTestInstruments::Requests()) {
    if (r.find("?V") != std::string::npos) kinds.push_back('p');
    if (r.rfind("001S=a", 0) == 0) kinds.push_back('a');
    if (r.rfind("002S=b", 0) == 0) kinds.push_back('b');
  }
  const auto first = std::find(kinds.begin(), kinds.end(), 'b');
  const auto last = std::find(kinds.rbegin(), kinds.rend(), 'a').base();
  ASSERT_LT(first, last);
  for (char writer : {'a', 'b'}) {
    bool polled = true;
    for (auto it = first; it != last; ++it) {
      if (*it == 'p') polled = true;
      if (*it != writer) continue;
      EXPECT_TRUE(polled) << writer << " wrote twice without a poll between, at " << (it - kinds.begin());
      polled = false;
    }
  }
}

TEST_F(BusThreadsTest, AFailingSetupWriterEndsWithOneReport) {
  int steps = 0;
  auto writer = TWriteSetupThread::Launch(Ref(0), false, [&steps]() -> bool {
    ++steps;
    throw std::runtime_error("Setup block rejected");
  });
  ASSERT_TRUE(WaitUntil([&] { return writer->Finished(); }));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Exceptions(), std::vector<std::string>{"Setup block rejected"});
  EXPECT_EQ(bus->Device(0).ActiveSetupWriters, 0);
  EXPECT_EQ(writeActive, (std::vector<bool>{true, false}));
  EXPECT_EQ(bus->Socket().ThreadList.FindIDEntry(writer->ThreadID()), nullptr) << "unregistered";
}

TEST_F(BusThreadsTest, UnitCodePropagationRunsOnce) {
  ASSERT_EQ(bus->Device(0).GetUnitCode(), 0);
  bus->Socket().SetDeviceUnitCodes(1);
  bus->Socket().SetDeviceUnitCodes(1);  // ignored while the first runs
  ASSERT_TRUE(WaitUntil([&] { return bus->Device(0).GetUnitCode() == 1 && bus->Device(1).GetUnitCode() == 1; }));
  auto unitThreadRuns = [&] {
    for (int i = 0; i < bus->Socket().ThreadList.Count(); ++i)
      if (bus->Socket().ThreadList.Name(i) == "UnitCode ") return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return !unitThreadRuns(); }));
  int writes = 0;
  for (const std::string& r : TTestInstruments::Requests()) writes += r.find("U=1") != std::string::npos;
  EXPECT_EQ(writes, 2);

  bus->Socket().SetDeviceUnitCodes(1);  // every device has the unit already
  WaitUntil([] { return false; }, 100);
  writes = 0;
  for (const std::string& r : TTestInstruments::Requests()) writes += r.find("U=1") != std::string::npos;
  EXPECT_EQ(writes, 2);
}

TEST_F(BusThreadsTest, ClosingOrFreeingABusyLineEndsEveryThread) {
  for (bool freeOnly : {false, true}) {
    SCOPED_TRACE(freeOnly ? "freed while open" : "closed");
    if (!bus) {
      bus = std::make_unique<TTestBus>();
      TTestInstruments::Place({1, 2});
      bus->Configure({1, 2});
      bus->Open();
      bus->Connect();
    }
    bus->Socket().SetPollDynamicData(true);
    auto a = Writer(0, "a", 1000000, std::make_shared<std::atomic<int>>(0));
    auto b = Writer(1, "b", 1000000, std::make_shared<std::atomic<int>>(0));
    bus->Socket().SetScan(smScanDefined);
    ASSERT_TRUE(WaitUntil([] { return TTestInstruments::Requests().size() > 40; }));
    const std::weak_ptr<TNexThread> weakA = a, weakB = b;
    a.reset();
    b.reset();

    if (freeOnly) {
      bus.reset();
    } else {
      bus->Socket().SetOpen(false);
      EXPECT_EQ(bus->Socket().ThreadList.Count(), 0);
      EXPECT_FALSE(bus->Socket().PollDynamicData());
      EXPECT_EQ(bus->Socket().Scan(), smScanOff);
      EXPECT_EQ(bus->Device(0).ActiveSetupWriters, 0);
      bus.reset();
    }
    // Threads hold their own objects until they have left their code.
    EXPECT_TRUE(WaitUntil([&] { return weakA.expired() && weakB.expired(); }));
  }
  const auto reported = Exceptions();
  EXPECT_TRUE(reported.empty()) << reported.front();
}
