// The ASCII command protocol: frames, addresses, family recognition of the
// generic device, line settings, scan baud rates and the simulated "?XU".

#include <gtest/gtest.h>

#include "bus/NexComSocket.h"
#include "families/ascii/CustomASCIIdevice.h"
#include "families/qj/QJdevice.h"
#include "serial/UiDispatcher.h"

namespace {

// Families that only need to exist in the registry for these tests.
class TFakeFamily : public TCustomASCIIdevice {
public:
  explicit TFakeFamily(TNexComSocket* socket) : TCustomASCIIdevice(socket) {}
};
TNexCustomDevice* newFake(TNexComSocket* s) { return TNexCustomDevice::NewDevice<TFakeFamily>(s); }

// ZKV before QJ, as at program start; WQ after it; YW for unacknowledged
// identifications. All at 9600 baud so that the simulated "?XU" matches.
void registerFamilies() {
  static const bool done = [] {
    setUiThread();
    TCustomASCIIdevice::RegisterFamily("ZKV", "ZKVCOMM", br9600, &newFake);
    TQJdevice::Register();
    TCustomASCIIdevice::RegisterFamily("WQ", "WQPMRKSV", br9600, &newFake);
    TCustomASCIIdevice::RegisterFamily("YW", "YW7P", br38400, &newFake);
    return true;
  }();
  (void)done;
}

class AsciiProtocolTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerFamilies();
    line.SetProtocolName(AsciiProtocolName);
    line.SetDeviceCount(1);
  }
  TCustomASCIIdevice& Generic() { return *static_cast<TCustomASCIIdevice*>(line.Devices(0)); }

  // A received frame as the transfer hands it over.
  static TFrameMsg Frame(const std::string& text, const std::string& cmd = "XU") {
    TFrameMsg f;
    f.Clear();
    f.Cmd = cmd;
    f.Count = static_cast<int>(text.size());
    std::copy(text.begin(), text.end(), f.Bytes());
    f.SetLengthByte();
    return f;
  }

  TNexComSocket line;
};

}  // namespace

TEST_F(AsciiProtocolTest, FramesCarryTheThreeDigitAddressAboveZero) {
  struct Case {
    int64_t address;
    std::string read, answer, dynamicAnswer, write, action;
  };
  const Case cases[] = {
      {0, "?XU\r", "!XU", "!T", "E=0.950\r", "XF\r"},
      {12, "012?XU\r", "012!XU", "012!T", "012E=0.950\r", "012XF\r"},
      {123, "123?XU\r", "123!XU", "123!T", "123E=0.950\r", "123XF\r"},
  };
  for (const auto& c : cases) {
    Generic().SetDevAddrNo(c.address);
    EXPECT_EQ(Generic().BuildReadFrame("XU"), c.read);
    EXPECT_EQ(Generic().BuildAnswerPrefix("XU"), c.answer);
    EXPECT_EQ(Generic().BuildAnswerPrefix("X$"), c.dynamicAnswer);
    EXPECT_EQ(Generic().BuildWriteFrame("E", "0.950"), c.write);
    EXPECT_EQ(Generic().BuildWriteFrame("XF", ""), c.action);
  }
}

TEST_F(AsciiProtocolTest, PrintableFormAndFrameAddress) {
  EXPECT_EQ(Generic().FrameToText("!XU\r\n"), "!XU[0D][0A]");
  EXPECT_EQ(Generic().FrameToText("\x01" "A\xB0" "C"), "[01]A\xB0" "C");
  EXPECT_EQ(Generic().GetFrameAddress(Frame("012!XU\r\n")), 12);
  EXPECT_EQ(Generic().GetFrameAddress(Frame("!XUQJ\r\n")), -2);
  EXPECT_EQ(Generic().GetFrameAddress(Frame("01\r\n")), -2);

  Generic().SetDevAddrStr("42");
  EXPECT_EQ(Generic().DevAddrNo(), 42);
  Generic().SetDevAddrStr("4x");
  EXPECT_EQ(Generic().DevAddrNo(), 42) << "a text that is no number is ignored";
  EXPECT_EQ(Generic().GetDevAddrStr(), "42");
}

TEST_F(AsciiProtocolTest, ModelStringsSelectTheFirstRegisteredFamilyNamedAtPositionOneOrFour) {
  struct Case {
    const char* model;
    const char* family;  // "" none
  };
  const Case cases[] = {
      {"QJPX5", "QJ"},   {"ZKVCOMM", "ZKV"}, {"xQJPX5", ""},    {"xxQJ", ""},  {"xxxQJ", "QJ"},
      {"QVTQJ", "QJ"},   {"WQPMRKSV", "WQ"}, {"YW1x", "YW"},    {"", ""},      {"QJZKV", "QJ"},
  };
  for (const auto& c : cases) {
    const auto e = TCustomASCIIdevice::RecognizeFamily(c.model);
    EXPECT_EQ(e ? e->FamilyCode : std::string(), c.family) << c.model;
  }
  // "ZKVQJ": ZKV is registered before QJ and wins.
  EXPECT_EQ(TCustomASCIIdevice::RecognizeFamily("ZKVQJ")->FamilyCode, "ZKV");
  SetDeviceEntryEnable("ZKV", "ZKV", false);
  EXPECT_EQ(TCustomASCIIdevice::RecognizeFamily("ZKVCOMM"), std::nullopt) << "a disabled family is not matched";
  EXPECT_EQ(TCustomASCIIdevice::RecognizeFamily("ZKVQJ")->FamilyCode, "QJ") << "QJ at position 4";
  SetDeviceEntryEnable("ZKV", "ZKV", true);
}

TEST_F(AsciiProtocolTest, AnIdentificationAnswerReplacesTheGenericDeviceByItsFamily) {
  TFrameMsg f = Frame("!XUQJPX5\r\n");
  EXPECT_TRUE(Generic().ProcessFrame(f));
  EXPECT_EQ(f.Result, 0);
  ASSERT_NE(dynamic_cast<TQJdevice*>(line.Devices(0)), nullptr);
  EXPECT_FALSE(line.Devices(0)->Connected()) << "the family object connects itself";
  line.FreeReplacedDevice();
}

TEST_F(AsciiProtocolTest, AnswersThatNameNoFamilyChangeNothing) {
  for (const char* text : {"!XUxQJ\r\n", "!EC 0000\r\n", "!XUxxQJ"}) {
    TFrameMsg f = Frame(text);
    EXPECT_TRUE(Generic().ProcessFrame(f));
    EXPECT_EQ(f.Result, 2) << text;
    EXPECT_EQ(dynamic_cast<TQJdevice*>(line.Devices(0)), nullptr) << text;
  }
  TFrameMsg otherCommand = Frame("!XUQJPX5\r\n", "XV");
  Generic().ProcessFrame(otherCommand);
  EXPECT_EQ(dynamic_cast<TQJdevice*>(line.Devices(0)), nullptr) << "only the answer to XU identifies";
}

TEST_F(AsciiProtocolTest, TwoUnacknowledgedIdentificationsTakeTheUnitForYW) {
  TFrameMsg first = Frame("*\r\n");
  Generic().ProcessFrame(first);
  EXPECT_EQ(Generic().TriesNotAck(), 1);
  EXPECT_EQ(first.Result, 2);
  EXPECT_EQ(dynamic_cast<TFakeFamily*>(line.Devices(0)), nullptr);
  TFrameMsg second = Frame("*\r\n");
  Generic().ProcessFrame(second);
  EXPECT_EQ(second.Result, 0);
  EXPECT_NE(dynamic_cast<TFakeFamily*>(line.Devices(0)), nullptr);
  line.FreeReplacedDevice();
}

TEST_F(AsciiProtocolTest, ShortAndDamagedFramesAreRejected) {
  TFrameMsg shortFrame = Frame("!XU\r");
  Generic().ProcessFrame(shortFrame);
  EXPECT_EQ(shortFrame.Result, 2);
  EXPECT_EQ(shortFrame.CommErrors, 1048576u);

  TFrameMsg damaged = Frame("!XUQJPX5\r\n");
  damaged.CommErrors = 0x04;
  damaged.ErrorBytes[3] = 0x04;
  Generic().ProcessFrame(damaged);
  EXPECT_EQ(damaged.Result, 2);
  EXPECT_EQ(damaged.CommErrors, 0x04u);
  EXPECT_EQ(dynamic_cast<TQJdevice*>(line.Devices(0)), nullptr);
}

TEST_F(AsciiProtocolTest, TheGenericDeviceNeverBecomesInitialised) {
  EXPECT_THROW(Generic().SetInitialized(true), std::logic_error);
  EXPECT_NO_THROW(Generic().SetInitialized(false));
  EXPECT_FALSE(Generic().Initialized());
}

TEST_F(AsciiProtocolTest, TheFirstDeviceSetsUpTheLine) {
  EXPECT_TRUE(line.LineConfigured);
  EXPECT_EQ(line.FrameEndMode, feEventChar);
  EXPECT_EQ(line.EventChars().EvtChar(), '\n');
  EXPECT_EQ(line.GeneralRecStr, "*");
  EXPECT_EQ(line.MaxFrameSize, 100u);
  EXPECT_EQ(line.DriverMode, dmRTSonDTRoff);
  EXPECT_EQ(line.MaxScanIdx, 32);
  EXPECT_EQ(line.BaudRate(), br115200);
  EXPECT_TRUE(static_cast<bool>(line.OnOpenCom));
  EXPECT_EQ(Generic().AnswerTimeOut, 200);
  EXPECT_EQ(Generic().MinBusFreeTime, 1u);
  EXPECT_TRUE(Generic().ApplyLineSettings()) << "a line set up for ASCII passes the test";
  line.MaxFrameSize = 255;
  EXPECT_FALSE(Generic().ApplyLineSettings()) << "a line set up otherwise does not";
}

TEST_F(AsciiProtocolTest, RemoteSimulationLinesEndFramesAtCarriageReturn) {
  TNexComSocket remote;
  remote.RemoteSimulation = true;
  remote.SetProtocolName(AsciiProtocolName);
  remote.SetDeviceCount(1);
  EXPECT_EQ(remote.EventChars().EvtChar(), '\r');
  remote.SetDeviceCount(0);
  TNexComSocket normal;
  normal.SetProtocolName(AsciiProtocolName);
  normal.SetDeviceCount(1);
  EXPECT_EQ(normal.EventChars().EvtChar(), '\n');
}

TEST_F(AsciiProtocolTest, ScanBaudRatesStepDownToNineThousandSixHundred) {
  EXPECT_EQ(Generic().DevBaudRate(), br115200);
  std::vector<TBaudrate> rates;
  while (Generic().NextScanBaudRate()) rates.push_back(static_cast<TBaudrate>(Generic().DevBaudRate()));
  EXPECT_EQ(rates, (std::vector<TBaudrate>{br57600, br38400, br19200, br9600}));
  EXPECT_EQ(Generic().DevBaudRate(), br115200) << "back at the top after the last";

  line.Support230400 = true;
  while (Generic().NextScanBaudRate()) {
  }
  rates.clear();
  EXPECT_EQ(Generic().DevBaudRate(), br230400);
  while (Generic().NextScanBaudRate()) rates.push_back(static_cast<TBaudrate>(Generic().DevBaudRate()));
  EXPECT_EQ(rates.size(), 5u);

  line.BaudRateFixed = true;
  line.SetBaudRate(br38400);
  EXPECT_FALSE(Generic().NextScanBaudRate());
  EXPECT_EQ(Generic().DevBaudRate(), br38400);
}

TEST_F(AsciiProtocolTest, TheSimulatedUnitAnswersWithTheFamilyOfItsAddress) {
  // Three enabled families at 9600 baud: ZKV, QJ, WQ; 4 mod 3 = 1 is QJ.
  SetDeviceEntryEnable("YW", "YW", false);
  line.BaudRateFixed = true;
  line.SetBaudRate(br9600);
  Generic().SetDevAddrNo(4);
  Generic().SetDevBaudRate(br9600);
  std::string answer;
  int delay = 0;
  EXPECT_EQ(Generic().SimulateAnswer("004?XU\r", answer, 9600, delay), 1);
  EXPECT_EQ(answer, "004!XUQJPX5\r\n");
  EXPECT_EQ(Generic().SimulateAnswer("004?XU\r", answer, 19200, delay), 1);
  EXPECT_EQ(answer, "") << "at a foreign rate the unit is silent";
  EXPECT_EQ(Generic().SimulateAnswer("005?XU\r", answer, 9600, delay), 0) << "another address";
  EXPECT_EQ(Generic().SimulateAnswer("?XU\r", answer, 9600, delay), 0) << "no address: only for address 0";
  EXPECT_EQ(Generic().SimulateAnswer("004?XV\r", answer, 9600, delay), 1);
  EXPECT_EQ(answer, "");
  Generic().SetDevAddrNo(3);  // 3 mod 3 = 0: ZKV
  EXPECT_EQ(Generic().SimulateAnswer("003?XU\r", answer, 9600, delay), 1);
  EXPECT_EQ(answer, "003!XUZKVCOMM\r\n");
  SetDeviceEntryEnable("YW", "YW", true);
}
