// Receive framing on a pseudo-terminal: frame ends, foreign and unsolicited
// frames, event-character trimming.

#include <gtest/gtest.h>

#include <atomic>

#include <mutex>

#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"
#include "support/TestDevice.h"
#include "support/TestLine.h"

namespace {

// A TD device that remembers every frame offered to it.
class TRecordingDevice : public TTestDevice {
public:
  using TTestDevice::TTestDevice;

  struct TSeen {
    std::string Text;
    std::string Cmd;  // empty for frames no transfer waited for
  };

  bool ProcessFrame(TFrameMsg& frame) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.push_back({frame.Data(), frame.Cmd});
    }
    return TTestDevice::ProcessFrame(frame);
  }
  std::vector<TSeen> Seen() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }

private:
  std::mutex mutex;
  std::vector<TSeen> seen;
};

void RegisterRecordingFamily() {
  static const bool registered = [] {
    RegisterDeviceFamily("TR", "TRTEST", br9600, "RecordingProtocol", &TNexCustomDevice::NewDevice<TRecordingDevice>,
                         &TNexCustomDevice::NewDevice<TRecordingDevice>);
    return true;
  }();
  (void)registered;
}

class PtyFraming : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterRecordingFamily();
    if (CommSimulationSelected()) SelectCommSimulation(false);
    instrument.AssignPort(Port);
    socket.SetComNumber(Port);
    socket.SetBaudRate(br9600);
    socket.BaudRateFixed = true;
    socket.SetProtocolName("RecordingProtocol");
    socket.SetDeviceCount(1);
  }
  TRecordingDevice& Device() { return *static_cast<TRecordingDevice*>(socket.Devices(0)); }
  // Frames offered to the device outside a transfer.
  std::vector<std::string> Unsolicited() {
    std::vector<std::string> out;
    for (const auto& s : Device().Seen())
      if (s.Cmd.empty()) out.push_back(s.Text);
    return out;
  }

  static constexpr int Port = 41;
  TPtyInstrument instrument;
  TNexComSocket socket;
};

}  // namespace

TEST_F(PtyFraming, ForeignFrameBeforeTheAnswerGoesToTheBurstThread) {
  instrument.SetScript([this](const std::string& request) -> std::string {
    if (request != "?V") return "";
    instrument.Write("!XX9\r\n");  // an echo or another master's frame
    SleepMs(20);
    return "!V7;1\r\n";
  });
  socket.SetOpen(true);
  Device().Query("V");
  EXPECT_FLOAT_EQ(Device().DynValues[0], 7.0f);
  EXPECT_TRUE(WaitUntil([&] { return !Unsolicited().empty(); }));
  EXPECT_EQ(Unsolicited(), std::vector<std::string>{"!XX9\r\n"});
  EXPECT_EQ(socket.BurstFrameCount, 1);
}

TEST_F(PtyFraming, UnsolicitedFramesReachTheDevices) {
  instrument.SetScript([](const std::string& r) { return r == "?ID" ? std::string("!IDTD0\r\n") : std::string(); });
  socket.SetOpen(true);
  Device().Query("ID");  // the line listens once a device has spoken
  instrument.Write("!V55;2\r\n");
  ASSERT_TRUE(WaitUntil([&] { return Unsolicited().size() == 1; }));
  instrument.Write("!V56;2\r\n");
  ASSERT_TRUE(WaitUntil([&] { return Unsolicited().size() == 2; }));
  EXPECT_EQ(Unsolicited()[0], "!V55;2\r\n");
  EXPECT_EQ(Unsolicited()[1], "!V56;2\r\n");
}

TEST_F(PtyFraming, EventCharacterEndsTheFrameAndStartsTheNext) {
  // Two complete frames and the start of a third arrive in one piece.
  instrument.SetScript([](const std::string& r) { return r == "?V" ? std::string("!V1;1\rXB\r!V") : std::string(); });
  socket.EventChars().SetEvtChar('\r');
  socket.SetOpen(true);
  Device().Query("V");
  EXPECT_FLOAT_EQ(Device().DynValues[0], 1.0f);
  ASSERT_EQ(Device().Seen().size(), 1u);
  EXPECT_EQ(Device().Seen()[0].Text, "!V1;1\r");
  instrument.Write("2;2\r");
  ASSERT_TRUE(WaitUntil([&] { return !Unsolicited().empty(); }));
  EXPECT_EQ(Unsolicited(), std::vector<std::string>{"!V2;2\r"});
}

TEST_F(PtyFraming, FrameWithoutEventCharacterEndsByTimeOut) {
  instrument.SetScript([](const std::string& r) { return r == "?V" ? std::string("!V3;3") : std::string(); });
  socket.SetOpen(true);
  Device().Query("V");
  EXPECT_FLOAT_EQ(Device().DynValues[0], 3.0f);
}

TEST_F(PtyFraming, PollModeOnlyListensOnlyDuringTransfers) {
  instrument.SetScript([](const std::string& r) { return r == "?V" ? std::string("!V4;4\r\n") : std::string(); });
  socket.PollModeOnly = true;
  socket.SetOpen(true);
  Device().Query("V");
  EXPECT_FLOAT_EQ(Device().DynValues[0], 4.0f);
  instrument.Write("!V99;9\r\n");
  SleepMs(200);
  WaitUntil([] { return false; }, 50);
  EXPECT_TRUE(Unsolicited().empty());
  Device().Query("V");  // the next command listens again
  EXPECT_FLOAT_EQ(Device().DynValues[0], 4.0f);
}

// ---------------------------------------------------------------- frame end modes

namespace {

struct TModeCase {
  const char* Name;
  TFrameEndMode Mode;
  bool CompleteCheck;
  bool Answered;
};

class FrameEndModes : public ::testing::TestWithParam<TModeCase> {
protected:
  void SetUp() override { RegisterRecordingFamily(); }
};

}  // namespace

TEST_P(FrameEndModes, AnswerIsCutByTheMode) {
  const TModeCase& c = GetParam();
  TTestInstruments::Place({0});
  TTestBus bus;
  bus.Socket().SetProtocolName("RecordingProtocol");
  bus.Configure({0});
  TNexComSocket& s = bus.Socket();
  s.FrameEndMode = c.Mode;
  if (c.CompleteCheck)
    s.FrameCompleteCheck = [](TFrameMsg* m) { return m->Count >= 2 && m->Bytes()[m->Count - 1] == '\n'; };
  bus.Open();
  if (!c.Answered) {
    EXPECT_THROW(bus.Device(0).Query("V"), ETransferError);
    return;
  }
  bus.Device(0).Query("V");
  EXPECT_FLOAT_EQ(bus.Device(0).DynValues[0], 1.0f);
  EXPECT_FLOAT_EQ(bus.Device(0).DynValues[1], 20.5f);
  auto& device = static_cast<TRecordingDevice&>(bus.Device(0));
  ASSERT_EQ(device.Seen().size(), 1u);
  EXPECT_EQ(device.Seen()[0].Text, "!V1;20.5\r\n");  // every byte counted once
  bus.Device(0).Query("V");  // the line is ready for the next one
  EXPECT_FLOAT_EQ(bus.Device(0).DynValues[0], 2.0f);
}

INSTANTIATE_TEST_SUITE_P(All, FrameEndModes,
                         ::testing::Values(TModeCase{"EventChar", feEventChar, false, true},
                                           TModeCase{"DCD", feDCD, false, true},
                                           TModeCase{"DSR", feDSR, false, true},
                                           TModeCase{"TimeOut", feTimeOut, false, true},
                                           TModeCase{"TimeOutWithCheck", feTimeOut, true, true},
                                           TModeCase{"None", feNone, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------- remote simulation

TEST_F(PtyFraming, RemoteSimulationAnswersARemoteMaster) {
  TTestInstruments::Place({0});
  socket.RemoteSimulation = true;
  Device().SetDevAddrNo(0);
  std::vector<int> remoteFrames;
  socket.OnRemoteFrame = [&](TNexComSocket*, int device) { remoteFrames.push_back(device); };
  socket.SetOpen(true);
  ASSERT_TRUE(instrument.WaitForRequests(1));
  EXPECT_EQ(instrument.Requests()[0].Text, "Remote Ready");
  instrument.Write("?ID\r\n");  // the remote master asks
  ASSERT_TRUE(instrument.WaitForRequests(2));
  EXPECT_EQ(instrument.Requests()[1].Text, "!IDTD0");
  ASSERT_TRUE(WaitUntil([&] { return remoteFrames.size() == 1; }));
  EXPECT_EQ(remoteFrames[0], 0);
  // The program itself sends nothing on such a line.
  Device().Query("V");
  SleepMs(50);
  EXPECT_EQ(instrument.RequestCount(), 2u);
}

TEST_F(PtyFraming, RemoteSimulationAnswersARequestThatComesWhileItFinishesTheAnswerBefore) {
  // A fast remote master asks again as soon as an answer has arrived, while
  // the line is still telling the program about the answer it sent.
  constexpr int Rounds = 30;
  TTestInstruments::Place({0});
  socket.RemoteSimulation = true;
  Device().SetDevAddrNo(0);
  // The program takes its time with each answer it was told of.
  socket.OnRemoteFrame = [](TNexComSocket*, int) { SleepMs(5); };
  std::atomic<int> asked{1};
  instrument.SetEndChar('\n');
  instrument.SetAnswerDelayMs(0);
  instrument.SetScript([&asked](const std::string& text) -> std::string {
    if (text.rfind("!V", 0) != 0 || asked >= Rounds) return "";
    ++asked;
    return "?V\r\n";
  });
  socket.SetOpen(true);
  ASSERT_TRUE(instrument.WaitForRequests(1));
  instrument.Write("?V\r\n");
  EXPECT_TRUE(WaitUntil([&] { return instrument.RequestCount() == 1 + Rounds; }, 10000))
      << "answered " << instrument.RequestCount() - 1 << " of " << asked.load() << " requests";
}

