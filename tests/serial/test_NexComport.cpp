// The serial port component on kernel pseudo-terminals.

#include "serial/NexComport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "serial/SerialPortMap.h"
#include "serial/UiDispatcher.h"

namespace {

constexpr int Port = 9;

// OpenPort is protected: the property is the way in, but a second open must
// still be refused.
struct TTestPort : TNexComPort {
  using TNexComPort::OpenPort;
};

class ComPort : public ::testing::Test {
protected:
  void SetUp() override {
    TSerialPortMap::Assign(Port, pty.SlavePath());
    port.SetComNumber(Port);
  }

  TDCB State() {
    TDCB dcb;
    EXPECT_TRUE(CommOps.GetCommState(port.ComHandle(), &dcb));
    return dcb;
  }

  // The message of the EComError that fn throws, or "" when it throws none.
  static std::string ErrorOf(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const EComError& e) {
      return e.what();
    }
    return "";
  }

  TPtyPair pty;
  TTestPort port;
};

}  // namespace

TEST(TNexComPortDefaults, AsConstructed) {
  TNexComPort p;
  EXPECT_EQ(p.ComNumber(), 1);
  EXPECT_EQ(p.BaudRate(), br19200);
  EXPECT_EQ(p.Parity(), paNone);
  EXPECT_EQ(p.Stopbits(), sb10);
  EXPECT_EQ(p.Databits(), da8);
  EXPECT_EQ(p.FlowControl(), fcDefault);
  EXPECT_TRUE(p.Options().Empty());
  EXPECT_TRUE(p.MonitorEvents().Empty());
  EXPECT_EQ(p.ReadBufSize(), 1024);
  EXPECT_EQ(p.WriteBufSize(), 1024);
  EXPECT_EQ(p.ReadTimeout, 2000);
  EXPECT_EQ(p.WriteTimeout, 2000);
  EXPECT_EQ(p.EventChars().XonChar(), 17);
  EXPECT_EQ(p.EventChars().XoffChar(), 19);
  EXPECT_EQ(p.EventChars().ErrorChar(), 0);
  EXPECT_EQ(p.EventChars().EofChar(), 0);
  EXPECT_EQ(p.EventChars().EvtChar(), 13);
  EXPECT_FALSE(p.DTR() || p.RTS() || p.LINEBREAK() || p.XON() || p.Open());
  EXPECT_EQ(p.ComHandle(), INVALID_HANDLE);
  EXPECT_FALSE(p.CTS() || p.DSR() || p.RING() || p.RLSD() || p.CtsHold() || p.XoffHold());
}

TEST(TNexComPortTables, BaudRatesAndErrorNames) {
  const std::vector<uint32_t> rates = {110,   300,   600,   1200,  2400,   4800,   9600,   14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 230400, 256000};
  for (int i = 0; i < BaudrateCount; ++i) {
    EXPECT_EQ(BaudrateValue(static_cast<TBaudrate>(i)), rates[i]);
    EXPECT_EQ(DeviceBaudrate(rates[i]), i);
  }
  EXPECT_THROW(
      try { DeviceBaudrate(12345); } catch (const EWrongBaudRate& e) {
        EXPECT_STREQ(e.what(), "Wrong Baudrate");
        throw;
      },
      EWrongBaudRate);
  EXPECT_EQ(LineBaudrate(12345), br256000);
  EXPECT_EQ(LineBaudrate(9600), br9600);

  EXPECT_EQ(ComErrorText(0), "");
  EXPECT_EQ(ComErrorText(CE_RXOVER | CE_RXPARITY), "Input Buffer Overrun,Parity Error,");
  // Bits without a name still give their comma.
  EXPECT_EQ(ComErrorText(0x20 | CE_MODE), ",Mode Error,");
  EXPECT_EQ(ComErrorText(0x1F00), "Output Buffer Full,LPT Timeout,I/O Error,LPT not Sel.,Out of Paper,");

  EXPECT_EQ(ComEventMask({evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty}), 0x1FFu);
  EXPECT_EQ(ComEventMask({evRxFlag, evTxEmpty}), EV_RXFLAG | EV_TXEMPTY);
}

TEST_F(ComPort, RefusalsNameTheFault) {
  port.SetOpen(true);
  EXPECT_EQ(ErrorOf([&] { port.SetOpen(true); }), "") << "no change";
  EXPECT_EQ(ErrorOf([&] { port.OpenPort(); }), "Port already assigned (open) (Error: -1) ");
  EXPECT_EQ(ErrorOf([&] { port.SetComNumber(Port + 1); }), "Port already assigned (open) (Error: -1) ");
  EXPECT_EQ(ErrorOf([&] { port.SetReadBufSize(2048); }), "Port already assigned (open) (Error: -1) ");
  EXPECT_EQ(ErrorOf([&] { port.SetComNumber(Port); }), "") << "the same value is no change";

  // The same device from a second port: in use.
  TNexComPort second;
  second.SetComNumber(Port);
  EXPECT_EQ(ErrorOf([&] { second.SetOpen(true); }),
            "Error accessing specified device (Error: 16) COM9 (" + pty.SlavePath() +
                "): the port is in use by another program.");
  EXPECT_FALSE(second.Open());

  TSerialPortMap::Assign(30, "/dev/no-such-serial-device");
  second.SetComNumber(30);
  EXPECT_EQ(ErrorOf([&] { second.SetOpen(true); }),
            "Error accessing specified device (Error: 2) COM30 (/dev/no-such-serial-device): no such device. Is the "
            "adapter plugged in?");

  const std::string file = std::filesystem::temp_directory_path() / ("vindrel-plain-file-" + std::to_string(getpid()));
  std::fclose(std::fopen(file.c_str(), "w"));
  TSerialPortMap::Assign(31, file);
  second.SetComNumber(31);
  EXPECT_EQ(ErrorOf([&] { second.SetOpen(true); }), "Invalid device handle, access denied (Error: -1) ");
  EXPECT_FALSE(second.Open());
  std::filesystem::remove(file);

  port.SetOpen(false);
  EXPECT_EQ(ErrorOf([&] { port.EscapeComm(ESC_SETDTR); }), "Port not open, unable to complete operation (Error: -1) ");
}

TEST_F(ComPort, CharacterTimingFromTheWrittenSettings) {
  struct Case {
    TDatabits data;
    TParity parity;
    TStopbits stop;
    TBaudrate rate;
    double bits, ms;
  } cases[] = {
      {da8, paNone, sb10, br9600, 10, 1.0417},
      {da8, paEven, sb20, br2400, 12, 5.0},
      {da7, paOdd, sb10, br1200, 10, 8.3333},
      {da5, paNone, sb15, br110, 7.5, 68.1818},
  };
  port.SetOpen(true);
  for (const Case& c : cases) {
    port.SetDatabits(c.data);
    port.SetParity(c.parity);
    port.SetStopbits(c.stop);
    port.SetBaudRate(c.rate);
    EXPECT_DOUBLE_EQ(port.BitsPerChar(), c.bits);
    EXPECT_NEAR(port.CharTime(), c.ms, 0.00005);
  }
}

TEST_F(ComPort, SettingsOfAClosedPortApplyAtOpen) {
  port.SetParity(paEven);
  port.SetBaudRate(br14400);
  port.SetDTR(true);
  EXPECT_FALSE(port.Open());
  port.SetOpen(true);
  TDCB dcb = State();
  EXPECT_EQ(dcb.Parity, 2);
  EXPECT_EQ(dcb.BaudRate, 14400u) << "a rate without a B-constant reads back";
  EXPECT_EQ(dcb.XonLim, 256);
  for (TBaudrate rate : {br56000, br128000, br256000}) {
    port.SetBaudRate(rate);
    EXPECT_EQ(State().BaudRate, BaudrateValue(rate));
  }
  port.EventChars().SetEvtChar('\n');
  EXPECT_EQ(State().EvtChar, '\n') << "a new event character applies at once";
  TNexComPort other;
  port.EventChars().Assign(other.EventChars());
  EXPECT_EQ(State().EvtChar, '\r');
}

namespace {

// The driver refuses a control block carrying the refused value (as a
// 16550 refuses a rate it cannot make within 3 %).
std::function<bool(const TDCB&)> refused;
int setStateCalls = 0;
bool RefusingSetCommState(THandle h, const TDCB* dcb) {
  ++setStateCalls;
  if (refused && refused(*dcb)) return false;
  return PlatformCommOps().SetCommState(h, dcb);
}

}  // namespace

TEST_F(ComPort, ARefusedSettingIsNotKeptAndIsTriedAgain) {
  struct Case {
    const char* name;
    std::function<void(TNexComPort&)> change;
    std::function<bool(const TDCB&)> refuses;
    std::function<bool(const TNexComPort&)> changed;
  } cases[] = {
      {"baud rate", [](TNexComPort& p) { p.SetBaudRate(br128000); }, [](const TDCB& d) { return d.BaudRate == 128000; },
       [](const TNexComPort& p) { return p.BaudRate() == br128000; }},
      {"parity", [](TNexComPort& p) { p.SetParity(paEven); }, [](const TDCB& d) { return d.Parity == paEven; },
       [](const TNexComPort& p) { return p.Parity() == paEven; }},
      {"data bits", [](TNexComPort& p) { p.SetDatabits(da7); }, [](const TDCB& d) { return d.ByteSize == 7; },
       [](const TNexComPort& p) { return p.Databits() == da7; }},
  };
  CommOps.SetCommState = RefusingSetCommState;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    port.SetBaudRate(br9600);
    port.SetParity(paNone);
    port.SetDatabits(da8);
    port.SetOpen(true);
    const double charTime = port.CharTime();
    const TDCB before = State();
    refused = c.refuses;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int calls = setStateCalls;
      EXPECT_EQ(ErrorOf([&] { c.change(port); }).rfind("Error updating DataControlBlock", 0), 0u);
      EXPECT_EQ(setStateCalls, calls + 1) << "each change tries the port again";
      EXPECT_FALSE(c.changed(port)) << "the previous setting stays";
      EXPECT_EQ(port.CharTime(), charTime);
      EXPECT_EQ(State().BaudRate, before.BaudRate);
      EXPECT_EQ(State().Parity, before.Parity);
      EXPECT_EQ(State().ByteSize, before.ByteSize);
    }
    refused = nullptr;
    c.change(port);
    EXPECT_TRUE(c.changed(port)) << "taken once the port takes it";
    EXPECT_NE(port.CharTime(), charTime);
    port.SetOpen(false);
  }
  CommOps.SetCommState = PlatformCommOps().SetCommState;
}

TEST_F(ComPort, FlowControlAndOptions) {
  port.SetFlowControl(fcCTS);
  port.SetOpen(true);
  EXPECT_EQ(State().Flags & (DCB_OUTX_CTS | 0x3000), DCB_OUTX_CTS | DCB_RTS_HANDSHAKE);
  // fcDefault keeps what the port reports.
  port.SetFlowControl(fcDefault);
  EXPECT_EQ(State().Flags & (DCB_OUTX_CTS | 0x3000), DCB_OUTX_CTS | DCB_RTS_HANDSHAKE);
  // One kind of flow control replaces the other.
  port.SetFlowControl(fcSoftware);
  EXPECT_EQ(State().Flags & (DCB_OUTX_CTS | 0x3000 | DCB_OUTX | DCB_INX), DCB_OUTX | DCB_INX);
  port.SetOptions({coParityCheck, coNullStrip});
  port.SetFlowControl(fcNone);
  EXPECT_EQ(State().Flags, DCB_PARITY | DCB_NULL) << "fcNone clears every flag before the options";

  pty.WriteMaster(std::string("a\0b", 3));
  char buf[8];
  ASSERT_TRUE(ServeUntil([&] {
    TComStat stat;
    return CommOps.ClearCommError(port.ComHandle(), nullptr, &stat) && stat.InQue == 2;
  }));
  EXPECT_EQ(std::string(buf, port.Read(buf, sizeof buf)), "ab") << "null bytes stripped";
}

TEST_F(ComPort, DataAndEventsReachTheUiThread) {
  std::vector<std::string> seen;
  int lastCount = 0;
  bool offUi = false;
  auto note = [&](const char* what) {
    return [&, what](TNexComPort* sender) {
      offUi |= !isUiThread() || sender != &port;
      seen.push_back(what);
    };
  };
  port.OnRxFlag = note("RxFlag");
  port.OnTxEmpty = note("TxEmpty");
  port.OnRxChar = [&](TNexComPort*, int count) {
    offUi |= !isUiThread();
    lastCount = count;
  };
  port.SetMonitorEvents({evRxChar, evRxFlag, evTxEmpty});
  port.SetDTR(true);
  port.SetRTS(true);
  port.SetOpen(true);

  EXPECT_EQ(port.Write("ping", 4), 4u);
  EXPECT_EQ(pty.ReadMaster(4), "ping");
  ASSERT_TRUE(ServeUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"TxEmpty"});

  pty.WriteMaster("abc\r");
  ASSERT_TRUE(ServeUntil([&] { return lastCount == 4 && seen.size() == 2; }));
  EXPECT_EQ(seen.back(), "RxFlag");
  EXPECT_FALSE(offUi);
  char buf[16];
  EXPECT_EQ(std::string(buf, port.Read(buf, sizeof buf)), "abc\r");
  port.SetOpen(false);
  EXPECT_EQ(port.ComHandle(), INVALID_HANDLE);
}

TEST_F(ComPort, HangUpIsReportedOnceAndLaterCallsFail) {
  std::vector<std::string> reports;
  SetExceptionDisplay([&](const std::string& text) { reports.push_back(text); });
  port.SetMonitorEvents({evRxChar});
  port.SetOpen(true);
  pty.CloseMaster();
  ASSERT_TRUE(ServeUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0].rfind("Connection to the serial port lost (Error: 5) COM9 (" + pty.SlavePath() + "): ", 0), 0u)
      << reports[0];
  EXPECT_NE(reports[0].find("unplugged"), std::string::npos);

  try {
    port.SetDTR(true);
    ADD_FAILURE() << "no error on a lost line";
  } catch (const EComError& e) {
    EXPECT_EQ(e.ErrorCode, 5);
  }
  char c = 'x';
  EXPECT_THROW(port.Write(&c, 1), EComError);
  EXPECT_THROW(port.Read(&c, 1), EComError);
  EXPECT_FALSE(port.CTS());
  port.SetOpen(false);
  EXPECT_EQ(reports.size(), 1u);
  SetExceptionDisplay(nullptr);
}

TEST_F(ComPort, StartUpScanListsPortsThatOpenNow) {
  TPtyPair free1, free2;
  TSerialPortMap::Clear();
  TSerialPortMap::Assign(3, free1.SlavePath());
  TSerialPortMap::Assign(Port, pty.SlavePath());
  TSerialPortMap::Assign(12, free2.SlavePath());
  TSerialPortMap::Assign(5, "/dev/no-such-serial-device");
  port.SetOpen(true);  // in use: not listed
  std::vector<std::string> log;
  EXPECT_EQ(ScanComPorts([&](const std::string& line) { log.push_back(line); }), (std::vector<int>{3, 12}));
  EXPECT_EQ(log, (std::vector<std::string>{"found COM3", "found COM12"}));
  port.SetOpen(false);
  EXPECT_EQ(ScanComPorts(nullptr), (std::vector<int>{3, Port, 12}));
}

TEST_F(ComPort, AFailingHandlerIsReportedAndEventsGoOn) {
  std::vector<std::string> reports;
  SetExceptionDisplay([&](const std::string& text) { reports.push_back(text); });
  int calls = 0;
  port.OnRxChar = [&](TNexComPort* p, int) {
    char buf[8];
    p->Read(buf, sizeof buf);
    if (++calls == 1) throw EComError("handler failed", -1);
  };
  port.SetMonitorEvents({evRxChar});
  port.SetOpen(true);
  pty.WriteMaster("1");
  ASSERT_TRUE(ServeUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], "handler failed (Error: -1) ");
  pty.WriteMaster("2");
  EXPECT_TRUE(ServeUntil([&] { return calls == 2; }));
  SetExceptionDisplay(nullptr);
}

TEST_F(ComPort, WriteGivesUpAfterWriteTimeout) {
  port.WriteTimeout = 50;
  port.SetOpen(true);
  port.SetXON(false);  // output held
  EXPECT_TRUE(port.XoffHold());
  const std::string big(1 << 20, 'x');
  EXPECT_LT(port.Write(big.data(), big.size()), big.size());
  port.SetXON(true);
  EXPECT_EQ(port.Write("ok", 2), 2u);
  EXPECT_NE(pty.ReadMaster(1 << 21, 200).find("ok"), std::string::npos);
}
