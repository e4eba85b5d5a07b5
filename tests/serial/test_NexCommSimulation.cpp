#include "serial/NexCommSimulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/NexComport.h"
#include "serial/UiDispatcher.h"

// The test thread is the UI thread: every WaitForAny it makes also serves the
// answer provider calls of the simulated port.

namespace {

constexpr uint32_t AllEvents = EV_RXCHAR | EV_RXFLAG | EV_TXEMPTY | EV_DSR | EV_RLSD;

void serveFor(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SimLine : public ::testing::Test {
protected:
  static constexpr int Port = 3;

  struct LineEvent {
    uint32_t bits;
    uint32_t at;     // ms
    uint32_t inQue;  // bytes waiting when the event was seen
    uint32_t modem;
  };

  void SetUp() override {
    SelectCommSimulation(true);
    RegisterSimAnswer(Port, [this](const uint8_t* written, uint8_t* answer, int baud, int& delay, int& length) {
      calls.push_back({std::string(written, written + length), baud, delay, isUiThread()});
      if (throwText) throw std::runtime_error(throwText);
      if (newDelay >= 0) delay = newDelay;
      length = static_cast<int>(reply.size());
      std::copy(reply.begin(), reply.end(), answer);
      return length > 0 ? 0 : -1;
    });
    RegisterSimLog(Port, [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex);
      log.push_back(line);
    });
    h = CommOps.CreateFileA(ComPortName(Port).c_str());
    ASSERT_EQ(h, Port);
    EXPECT_EQ(CommOps.GetFileType(h), FILE_TYPE_CHAR_CODE);
    SetBaud(9600);
    ASSERT_TRUE(CommOps.SetCommMask(h, AllEvents));
  }

  void TearDown() override {
    SetExceptionDisplay(nullptr);
    if (h != INVALID_HANDLE) CommOps.CloseHandle(h);
    RegisterSimAnswer(Port, nullptr);
    RegisterSimLog(Port, nullptr);
    SelectCommSimulation(false);
  }

  void SetBaud(uint32_t baud) {
    TDCB dcb;
    ASSERT_TRUE(CommOps.GetCommState(h, &dcb));
    dcb.BaudRate = baud;
    ASSERT_TRUE(CommOps.SetCommState(h, &dcb));
  }

  void SetReadInterval(uint32_t ms) {
    TCommTimeouts t;
    t.ReadIntervalTimeout = ms;
    ASSERT_TRUE(CommOps.SetCommTimeouts(h, &t));
  }

  void Write(const std::string& frame) {
    uint32_t written = 1;
    EXPECT_FALSE(CommOps.WriteFile(h, frame.data(), static_cast<uint32_t>(frame.size()), &written, &writeOv));
    EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
    EXPECT_EQ(written, 0u);
  }

  void Arm() {
    EXPECT_FALSE(CommOps.WaitCommEvent(h, &eventBits, &eventOv));
    EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
  }

  uint32_t InQue() {
    TComStat stat;
    uint32_t errors = 1;
    EXPECT_TRUE(CommOps.ClearCommError(h, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    return stat.InQue;
  }

  uint32_t Modem() {
    uint32_t status = 0;
    EXPECT_TRUE(CommOps.GetCommModemStatus(h, &status));
    return status;
  }

  // The next line event (the wait is armed again), or none within timeoutMs.
  std::optional<LineEvent> Next(uint32_t timeoutMs = 3000) {
    if (WaitForAny({&eventDone}, timeoutMs) != 0) return std::nullopt;
    LineEvent e{eventBits, TimeGetTime(), InQue(), Modem()};
    Arm();
    return e;
  }

  // Events up to and including the end of the answer (or until none comes).
  std::vector<LineEvent> EventsToFrameEnd() {
    std::vector<LineEvent> events;
    while (auto e = Next()) {
      events.push_back(*e);
      if (e->bits & EV_RXFLAG) break;
    }
    return events;
  }

  std::vector<uint8_t> Read(uint32_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t read = 0;
    EXPECT_TRUE(CommOps.ReadFile(h, bytes.data(), count, &read, &readOv));
    bytes.resize(read);
    return bytes;
  }

  bool Logged(const std::string& line) {
    std::lock_guard<std::mutex> lock(logMutex);
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  struct Call {
    std::string written;
    int baud;
    int delay;
    bool onUiThread;
  };
  std::vector<Call> calls;
  std::string reply = "!T 0231.5\r\n";
  int newDelay = -1;
  const char* throwText = nullptr;

  std::mutex logMutex;
  std::vector<std::string> log;

  THandle h = INVALID_HANDLE;
  TWin32Event eventDone{"", true, false}, readDone{"", true, false}, writeDone{"", true, false};
  TOverlapped eventOv{&eventDone}, readOv{&readDone}, writeOv{&writeDone};
  uint32_t eventBits = 0;
};

}  // namespace

TEST_F(SimLine, AnswerCycleAtEachBaudRate) {
  // At 2000 baud and below a character takes 5 ms or more: the answer
  // arrives byte by byte, one RXCHAR each; faster lines get it in one piece.
  struct Case {
    uint32_t baud;
    bool byteByByte;
  };
  for (const Case c : {Case{9600, false}, Case{2400, false}, Case{2000, true}, Case{1200, true}}) {
    SCOPED_TRACE(c.baud);
    SetBaud(c.baud);
    calls.clear();
    Arm();
    Write("?T\r\n");
    const std::vector<LineEvent> events = EventsToFrameEnd();

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].written, "?T\r\n");
    EXPECT_EQ(calls[0].baud, static_cast<int>(c.baud));
    EXPECT_TRUE(calls[0].onUiThread);

    const size_t rxChars = c.byteByByte ? reply.size() : 1;
    ASSERT_EQ(events.size(), 3 + rxChars);
    EXPECT_EQ(events[0].bits, EV_TXEMPTY);
    EXPECT_TRUE(writeDone.IsSet()) << "the write completes when the frame is sent";
    uint32_t sent = 0;
    EXPECT_TRUE(CommOps.GetOverlappedResult(h, &writeOv, &sent, false));
    EXPECT_EQ(sent, 4u);
    EXPECT_EQ(events[1].bits, EV_DSR | EV_RLSD) << "the instrument raises its modem lines";
    EXPECT_EQ(events[1].modem, MS_DSR_ON | MS_RLSD_ON);
    for (size_t i = 0; i < rxChars; ++i) {
      const LineEvent& e = events[2 + i];
      EXPECT_EQ(e.bits, EV_RXCHAR) << i;
      EXPECT_EQ(e.inQue, c.byteByByte ? i + 1 : reply.size()) << i;
      EXPECT_EQ(e.modem, MS_DSR_ON | MS_RLSD_ON) << i;
    }
    EXPECT_EQ(events.back().bits, EV_RXFLAG | EV_DSR | EV_RLSD);
    EXPECT_EQ(events.back().modem, 0u) << "the modem lines drop at the end of the answer";
    EXPECT_FALSE(Next(50)) << "nothing after the end of the answer";
    EXPECT_EQ(text(Read(static_cast<uint32_t>(reply.size()))), reply);
    EXPECT_EQ(InQue(), 0u);
  }
}

TEST_F(SimLine, ModemLinesRiseOnTimeWhenTheMaskLeavesOutTheirEvents) {
  // The port's thread sleeps through a step that signals nothing; the lines
  // must still be up before the first answer byte (300 baud: a character
  // wait of 34 ms between the two).
  SetBaud(300);
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR | EV_RXFLAG | EV_TXEMPTY));
  Arm();
  Write("?T\r\n");
  const std::optional<LineEvent> sent = Next();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->bits, EV_TXEMPTY);
  bool upBeforeData = false;
  for (uint32_t start = TimeGetTime(); !upBeforeData && TimeGetTime() - start < 3000; SleepMs(1))
    upBeforeData = Modem() == (MS_DSR_ON | MS_RLSD_ON) && InQue() == 0;
  EXPECT_TRUE(upBeforeData);
  const std::optional<LineEvent> first = Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bits, EV_RXCHAR);
  EXPECT_EQ(first->inQue, 1u);

  // Taking the modem events into the mask while the lines are about to rise
  // reports them when they rise, not with the first byte.
  for (auto e = Next(); e && !(e->bits & EV_RXFLAG);) e = Next();
  EXPECT_EQ(text(Read(static_cast<uint32_t>(reply.size()))), reply);
  Write("?T\r\n");
  const std::optional<LineEvent> again = Next();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->bits, EV_TXEMPTY);
  ASSERT_TRUE(CommOps.SetCommMask(h, AllEvents));  // ends the pending wait
  ASSERT_EQ(WaitForAny({&eventDone}, 1000), 0);
  Arm();
  const std::optional<LineEvent> up = Next();
  ASSERT_TRUE(up);
  EXPECT_EQ(up->bits, EV_DSR | EV_RLSD);
  EXPECT_EQ(up->inQue, 0u);
}

TEST_F(SimLine, ProviderSetsTheAnswerDelay) {
  newDelay = 120;
  Arm();
  const uint32_t start = TimeGetTime();
  Write("?T\r\n");
  const std::vector<LineEvent> events = EventsToFrameEnd();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(calls.at(0).delay, 20) << "the default answer delay";
  EXPECT_EQ(events[1].bits, EV_DSR | EV_RLSD);
  EXPECT_GE(events[1].at - start, 120u) << "DSR and RLSD rise AnswerDelay after the frame was sent";

  newDelay = -1;
  Write("?T\r\n");
  EventsToFrameEnd();
  EXPECT_EQ(calls.at(1).delay, 120) << "the delay stays as the provider left it";
}

TEST_F(SimLine, UnansweredFrameGivesTxEmptyOnly) {
  reply.clear();
  Arm();
  Write("?T\r\n");
  const std::optional<LineEvent> sent = Next();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->bits, EV_TXEMPTY);
  EXPECT_FALSE(Next(300));
  EXPECT_EQ(InQue(), 0u);
  EXPECT_EQ(Modem(), 0u);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(SimLine, ReadForMoreThanTheAnswerCompletesAfterTheReadInterval) {
  for (const uint32_t baud : {9600u, 1200u}) {
    SCOPED_TRACE(baud);
    SetBaud(baud);
    SetReadInterval(150);
    Arm();
    Write("?T\r\n");
    std::optional<LineEvent> e;
    while ((e = Next()) && !(e->bits & EV_RXCHAR)) {
    }
    ASSERT_TRUE(e);

    std::vector<uint8_t> bytes(64);
    uint32_t read = 1;
    const uint32_t start = TimeGetTime();
    EXPECT_FALSE(CommOps.ReadFile(h, bytes.data(), 64, &read, &readOv));
    EXPECT_EQ(CommOps.GetLastError(), ERROR_IO_PENDING_CODE);
    EXPECT_EQ(read, 0u);
    uint32_t delivered = 1;
    EXPECT_TRUE(CommOps.GetOverlappedResult(h, &readOv, &delivered, false)) << "a pending read reports what it has";
    EXPECT_EQ(delivered, 0u);

    while ((e = Next()) && !(e->bits & EV_RXFLAG)) {
    }
    ASSERT_TRUE(e);
    EXPECT_FALSE(readDone.IsSet()) << "still pending at the end of the answer";
    ASSERT_EQ(WaitForAny({&readDone}, 5000), 0);
    EXPECT_GE(TimeGetTime() - start, 150u);
    EXPECT_TRUE(CommOps.GetOverlappedResult(h, &readOv, &delivered, false));
    EXPECT_EQ(delivered, reply.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + delivered), reply);
    EXPECT_EQ(InQue(), 0u);
  }
}

TEST_F(SimLine, PendingReadsCompleteLikeOnARealPort) {
  SetReadInterval(100);
  SetBaud(1200);
  Arm();
  Write("?T\r\n");
  std::optional<LineEvent> e;
  while ((e = Next()) && !(e->bits & EV_RXCHAR)) {
  }
  ASSERT_TRUE(e);
  // Five bytes asked for while they still arrive one by one: the read
  // completes as soon as they are there, not with the end of the answer.
  std::vector<uint8_t> bytes(5);
  EXPECT_FALSE(CommOps.ReadFile(h, bytes.data(), 5, nullptr, &readOv));
  ASSERT_EQ(WaitForAny({&readDone}, 5000), 0);
  EXPECT_EQ(readOv.Transferred, 5u);
  EXPECT_EQ(text(bytes), reply.substr(0, 5));
  EXPECT_EQ(Modem(), MS_DSR_ON | MS_RLSD_ON) << "completed before the end of the answer";

  while ((e = Next()) && !(e->bits & EV_RXFLAG)) {
  }
  ASSERT_TRUE(e);
  // A read for more than is left, after the answer has ended, completes with
  // the rest once the read interval has passed.
  bytes.assign(64, 0);
  const uint32_t start = TimeGetTime();
  EXPECT_FALSE(CommOps.ReadFile(h, bytes.data(), 64, nullptr, &readOv));
  ASSERT_EQ(WaitForAny({&readDone}, 5000), 0);
  EXPECT_GE(TimeGetTime() - start, 99u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + readOv.Transferred), reply.substr(5));

  // With the "return at once" time-outs a read takes what is there.
  TCommTimeouts atOnce;
  atOnce.ReadIntervalTimeout = MAXDWORD_VALUE;
  ASSERT_TRUE(CommOps.SetCommTimeouts(h, &atOnce));
  uint32_t read = 1;
  EXPECT_TRUE(CommOps.ReadFile(h, bytes.data(), 64, &read, &readOv));
  EXPECT_EQ(read, 0u);
}

TEST_F(SimLine, EventsWithoutAWaitAreKeptForTheNextWait) {
  Write("?T\r\n");
  serveFor(300);  // the whole answer passes while nobody waits for events
  Arm();
  const std::optional<LineEvent> e = Next(1000);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->bits, AllEvents);
  EXPECT_EQ(e->inQue, reply.size());
  EXPECT_FALSE(Next(50));
}

TEST_F(SimLine, AbortAndNewMaskEndPendingRequests) {
  // Their owners (a receive thread that is ending) may then free them.
  Arm();
  ASSERT_TRUE(CommOps.SetCommMask(h, EV_RXCHAR));
  ASSERT_EQ(WaitForAny({&eventDone}, 1000), 0);
  EXPECT_EQ(eventBits, 0u);
  uint32_t n = 1;
  EXPECT_TRUE(CommOps.GetOverlappedResult(h, &eventOv, &n, false));

  std::vector<uint8_t> bytes(16);
  EXPECT_FALSE(CommOps.ReadFile(h, bytes.data(), 16, nullptr, &readOv));
  ASSERT_TRUE(CommOps.PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR));
  ASSERT_EQ(WaitForAny({&readDone}, 1000), 0);
  EXPECT_EQ(readOv.Status, ERROR_OPERATION_ABORTED_CODE);
  EXPECT_FALSE(CommOps.GetOverlappedResult(h, &readOv, &n, false));
  EXPECT_EQ(CommOps.GetLastError(), ERROR_OPERATION_ABORTED_CODE);
  EXPECT_EQ(n, 0u);

  Write("?T\r\n");
  ASSERT_TRUE(CommOps.PurgeComm(h, PURGE_TXABORT | PURGE_TXCLEAR));
  ASSERT_EQ(WaitForAny({&writeDone}, 1000), 0);
  EXPECT_EQ(writeOv.Status, ERROR_OPERATION_ABORTED_CODE);
  TComStat stat;
  EXPECT_TRUE(CommOps.ClearCommError(h, nullptr, &stat));
  EXPECT_EQ(stat.OutQue, 0u);

  TOverlapped other{&readDone};
  EXPECT_FALSE(CommOps.GetOverlappedResult(h, &other, &n, false)) << "a record the port never saw";
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(-1));
}

TEST_F(SimLine, FailingProviderIsReportedAndTheLineGoesOn) {
  std::vector<std::string> shown;
  SetExceptionDisplay([&](const std::string& message) { shown.push_back(message); });
  throwText = "device table broken";
  Arm();
  Write("?T\r\n");
  const std::optional<LineEvent> sent = Next();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->bits, EV_TXEMPTY);
  EXPECT_FALSE(Next(100));
  EXPECT_EQ(shown, std::vector<std::string>{"device table broken"});

  throwText = nullptr;
  Write("?T\r\n");
  EventsToFrameEnd();
  EXPECT_EQ(text(Read(static_cast<uint32_t>(reply.size()))), reply);
  SetExceptionDisplay(nullptr);
}

TEST_F(SimLine, CloseStopsThePort) {
  Arm();
  Write("?T\r\n");
  EventsToFrameEnd();  // the port's thread is running
  EXPECT_TRUE(CommOps.CloseHandle(h));
  for (const char* line : {"Simulation.Kill", "Simulation.Execute:Leave"}) EXPECT_TRUE(Logged(line)) << line;
  // The object is freed by whichever side lets go of it last.
  const uint32_t start = TimeGetTime();
  while (!Logged("Simulation.Destroy after inh. Destroy") && TimeGetTime() - start < 5000) serveFor(5);
  for (const char* line : {"Simulation.Destroy", "Simulation.Destroy before finally",
                           "Simulation.Destroy inherited Destroy", "Simulation.Destroy after inh. Destroy"})
    EXPECT_TRUE(Logged(line)) << line;
  try {
    CommOps.GetCommModemStatus(h, nullptr);
    ADD_FAILURE() << "a closed port has no handle";
  } catch (const ECommSimulationError& e) {
    EXPECT_STREQ(e.what(), "Invalid COM-Simulation Handle");
  }

  // Closed while its thread is (about to be) waiting for the answer provider
  // on this thread: closing serves that call rather than lock against it.
  h = CommOps.CreateFileA(ComPortName(Port).c_str());
  ASSERT_EQ(h, Port);
  ASSERT_TRUE(CommOps.SetCommMask(h, AllEvents));
  Arm();
  Write("?T\r\n");
  EventsToFrameEnd();
  {
    std::lock_guard<std::mutex> lock(logMutex);
    log.clear();
  }
  Write("?T\r\n");
  EXPECT_TRUE(CommOps.CloseHandle(h));
  h = INVALID_HANDLE;
  EXPECT_TRUE(Logged("Simulation.Execute:Leave"));
}

TEST_F(SimLine, OpeningWithoutAnAnswerProviderFailsAsAMissingDevice) {
  for (const std::string& name : {ComPortName(7), ComPortName(256), std::string("\\\\.\\COMx"), std::string("COM1")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CommOps.CreateFileA(name.c_str()), INVALID_HANDLE);
    EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(ENOENT));
  }
  EXPECT_EQ(CommOps.CreateFileA(ComPortName(Port).c_str()), INVALID_HANDLE) << "an open port is in use";
  EXPECT_EQ(CommOps.GetLastError(), static_cast<uint32_t>(EBUSY));
}

TEST_F(SimLine, ASecondLineOnAPortIsRefusedAndClosingAfterTheSimulationEndedReturns) {
  CommOps.CloseHandle(h);
  h = INVALID_HANDLE;
  TNexComPort first, second;
  for (TNexComPort* p : {&first, &second}) {
    p->SetComNumber(Port);
    p->SetMonitorEvents({evTxEmpty, evRxChar, evRxFlag});
  }
  bool ended = false;
  first.OnRxFlag = [&](TNexComPort*) { ended = true; };
  first.SetOpen(true);
  try {
    second.SetOpen(true);
    ADD_FAILURE() << "a second line opened the port";
  } catch (const EComError& e) {
    EXPECT_STREQ(e.what(), "Error accessing specified device (Error: 16) COM3: the port is in use by another line.");
  }
  EXPECT_FALSE(second.Open());
  // The first line goes on undisturbed.
  EXPECT_EQ(first.Write("?T\r\n", 4), 4u);
  const uint32_t start = TimeGetTime();
  while (!ended && TimeGetTime() - start < 5000) serveFor(5);
  EXPECT_TRUE(ended);

  KillCommSimulations();
  first.SetOpen(false);
  EXPECT_FALSE(first.Open());
}

TEST_F(SimLine, ErrorTexts) {
  uint8_t buf[4] = {};
  uint32_t n = 0;
  TDCB dcb;
  TCommConfig config;
  TCommProp prop;
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  const Case cases[] = {
      {"handle 0", [&] { CommOps.ReadFile(0, buf, 1, &n, &readOv); }, "Invalid COM-Simulation Handle"},
      {"handle 256", [&] { CommOps.WriteFile(256, buf, 1, &n, &writeOv); }, "Invalid COM-Simulation Handle"},
      {"port never opened", [&] { CommOps.GetCommState(9, &dcb); }, "Invalid COM-Simulation Handle"},
      {"close of a port never opened", [&] { CommOps.CloseHandle(9); }, "Invalid COM-Simulation Handle"},
      {"write without record", [&] { CommOps.WriteFile(h, buf, 1, &n, nullptr); }, "POverlapped=nil in WriteFile"},
      {"read without record", [&] { CommOps.ReadFile(h, buf, 1, &n, nullptr); }, "POverlapped=nil in ReadFile"},
      {"wait without record", [&] { CommOps.WaitCommEvent(h, &n, nullptr); }, "POverlapped=nil in WaitCommEvent"},
      {"set break", [&] { CommOps.SetCommBreak(h); }, "Not impllemented yet: SetCommBreak"},
      {"clear break", [&] { CommOps.ClearCommBreak(h); }, "Not impllemented yet: ClearCommBreak"},
      {"get config", [&] { CommOps.GetCommConfig(h, &config, &n); }, "Not implemented yet: GetCommConfig"},
      {"set config", [&] { CommOps.SetCommConfig(h, &config, sizeof config); }, "Not implemented yet: SetCommConfig"},
      {"properties", [&] { CommOps.GetCommProperties(h, &prop); }, "Not implemented yet: GetCommProperties"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ECommSimulationError& e) {
      EXPECT_STREQ(e.what(), c.text) << c.what;
    }
  }
}

TEST_F(SimLine, LineSettingsAndControlLines) {
  TDCB dcb;
  dcb.BaudRate = 0;
  EXPECT_FALSE(CommOps.SetCommState(h, &dcb)) << "a line without a rate";
  dcb.BaudRate = 38400;
  dcb.Parity = 2;
  ASSERT_TRUE(CommOps.SetCommState(h, &dcb));
  TDCB back;
  ASSERT_TRUE(CommOps.GetCommState(h, &back));
  EXPECT_EQ(back.BaudRate, 38400u);
  EXPECT_EQ(back.Parity, 2);

  TCommTimeouts t{10, 20, 30, 40, 50}, tBack;
  ASSERT_TRUE(CommOps.SetCommTimeouts(h, &t));
  ASSERT_TRUE(CommOps.GetCommTimeouts(h, &tBack));
  EXPECT_EQ(tBack.WriteTotalTimeoutConstant, 50u);

  uint32_t mask = 0;
  ASSERT_TRUE(CommOps.GetCommMask(h, &mask));
  EXPECT_EQ(mask, AllEvents);
  for (uint32_t f : {ESC_SETXOFF, ESC_SETXON, ESC_SETRTS, ESC_CLRRTS, ESC_SETDTR, ESC_CLRDTR, ESC_SETBREAK,
                     ESC_CLRBREAK})
    EXPECT_TRUE(CommOps.EscapeCommFunction(h, f)) << f;
  EXPECT_FALSE(CommOps.EscapeCommFunction(h, 7));
  EXPECT_TRUE(CommOps.SetupComm(h, 1024, 1024));
  EXPECT_TRUE(CommOps.TransmitCommChar(h, '\r'));
  EXPECT_EQ(Modem(), 0u) << "the modem lines follow the answers only";
}

TEST_F(SimLine, SerialPortRunsOnTheSimulatedLine) {
  // The port and its event thread cannot tell the simulated line from a real one.
  CommOps.CloseHandle(h);
  h = INVALID_HANDLE;
  TNexComPort port;
  port.SetComNumber(Port);
  port.SetBaudRate(br1200);
  port.SetMonitorEvents({evTxEmpty, evRxChar, evRxFlag});
  int sent = 0, rxEvents = 0;
  bool ended = false;
  std::string got;
  port.OnTxEmpty = [&](TNexComPort*) { ++sent; };
  port.OnRxChar = [&](TNexComPort*, int count) {
    ++rxEvents;
    std::vector<char> bytes(count);
    got.append(bytes.data(), port.Read(bytes.data(), bytes.size()));
  };
  port.OnRxFlag = [&](TNexComPort*) { ended = true; };
  port.SetOpen(true);
  EXPECT_EQ(port.Write("?T\r\n", 4), 4u);
  const uint32_t start = TimeGetTime();
  while (!ended && TimeGetTime() - start < 5000) serveFor(5);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(got, reply);
  EXPECT_GT(rxEvents, 1) << "byte by byte at 1200 baud";
  EXPECT_EQ(calls.at(0).baud, 1200);
  port.SetOpen(false);
}
