// Command transfers on the simulated line and on a pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include "bus/BusThreads.h"
#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

using namespace std::chrono;

// Every log line: ms since the first line (6 wide), ms since the previous
// one (4 wide), transfer threads, threads waiting at AccessControl, the
// thread's name and the text.
const std::regex logLine(R"(^[ 0-9]{5}[0-9] [ 0-9]{3}[0-9] [0-9]+ [0-9]+ (MainThrd |Transfer[0-9]+|Dispatch |BurstDisp|Unknown  ) .*)");

struct TReport {
  TWaitResult Result;
  TTransferState State;
  std::string Text;
};

// Collects what the line reports about failed and recovered transfers.
void Record(TNexComSocket& s, std::vector<TReport>& reports) {
  s.OnTransferError = [&reports](TNexComSocket*, TNexCustomDevice*, TWaitResult r, TTransferState st,
                                 const std::string& text) { reports.push_back({r, st, text}); };
}

bool LogHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A worker of the line (registered, so it may send commands).
class TSender : public TNexThread {
public:
  TSender(TNexComSocket& socket, std::function<void()> body) : socket_(socket), body_(std::move(body)) {}
  static std::shared_ptr<TSender> Launch(TNexComSocket& socket, const std::string& name, std::function<void()> body) {
    auto t = std::make_shared<TSender>(socket, std::move(body));
    socket.ThreadList.AddItem(name, t);
    t->Start();
    return t;
  }

protected:
  void Execute() override { body_(); }
  void DoTerminate() override {
    std::lock_guard<TPadlock> lock(socket_.CriticalSection);
    socket_.ThreadList.DeleteID(ThreadID());
  }

private:
  TNexComSocket& socket_;
  std::function<void()> body_;
};

// The silences between the end of each frame and the next request, from the
// log's times: the receive thread logs both as it sees them.
std::vector<int> Silences(const std::string& logFile) {
  std::vector<int> silences;
  std::optional<int> frameEnd;
  for (const std::string& line : ReadLines(logFile)) {
    if (!std::regex_match(line, logLine)) continue;
    const int at = std::stoi(line.substr(0, 6));
    if (line.find(" Frame End") != std::string::npos) {
      frameEnd = at;
    } else if (line.find(" SendFrame, DispatchTime:") != std::string::npos) {
      if (frameEnd) silences.push_back(at - *frameEnd);
      frameEnd.reset();
    }
  }
  return silences;
}

struct TGapCase {
  int lineGap;
  uint32_t deviceGap;  // the device's MinBusFreeTime
  int expected;
};
// The line's own gaps, and a device that asks for more than the line.
const TGapCase gapCases[] = {{1, 1, 1}, {20, 1, 20}, {100, 1, 100}, {20, 50, 50}};

// Five polls per case: each request waits out the effective gap from the end
// of the answer before it, and not much longer. An instrument on a
// pseudo-terminal also tells, to the microsecond, when it began each answer
// and when the next request reached it: never less than the gap.
void ExpectGaps(TNexComSocket& socket, TTestDevice& device, TPtyInstrument* instrument = nullptr) {
  for (const TGapCase& c : gapCases) {
    SCOPED_TRACE("line gap " + std::to_string(c.lineGap) + ", device " + std::to_string(c.deviceGap));
    std::filesystem::remove(socket.LogFileName());
    socket.BusGap = c.lineGap;
    device.MinBusFreeTime = c.deviceGap;
    const size_t before = instrument ? instrument->RequestCount() : 0;
    for (int i = 0; i < 5; ++i) device.Query("V");
    const std::vector<int> silences = Silences(socket.LogFileName());
    ASSERT_GE(silences.size(), 4u);
    for (int silence : silences) {
      EXPECT_GE(silence, c.expected);
      EXPECT_LT(silence, c.expected + 15);
    }
    if (!instrument) continue;
    const auto requests = instrument->Requests();
    ASSERT_EQ(requests.size(), before + 5);
    for (size_t i = before + 1; i < requests.size(); ++i) {
      ASSERT_TRUE(requests[i - 1].AnsweredAt);
      const auto silence = duration_cast<microseconds>(requests[i].At - *requests[i - 1].AnsweredAt).count();
      EXPECT_GE(silence, c.expected * 1000) << "request " << i - before;
    }
  }
}

class SimTransfer : public ::testing::Test {
protected:
  void SetUp() override { TTestInstruments::Place({0, 1, 2}); }
  TTempDir dir;
};

}  // namespace

TEST_F(SimTransfer, CommandPassesEveryStateAndIsLogged) {
  TTestBus bus;
  bus.Socket().AppDataPath = dir.Path();
  bus.Socket().SetLogLevel(10);
  bus.Configure({0});
  bus.Open();
  bus.Device(0).Query("ID");
  EXPECT_TRUE(bus.Device(0).Connected());
  EXPECT_EQ(bus.Socket().TransferCount, 1);
  bus.Socket().SetOpen(false);

  const auto lines = ReadLines(bus.Socket().LogFileName());
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Communication LogFile from ", 0), 0u) << lines[0];
  size_t matched = 0;
  for (size_t i = 1; i < lines.size(); ++i) matched += std::regex_match(lines[i], logLine) ? 1 : 0;
  EXPECT_EQ(matched, lines.size() - 1);
  for (const char* state : {"Wait for BusFree", "BusBusy after MinGap", "Start Send out", "Wait for SendRdy",
                            "Wait for Response", "Wait for End Response", "Response Check", "Process Frame"})
    EXPECT_TRUE(LogHas(lines, std::string("State:") + state + " Result:OK")) << state;
  EXPECT_TRUE(LogHas(lines, " 1 0 MainThrd  Cmd:ID"));
  EXPECT_TRUE(LogHas(lines, "MainThrd  SendFr:?ID[0D]"));
  EXPECT_TRUE(LogHas(lines, "Transfer0 ---DoTransfer 100"));
  EXPECT_TRUE(LogHas(lines, "Dispatch  FFrameMsg^.s: !IDTD0[0D][0A]"));
  EXPECT_TRUE(LogHas(lines, "MainThrd  SendCommand: Transfer Ready"));
}

TEST_F(SimTransfer, UnansweredCommandsReportMalfunctionOnceUntilRecovered) {
  TTestBus bus;
  bus.Configure({5});
  bus.Open();
  std::vector<TReport> reports;
  Record(bus.Socket(), reports);
  TTestDevice& dev = bus.Device(0);
  TTestInstruments::Place({});

  // Three consecutive failures: two transfer results, then the malfunction.
  for (int i = 0; i < 3; ++i) EXPECT_THROW(dev.Query("V"), ETransferError);
  EXPECT_EQ(TTestInstruments::Requests().size(), 9u);  // three tries each
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].Result, TWaitResult::Timeout);
  EXPECT_EQ(reports[0].State, StateRespStart);
  EXPECT_EQ(reports[1].Text, reports[0].Text);
  EXPECT_EQ(reports[2].Text, "Communication Malfunction detected");
  EXPECT_TRUE(dev.CommMalfunction());

  // While malfunctioning: one try per command and no further report.
  EXPECT_THROW(dev.Query("V"), ETransferError);
  EXPECT_EQ(TTestInstruments::Requests().size(), 10u);
  EXPECT_EQ(reports.size(), 3u);

  TTestInstruments::Place({5});
  dev.Query("V");
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[3].Text, "Communication re-established");
  EXPECT_EQ(reports[3].State, StateReady);
  EXPECT_FALSE(dev.CommMalfunction());
  EXPECT_EQ(dev.CommErrorCount, 0);
}

TEST_F(SimTransfer, CommandWithoutDeviceEndsWhenSent) {
  TTestBus bus;
  bus.Configure({0});
  bus.Open();
  bus.Socket().SendCommand(nullptr, "InitSequence", "", "?ID\r");
  EXPECT_EQ(TTestInstruments::Requests(), std::vector<std::string>{"?ID"});
  EXPECT_FALSE(bus.Device(0).Connected());  // the answer was not listened to
}

TEST_F(SimTransfer, ClosedLineIgnoresCommands) {
  TTestBus bus;
  bus.Configure({0});
  EXPECT_NO_THROW(bus.Device(0).Query("ID"));
  EXPECT_TRUE(TTestInstruments::Requests().empty());
}

// ---------------------------------------------------------------- pseudo-terminal

namespace {

// A TD instrument at address 0 on the far end of a pseudo-terminal.
std::string TdAnswer(const std::string& request) {
  if (request == "?ID") return "!IDTD0\r\n";
  if (request == "?V") return "!V123;20.5\r\n";
  return "";
}

class PtyTransfer : public ::testing::Test {
protected:
  void SetUp() override {
    TTestDevice::Register();
    if (CommSimulationSelected()) SelectCommSimulation(false);
    instrument.AssignPort(Port);
    socket.SetComNumber(Port);
    socket.SetBaudRate(br9600);
    socket.BaudRateFixed = true;
    socket.AppDataPath = dir.Path();
    socket.SetProtocolName("TestProtocol");
    socket.SetDeviceCount(1);
  }
  TTestDevice& Device() { return *static_cast<TTestDevice*>(socket.Devices(0)); }

  static constexpr int Port = 40;
  TTempDir dir;
  TPtyInstrument instrument;
  TNexComSocket socket;
};

}  // namespace

TEST_F(PtyTransfer, CommandPassesEveryStateAndIsLogged) {
  instrument.SetScript(TdAnswer);
  socket.SetLogLevel(10);
  socket.SetOpen(true);
  Device().Query("ID");
  EXPECT_TRUE(Device().Connected());
  Device().Query("V");
  EXPECT_FLOAT_EQ(Device().DynValues[0], 123.0f);
  socket.SetOpen(false);

  const auto lines = ReadLines(socket.LogFileName());
  ASSERT_GT(lines.size(), 2u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], logLine)) << lines[i];
  for (const char* state : {"Wait for BusFree", "BusBusy after MinGap", "Start Send out", "Wait for SendRdy",
                            "Wait for Response", "Wait for End Response", "Response Check", "Process Frame"})
    EXPECT_TRUE(LogHas(lines, std::string("State:") + state + " Result:OK")) << state;
  EXPECT_TRUE(LogHas(lines, "Dispatch  FFrameMsg^.s: !V123;20.5[0D][0A]"));
}

TEST_F(PtyTransfer, NoAnswerRetriesAfterTheFullTimeOut) {
  socket.SetOpen(true);
  const int timeout = Device().AnswerTimeOut;
  try {
    Device().Query("ID");
    ADD_FAILURE() << "no ETransferError";
  } catch (const ETransferError& e) {
    EXPECT_STREQ(e.what(),
                 "Command transfer to Device 'Device 1' failed.\r\nResult :  Timeout\r\nState  :  Wait for Response");
  }
  const auto requests = instrument.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The instrument stamps a request when its reader thread gets to it, which
  // under load may be a few milliseconds late for one and not the other; a
  // retry that did not wait out the time-out would come far earlier.
  const int slackMs = 20;
  for (size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].Text, "?ID");
    const auto gap = duration_cast<milliseconds>(requests[i].At - requests[i - 1].At).count();
    EXPECT_GE(gap, timeout - slackMs);
    // Not timed from a longer limit (the write time-out is 2 s): the answer
    // time-out runs from when sending ended.
    EXPECT_LT(gap, timeout + 1000);
  }
}

TEST_F(PtyTransfer, AnswerComingLateBetweenTwoTriesIsLetGo) {
  // The second try waits out a long gap on the line, so the answer to the
  // first, coming after its time-out, is in before the second is sent.
  Device().MinBusFreeTime = 500;
  socket.MinBusFreeTime = 500;
  std::atomic<int> asked{0};
  instrument.SetScript([&](const std::string& request) {
    instrument.SetAnswerDelayMs(++asked == 1 ? Device().AnswerTimeOut + 100 : 5);
    return TdAnswer(request);
  });
  socket.SetOpen(true);
  EXPECT_NO_THROW(Device().Query("ID"));
  EXPECT_TRUE(Device().Connected());
  EXPECT_EQ(instrument.RequestCount(), 2u);
  EXPECT_EQ(socket.RetryCount.load(), 1);
  EXPECT_EQ(Device().ProcessedCount.load(), 1) << "the late answer is not taken for the second try's";
  // Only the receive thread's record for the next frame is in use.
  EXPECT_EQ(socket.FrameMsgFreeCount(), socket.FrameMsgPoolSize() - 1);
}

TEST_F(PtyTransfer, AnswerThatBeganBeforeTheRetryWasSentIsNotItsAnswer) {
  // The first try's answer starts, then stalls past the end-of-answer limit,
  // so the try fails while the frame is still arriving. The retry waits for
  // the bus, which frees as that frame ends, and is sent at once: the frame
  // ends before the retry is sent but is handed over after.
  socket.ReadTimeout = 100;
  socket.MinBusFreeTime = 1;
  Device().MinBusFreeTime = 1;
  std::atomic<int> asked{0};
  std::thread late;
  instrument.SetScript([&](const std::string& request) -> std::string {
    if (request != "?V") return "";
    if (++asked > 1) return "!V123;20.5\r\n";
    late = std::thread([&] {
      std::this_thread::sleep_for(milliseconds(40));
      instrument.Write("!V11");
      std::this_thread::sleep_for(milliseconds(200));
      instrument.Write("1;20.5\r\n");
    });
    return "";
  });
  socket.SetOpen(true);
  EXPECT_NO_THROW(Device().Query("V"));
  late.join();
  EXPECT_EQ(instrument.RequestCount(), 2u);
  EXPECT_FLOAT_EQ(Device().DynValues[0], 123.0f) << "the retry took the first try's late answer";
}

TEST_F(SimTransfer, RequestsKeepTheBusGapFromTheEndOfTheLastFrame) {
  TTestBus bus;
  bus.Socket().AppDataPath = dir.Path();
  bus.Socket().SetLogLevel(10);
  bus.Configure({0});
  bus.Open();
  ExpectGaps(bus.Socket(), bus.Device(0));
}

TEST_F(PtyTransfer, RequestsKeepTheBusGapFromTheEndOfTheLastFrame) {
  instrument.SetScript(TdAnswer);
  instrument.SetAnswerDelayMs(0);
  socket.SetLogLevel(10);
  socket.SetOpen(true);
  ExpectGaps(socket, Device(), &instrument);
}

TEST_F(PtyTransfer, AFrameEndingDuringTheGapStartsItAgain) {
  // Half-way through each gap another frame arrives (another master, an
  // instrument talking on its own): the next request waits a whole gap
  // after that frame, instead of sending into it or just after it.
  constexpr int Gap = 100;
  socket.BusGap = Gap;
  std::mutex mutex;
  std::vector<steady_clock::time_point> interjected;
  std::vector<std::thread> talkers;
  instrument.SetAnswerDelayMs(0);
  instrument.SetScript([&](const std::string& request) -> std::string {
    std::lock_guard<std::mutex> lock(mutex);
    talkers.emplace_back([&] {
      std::this_thread::sleep_for(milliseconds(Gap / 2));
      // Read before writing: a talker held up after its write would
      // otherwise stamp the frame late and the gap would look short.
      const auto at = steady_clock::now();
      instrument.Write("!N1\r\n");
      std::lock_guard<std::mutex> l(mutex);
      interjected.push_back(at);
    });
    return TdAnswer(request);
  });
  socket.SetOpen(true);
  for (int i = 0; i < 3; ++i) Device().Query("V");
  const auto requests = instrument.Requests();
  for (auto& t : talkers) t.join();
  ASSERT_EQ(requests.size(), 3u);
  ASSERT_EQ(interjected.size(), 3u);
  for (size_t i = 1; i < requests.size(); ++i) {
    const auto after = duration_cast<milliseconds>(requests[i].At - interjected[i - 1]).count();
    EXPECT_GE(after, Gap - 2) << "request " << i << " did not wait a gap after the frame before it";
    EXPECT_LT(after, Gap + 50);
  }
}

TEST_F(SimTransfer, ThreeSendersNeverOverlapOnTheLine) {
  TTestBus bus;
  bus.Configure({0, 1, 2});
  bus.Open();
  constexpr int Rounds = 15;
  std::atomic<int> failures{0};
  auto sender = [&](int device) {
    return [&, device] {
      for (int i = 0; i < Rounds; ++i) {
        try {
          bus.Device(device).Query("V");
        } catch (...) {
          ++failures;
        }
      }
    };
  };
  auto poller = TSender::Launch(bus.Socket(), "PollThrd ", sender(1));
  auto writer = TSender::Launch(bus.Socket(), "WrSetup1 ", sender(2));
  sender(0)();
  ASSERT_TRUE(WaitUntil([&] { return poller->Finished() && writer->Finished(); }, 60000));
  EXPECT_EQ(failures, 0);
  for (int64_t a : {0, 1, 2}) EXPECT_EQ(TTestInstruments::ValueCount(a), Rounds) << a;
  EXPECT_EQ(TTestInstruments::MaxInFlight(), 1);
  EXPECT_LE(bus.Socket().TransferThreadCount(), 3);
}

TEST_F(SimTransfer, UnregisteredThreadMayNotSend) {
  TTestBus bus;
  bus.Configure({0});
  bus.Open();
  std::thread([&] { bus.Device(0).Query("ID"); }).join();
  EXPECT_TRUE(TTestInstruments::Requests().empty());
}

TEST_F(SimTransfer, StoppedRequesterAbandonsItsTransferSilently) {
  TTestBus bus;
  bus.Configure({5});  // nobody answers there
  bus.Socket().MaxRetries = 100;
  bus.Open();
  TTestInstruments::Place({});
  for (int round = 1; round <= 3; ++round) {
    std::atomic<bool> raised{false};
    auto poller = TBlockThread::Create<TBlockThread>(false, &bus.Socket(), [&] {
      try {
        bus.Device(0).Query("V");
      } catch (...) {
        raised = true;
      }
      return true;
    }, "PollThrd ");
    ASSERT_TRUE(WaitUntil([&] { return TTestInstruments::Requests().size() >= static_cast<size_t>(round); }));
    poller->Kill();
    EXPECT_TRUE(poller->Finished());
    EXPECT_FALSE(raised);
  }
  // Abandoned transfer threads go back to the pool.
  EXPECT_EQ(bus.Socket().TransferThreadCount(), 1);
  EXPECT_EQ(bus.Device(0).CommErrorCount, 0);
}
