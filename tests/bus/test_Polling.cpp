// Cyclic polling on a simulated line.

#include <gtest/gtest.h>

#include <ctime>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "recording/NexTracks.h"
#include "recording/TrackList.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

// Collects what reaches the operator: worker exceptions, failed transfers,
// device status messages.
class TOperatorLog {
public:
  explicit TOperatorLog(TNexComSocket& socket) {
    SetExceptionDisplay([this](const std::string& text) { exceptions.push_back(text); });
    socket.OnTransferError = [this](TNexComSocket*, TNexCustomDevice*, TWaitResult, TTransferState,
                                    const std::string& text) { transferErrors.push_back(text); };
    socket.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType, const std::string& text) {
      statusMessages.push_back(text);
    };
  }
  ~TOperatorLog() { SetExceptionDisplay(nullptr); }

  std::vector<std::string> exceptions, transferErrors, statusMessages;
};

}  // namespace

TEST(Polling, EachInitialisedDeviceInTurnOneEntryPerAnswer) {
  TTestBus bus;
  TOperatorLog log(bus.Socket());
  TTestInstruments::Place({1, 2, 3});
  bus.Configure({1, 4, 2, 3});  // the device at 4 never answers
  bus.Open();
  bus.Connect();
  ASSERT_FALSE(bus.Device(1).Initialized());
  log.transferErrors.clear();  // the connect of the device at 4
  TTrackList& tracks = bus.Tracks();

  bus.Socket().SetPollDynamicData(true);
  EXPECT_TRUE(bus.Socket().PollDynamicData());
  ASSERT_TRUE(WaitUntil([] {
    return TTestInstruments::ValueCount(1) >= 6 && TTestInstruments::ValueCount(2) >= 6 &&
           TTestInstruments::ValueCount(3) >= 6;
  }));
  bus.Socket().SetPollDynamicData(false);
  EXPECT_FALSE(bus.Socket().PollDynamicData());
  EXPECT_TRUE(bus.Socket().PollDone.IsSet());

  const auto answers = TTestInstruments::ValueAnswers();
  for (size_t i = 0; i < answers.size(); ++i)
    ASSERT_EQ(answers[i], (std::vector<int64_t>{1, 2, 3})[i % 3]) << "poll " << i << " out of turn";
  EXPECT_EQ(TTestInstruments::ValueCount(4), 0) << "an uninitialised device is not polled";

  const int deviceOf[] = {0, 2, 3};
  for (int k = 0; k < 3; ++k) {
    const int64_t address = k + 1;
    TTracks* set = tracks.Sets(deviceOf[k]);
    ASSERT_NE(set, nullptr);
    const int n = TTestInstruments::ValueCount(address);
    // The last answer may have been abandoned by the stop.
    EXPECT_GE(set->EntryCount(), n - 1) << "address " << address;
    EXPECT_LE(set->EntryCount(), n) << "address " << address;
    for (int e = 0; e < set->EntryCount(); ++e)
      EXPECT_FLOAT_EQ(set->Entry(e).Values[0], static_cast<float>(address * 100 + e + 1))
          << "address " << address << " entry " << e << ": each answer exactly once, in order";
  }
  EXPECT_EQ(tracks.Sets(1)->EntryCount(), 0);
  EXPECT_TRUE(log.exceptions.empty());
  EXPECT_TRUE(log.transferErrors.empty());
}

TEST(Polling, StopWhileWaitingForAnAnswerAbandonsItSilently) {
  TTestBus bus;
  TOperatorLog log(bus.Socket());
  TTestInstruments::Place({5});
  bus.Configure({5});
  bus.Open();
  bus.Connect();
  ASSERT_TRUE(bus.Device(0).Initialized());

  // The instrument falls silent and the device would wait a long time.
  TTestInstruments::Remove(5);
  bus.Device(0).AnswerTimeOut = 30000;
  const size_t before = TTestInstruments::Requests().size();
  bus.Socket().SetPollDynamicData(true);
  ASSERT_TRUE(WaitUntil([&] { return TTestInstruments::Requests().size() > before; }));
  const uint32_t t0 = TimeGetTime();
  bus.Socket().SetPollDynamicData(false);
  const uint32_t took = TimeGetTime() - t0;

  EXPECT_FALSE(bus.Socket().PollDynamicData());
  EXPECT_LT(took, 8000u) << "the stop waited for the answer time-out";
  EXPECT_EQ(bus.Device(0).CommErrorCount, 0) << "an abandoned transfer is no failure";
  EXPECT_FALSE(bus.Device(0).CommMalfunction());
  EXPECT_TRUE(log.exceptions.empty());
  EXPECT_TRUE(log.transferErrors.empty());
  EXPECT_TRUE(log.statusMessages.empty());

  // The abort applied to that transfer alone: the line still carries one
  // from the UI thread (the pooled transfer thread) and from the poll again.
  TTestInstruments::Place({5});
  bus.Device(0).AnswerTimeOut = 500;
  EXPECT_NO_THROW(bus.Device(0).Query("V"));
  const size_t answered = TTestInstruments::Requests().size();
  bus.Socket().SetPollDynamicData(true);
  EXPECT_TRUE(WaitUntil([&] { return TTestInstruments::Requests().size() > answered + 2; }));
  bus.Socket().SetPollDynamicData(false);
  EXPECT_EQ(bus.Device(0).CommErrorCount, 0);
}

TEST(Polling, WithoutDevicesOrAnswersPollingIdles) {
  TTestBus bus;
  TTestInstruments::Place({});
  bus.Open();
  bus.Socket().SetPollDynamicData(true);
  const int transfers = bus.Socket().TransferCount;
  const std::clock_t cpu0 = std::clock();
  WaitUntil([] { return false; }, 500);
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  EXPECT_EQ(bus.Socket().TransferCount, transfers) << "nothing is sent";
  EXPECT_LT(cpuMs, 250.0) << "the poll thread spins";
  EXPECT_TRUE(bus.Socket().PollDynamicData());
  bus.Socket().SetPollDynamicData(false);
  EXPECT_FALSE(bus.Socket().PollDynamicData());
}
