// Decoding of HART answers and burst frames into a JV device's records:
// status bytes, addresses, units, the dynamic variables and what runs on the
// user-interface thread afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../FamilyTestSupport.h"
#include "HartBytes.h"
#include "families/jv/JVdevice.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

const std::string Short0 = B({0x00});
const TJVLongAddress Own{0x2A, 0x21, 0x0E, 0x09, 0xC0};
const int64_t OwnValue = 0x2A210E09C0;
const std::string OwnLong = B({0x2A, 0x21, 0x0E, 0x09, 0xC0});

// An answer frame as it comes off the line.
std::string Answer(uint8_t delim, const std::string& address, uint8_t cmd, uint8_t code, uint8_t status,
                   const std::string& data) {
  std::string frame(1, static_cast<char>(delim));
  frame += address;
  frame += static_cast<char>(cmd);
  frame += static_cast<char>(data.size() + 2);
  frame += static_cast<char>(code);
  frame += static_cast<char>(status);
  frame += data;
  return B({0xFF, 0xFF, 0xFF}) + frame + static_cast<char>(JVCheckByte(frame));
}

std::string ShortAnswer(uint8_t cmd, const std::string& data, uint8_t code = 0, uint8_t status = 0) {
  return Answer(0x06, Short0, cmd, code, status, data);
}

TFrameMsg FrameOf(const std::string& bytes) {
  TFrameMsg f;
  f.Clear();
  for (char c : bytes) f.Text[++f.Count] = static_cast<uint8_t>(c);
  f.SetLengthByte();
  return f;
}

// The instrument as the device knows it before each answer.
TJVRecords Known() {
  TJVRecords r;
  r.Identity.DevRev = 5;
  r.Identity.PVupperLimit = 1000;
  r.Identity.PVlowerLimit = 0;
  r.Identity.PVminSpan = 20;
  r.Setup.UnitCode = JVUnitCelsius;
  r.Setup.PVupperRange = 500;
  r.Setup.PVlowerRange = 0;
  r.Setup.Emissivity = 0.9f;
  r.Setup.AlarmUpperLimit = 400;
  r.Setup.AlarmLowerLimit = 100;
  r.Setup.AmbientValue = 25;
  r.Setup.HoldTriggerTemp = 250;
  r.Setup.HoldHysterese = 10;
  r.Dynamic.TempTarget = 1;
  r.Dynamic.TempIntern = 33;
  r.Dynamic.Current = 7;
  return r;
}

class JVDecoding : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TJVdevice::Register();
    line.SetProtocolName(HartProtocolName);
    line.SetDeviceCount(1);
    device = dynamic_cast<TJVdevice*>(line.Devices(0));
    ASSERT_NE(device, nullptr);
    device->SetRecords(Known());
  }
  TJVdevice& D() { return *device; }

  TNexComSocket line;
  TJVdevice* device = nullptr;
};

TEST_F(JVDecoding, AnswersIntoTheRecords) {
  struct Case {
    const char* what;
    std::function<void(TJVRecords&)> before;
    std::string frame;
    int result;
    std::function<void(const TJVRecords&)> check;
    bool final = false;
  };
  auto none = [](TJVRecords&) {};
  const Case cases[] = {
      {"response code 64: accepted, nothing decoded", none, ShortAnswer(128, F(0.5f), 64), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.9f); }},
      {"code 8 (nearest possible value) is decoded", none, ShortAnswer(129, F(0.5f), 8), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.5f); }},
      {"code 14 (span too small) is decoded", none, ShortAnswer(35, B({32}) + F(300) + F(290), 14), 0,
       [](const TJVRecords& r) {
         EXPECT_FLOAT_EQ(r.Setup.PVupperRange, 300);
         EXPECT_FLOAT_EQ(r.Setup.PVlowerRange, 290);
       }},
      {"error code 7 leaves the records", none, ShortAnswer(129, F(0.5f), 7), 2,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.9f); }, true},
      {"error code 9 leaves the records", none, ShortAnswer(35, B({32}) + F(300) + F(400), 9), 2,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.PVupperRange, 500); }, true},
      {"busy (32): the records stay, and it is tried again", none, ShortAnswer(129, F(0.5f), 32), 2,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.9f); }},
      {"a communication error seen by the instrument", none, ShortAnswer(128, F(0.5f), 0x88), 2,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.9f); }},
      {"device status 80: not decoded", none, ShortAnswer(128, F(0.5f), 0, 0x80), 2,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.9f); }},
      {"other status bits are decoded", none, ShortAnswer(128, F(0.5f), 0, 0x41), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Setup.Emissivity, 0.5f); }},
      {"command 3 with byte count 11: no internal temperature", none,
       ShortAnswer(3, F(4.0f) + B({32}) + F(25)), 0,
       [](const TJVRecords& r) {
         EXPECT_FLOAT_EQ(r.Dynamic.Current, 4);
         EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 25);
         EXPECT_FLOAT_EQ(r.Dynamic.TempIntern, 0);
       }},
      {"command 3 with byte count 16", none, ShortAnswer(3, F(4.0f) + B({32}) + F(25) + B({32}) + F(30)), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Dynamic.TempIntern, 30); }},
      {"command 3 at its minimum byte count: nothing read past the data", none,
       ShortAnswer(3, F(12.0f) + B({32, 0x41})), 0,
       [](const TJVRecords& r) {
         EXPECT_FLOAT_EQ(r.Dynamic.Current, 12);
         EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 1);
       }},
      {"command 143 of device revision 1 with byte count 20: current at 13",
       [](TJVRecords& r) { r.Identity.DevRev = 1; },
       ShortAnswer(143, B({3, 2, 32}) + F(250) + F(30) + B({0, 0}) + F(12.0f) + B({0})), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Dynamic.Alarmstatus, 3);
         EXPECT_EQ(r.Dynamic.HoldStatus, 2);
         EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 250);
         EXPECT_FLOAT_EQ(r.Dynamic.TempIntern, 30);
         EXPECT_FLOAT_EQ(r.Dynamic.Current, 12);
         EXPECT_FLOAT_EQ(r.Dynamic.Percent, 50) << "percent of the range values";
       }},
      {"command 143 of device revision 2: current at 11", [](TJVRecords& r) { r.Identity.DevRev = 2; },
       ShortAnswer(143, B({0, 0, 32}) + F(125) + F(30) + F(8.0f) + F(99)), 0,
       [](const TJVRecords& r) {
         EXPECT_FLOAT_EQ(r.Dynamic.Current, 8);
         EXPECT_FLOAT_EQ(r.Dynamic.Percent, 25);
       }},
      {"command 143 with a span of 0", [](TJVRecords& r) { r.Setup.PVupperRange = r.Setup.PVlowerRange = 100; },
       ShortAnswer(143, B({0, 0, 32}) + F(125) + F(30) + F(8.0f) + F(99)), 0,
       [](const TJVRecords& r) { EXPECT_EQ(r.Dynamic.Percent, 0.0f); }},
      {"an answer in °F to a °C device", none, ShortAnswer(1, B({33}) + F(212)), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 100); }},
      {"an answer in K is not converted", none, ShortAnswer(1, B({35}) + F(300)), 0,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 300); }},
      {"a device of unknown unit takes the answer's", [](TJVRecords& r) { r.Setup.UnitCode = 0; },
       ShortAnswer(1, B({33}) + F(212)), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Setup.UnitCode, 33);
         EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 212);
       }},
      {"the hold hysteresis is a temperature difference", none, ShortAnswer(148, B({33}) + F(212) + F(18)), 0,
       [](const TJVRecords& r) {
         EXPECT_FLOAT_EQ(r.Setup.HoldTriggerTemp, 100);
         EXPECT_FLOAT_EQ(r.Setup.HoldHysterese, 10);
       }},
      {"command 44 converts every stored temperature", none, ShortAnswer(44, B({33})), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Setup.UnitCode, 33);
         EXPECT_FLOAT_EQ(r.Identity.PVupperLimit, 1832);
         EXPECT_FLOAT_EQ(r.Identity.PVlowerLimit, 32);
         EXPECT_FLOAT_EQ(r.Identity.PVminSpan, 36) << "a difference";
         EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 33.8f);
         EXPECT_FLOAT_EQ(r.Dynamic.TempIntern, 91.4f);
         EXPECT_FLOAT_EQ(r.Setup.PVupperRange, 932);
         EXPECT_FLOAT_EQ(r.Setup.PVlowerRange, 32);
         EXPECT_FLOAT_EQ(r.Setup.AlarmUpperLimit, 752);
         EXPECT_FLOAT_EQ(r.Setup.AlarmLowerLimit, 212);
         EXPECT_FLOAT_EQ(r.Setup.AmbientValue, 77);
         EXPECT_FLOAT_EQ(r.Setup.HoldTriggerTemp, 482);
         EXPECT_FLOAT_EQ(r.Setup.HoldHysterese, 18) << "a difference";
       }},
      {"command 14: serial number and limits", none,
       ShortAnswer(14, B({0x04, 0xBA, 0xF0, 32}) + F(600) + F(-40) + F(18)), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Identity.SerialNo, 310000u);
         EXPECT_FLOAT_EQ(r.Identity.PVupperLimit, 600);
         EXPECT_FLOAT_EQ(r.Identity.PVlowerLimit, -40);
         EXPECT_FLOAT_EQ(r.Identity.PVminSpan, 18);
       }},
      {"command 13: packed tag, descriptor and date", none,
       ShortAnswer(13, JVPackAscii("OVEN1", 6) + JVPackAscii("next calibration", 12) + B({1, 1, 0})), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Setup.DevTag, "OVEN1");
         EXPECT_EQ(r.Setup.DevDescriptor, "NEXT CALIBRATION");
         EXPECT_DOUBLE_EQ(r.Setup.DevDate, 36526.0);
       }},
      {"command 146: special number least significant byte first", none, ShortAnswer(146, B({'S', 0x34, 0x12})), 0,
       [](const TJVRecords& r) {
         EXPECT_EQ(r.Identity.SpecialChar, 'S');
         EXPECT_EQ(r.Identity.SpecialNumber, 0x1234);
       }},
      {"a command not in the table", none, ShortAnswer(150, F(1)), 3,
       [](const TJVRecords& r) { EXPECT_FLOAT_EQ(r.Dynamic.TempTarget, 1); }},
      {"a byte count below the command's minimum", none, ShortAnswer(14, B({1, 2, 3, 32}) + F(600)), 2,
       [](const TJVRecords& r) { EXPECT_EQ(r.Identity.SerialNo, 0u); }},
  };
  for (const Case& c : cases) {
    TJVRecords before = Known();
    c.before(before);
    D().SetRecords(before);
    TFrameMsg f = FrameOf(c.frame);
    EXPECT_TRUE(D().ProcessFrame(f)) << c.what;
    EXPECT_EQ(f.Result, c.result) << c.what;
    EXPECT_EQ(f.Final, c.final) << c.what;
    SCOPED_TRACE(c.what);
    c.check(D().Records());
  }
}

// What the error text of a failed transfer says when its answer was refused.
TEST_F(JVDecoding, EachRefusalNamesItsReason) {
  auto withCheck = [](std::string body) { return B({0xFF, 0xFF, 0xFF}) + body + static_cast<char>(JVCheckByte(body)); };
  std::string badCheck = ShortAnswer(128, F(0.5f));
  badCheck.back() ^= 0x10;
  const struct Case {
    const char* what;
    uint8_t cmd;  // of the request
    std::string frame;  // empty: nothing came
    std::string text;
    bool ownLong = false;  // the device knows its long address
  } cases[] = {
      {"write protected", 129, ShortAnswer(129, F(0.5f), 7), "In Write Protect Mode"},
      {"busy", 14, ShortAnswer(14, "", 32), "Device Warning Code: Device busy"},
      {"a line error seen by the instrument", 128, ShortAnswer(128, "", 0x88), "Device Error Code: Long.Parity Error"},
      {"device status MALFUNCTION", 143, ShortAnswer(143, F(1), 0, 0x80), "Device Status Code: MALFUNCTION"},
      {"a byte count longer than the frame", 143, withCheck(B({0x06, 0x00, 143, 0xFF, 0, 0}) + F(1) + F(2)),
       "Frame Length Error"},
      {"a byte count below the command's minimum", 14, ShortAnswer(14, B({1, 2, 3, 32}) + F(600)), "Frame Length Error"},
      {"a byte count without the status bytes", 1, withCheck(B({0x06, 0x00, 1, 0x01, 0})), "Frame Length Error"},
      {"another polling address", 1, Answer(0x06, B({0x05}), 1, 0, 0, B({32}) + F(25)), "Address Field Error"},
      {"another long address", 1, Answer(0x86, B({0x2A, 0x21, 0x0E, 0x09, 0xC1}), 1, 0, 0, B({32}) + F(25)),
       "Address Field Error", true},
      {"the answer to another command", 143, ShortAnswer(1, B({32}) + F(25)), "Wrong Command"},
      {"a burst frame", 143, Answer(0x81, OwnLong, 143, 0, 0, F(1)), "Invalid Delimiter"},
      {"a request", 1, withCheck(B({0x02, 0x00, 1, 0x00})), "Invalid Delimiter"},
      {"a wrong check byte", 128, badCheck, "Frame Checksumm Error"},
      {"no preamble", 1, B({0x01, 0x02, 0x06, 0x00}), "Preamble Error"},
      {"nothing", 1, "", "No Answer"},
  };
  for (const Case& c : cases) {
    const std::string code(1, static_cast<char>(c.cmd));
    D().SetDevAddrNo(-1);
    D().SetRecords(Known());
    D().SetDevAddrNo(c.ownLong ? OwnValue : 0);
    D().ReadCommand(c.cmd);  // on a closed line: nothing is sent, the reason is forgotten
    uint32_t errorCode = 0;
    if (!c.frame.empty()) {
      TFrameMsg f = FrameOf(c.frame);
      f.Device = &D();
      f.Cmd = code;
      // As the transfer takes the error bits.
      if (D().ProcessFrame(f)) errorCode = f.CommErrors;
      EXPECT_NE(f.Result, 0) << c.what;
    }
    EXPECT_EQ(D().GetErrorText(errorCode), c.text) << c.what;
  }
}

TEST_F(JVDecoding, TheIdentityConnectsWithTheLongAddress) {
  const std::string id = B({254, 0x6A, 0x21, 5, 5, 5, 7, 3, 0}) + B({0x0E, 0x09, 0xC0});
  TFrameMsg f = FrameOf(ShortAnswer(0, id));
  f.Device = &D();
  ASSERT_TRUE(D().ProcessFrame(f));
  EXPECT_EQ(f.Result, 0);
  EXPECT_TRUE(D().Connected());
  ASSERT_TRUE(D().LongAddress());
  EXPECT_EQ(*D().LongAddress(), Own) << "the manufacturer code without master and burst bits";
  EXPECT_EQ(D().DevAddrNo(), OwnValue);
  const TJVIdentity i = D().Identity();
  EXPECT_EQ(i.ManufacturerID, 0x6A);
  EXPECT_EQ(i.DeviceType, 0x21);
  EXPECT_EQ(i.DevRev, 5);
  EXPECT_EQ(i.SoftwareRev, 7);
  EXPECT_EQ(i.HardwareRev, 3);
  EXPECT_EQ(i.DeviceID, 920000u);
  EXPECT_EQ(D().LastPreambleCount(), 3);
  const std::string request = D().BuildReadFrame(std::string(1, '\x8F'));
  EXPECT_EQ(static_cast<uint8_t>(request[3]), 0x82) << "from now on long frames";

  D().SetConnected(false);
  EXPECT_FALSE(D().Connected());
  EXPECT_FALSE(D().LongAddress());
  EXPECT_EQ(D().DevAddrNo(), -1);
  EXPECT_EQ(D().Identity().DeviceID, 0u) << "the records are emptied";
}

TEST_F(JVDecoding, AnIdentityWithoutItsDeviceIDDoesNotConnect) {
  TFrameMsg f = FrameOf(ShortAnswer(0, B({254, 0x6A, 0x21, 5, 5, 5, 7, 3, 0, 0x0E})));
  D().ProcessFrame(f);
  EXPECT_EQ(f.Result, 0);
  EXPECT_FALSE(D().Connected());
  EXPECT_EQ(D().Identity().DevRev, 5);
  EXPECT_EQ(D().Identity().DeviceID, 0u);
}

TEST_F(JVDecoding, FramesOfOtherDevicesAreNotClaimed) {
  {
    TFrameMsg f = FrameOf(Answer(0x06, B({0x85}), 1, 0, 0, B({32}) + F(25)));
    EXPECT_FALSE(D().ProcessFrame(f)) << "a short answer of polling address 5";
    EXPECT_EQ(f.Result, 1);
    EXPECT_FLOAT_EQ(D().Dynamic().TempTarget, 1);
  }
  {
    TFrameMsg f = FrameOf(Answer(0x06, B({0xC0}), 1, 0, 0, B({32}) + F(25)));
    EXPECT_TRUE(D().ProcessFrame(f)) << "its own address, with master and burst bits";
    EXPECT_FLOAT_EQ(D().Dynamic().TempTarget, 25);
  }
  {
    // Without a long address of its own: only inside its own transfer.
    TFrameMsg f = FrameOf(Answer(0x86, OwnLong, 11, 0, 0, B({254, 0x2A, 0x21, 5, 5, 5, 7, 3, 0, 0x0E, 0x09, 0xC0})));
    EXPECT_FALSE(D().ProcessFrame(f)) << "offered by the burst thread";
    EXPECT_EQ(f.Result, 1);
    EXPECT_FALSE(D().Connected());
    f = FrameOf(Answer(0x86, OwnLong, 11, 0, 0, B({254, 0x2A, 0x21, 5, 5, 5, 7, 3, 0, 0x0E, 0x09, 0xC0})));
    f.Device = &D();
    EXPECT_TRUE(D().ProcessFrame(f)) << "the answer to its own search by tag";
    EXPECT_TRUE(D().Connected());
  }
  {
    TFrameMsg f = FrameOf(Answer(0x86, B({0x2A, 0x21, 0x0E, 0x09, 0xC1}), 1, 0, 0, B({32}) + F(99)));
    f.Device = &D();
    EXPECT_FALSE(D().ProcessFrame(f)) << "a long frame of another device";
    EXPECT_EQ(f.Result, 1);
    EXPECT_EQ(f.DevAddrNo, 0x2A210E09C1);
    EXPECT_FLOAT_EQ(D().Dynamic().TempTarget, 25);
  }
  {
    TFrameMsg f = FrameOf(B({0xFF, 0xFF, 0x02, 0x00, 0x01, 0x00, 0x03}));
    EXPECT_TRUE(D().ProcessFrame(f)) << "a request (an echo) is no answer";
    EXPECT_EQ(f.Result, 2);
    EXPECT_EQ(f.CommErrors, JVDelimiterError);
  }
}

TEST_F(JVDecoding, ABurstFrameSwitchesBurstModeOn) {
  D().SetDevAddrNo(OwnValue);
  TFrameMsg f = FrameOf(Answer(0x81, B({0xEA, 0x21, 0x0E, 0x09, 0xC0}), 143, 0, 0,
                               B({0, 0, 32}) + F(125) + F(30) + F(8.0f) + F(99)));
  ASSERT_TRUE(D().ProcessFrame(f));
  EXPECT_EQ(f.Result, 0);
  EXPECT_EQ(D().Control().BurstModeControl, 1);
  EXPECT_TRUE(D().GetBurstMode());
  EXPECT_FLOAT_EQ(D().Dynamic().TempTarget, 125);
}

// Two frames in one receive buffer, handed over by the transfer of a
// request: the answer is the frame where the transfer found the answer
// prefix, and a burst frame in front of it goes to the line's burst path.
class JVFramesInOneBuffer : public JVDecoding {
protected:
  void SetUp() override {
    JVDecoding::SetUp();
    if (!CommSimulationSelected()) SelectCommSimulation(true);
    line.SetComNumber(42);
    line.BaudRateFixed = true;
    line.SetBaudRate(br115200);
    line.SetOpen(true);
  }
  void TearDown() override { line.SetOpen(false); }
};

TEST_F(JVFramesInOneBuffer, TheAnswerIsWhereTheTransferFoundIt) {
  const std::string id = B({254, 0x2A, 0x21, 5, 5, 5, 7, 3, 0, 0x0E, 0x09, 0xC0});
  const std::string other = B({0x15, 0x33, 0x65, 0x43, 0x21});
  const std::string ownBurst = B({0x6A, 0x21, 0x0E, 0x09, 0xC0});  // with the burst-mode bit
  const std::string dynamic = B({0, 0, 32}) + F(125) + F(30) + F(8.0f) + F(99);
  const std::string burst = B({0, 0, 32}) + F(999) + F(31) + F(12.0f) + F(50);
  struct Case {
    const char* what;
    bool ownLong;  // the device knows its long address
    uint8_t cmd;   // of the request
    std::string frames;
    int result;
    int offered;  // frames handed to the burst path
    std::function<void(TJVdevice&)> check;
  };
  const Case cases[] = {
      {"an answer to command 1 glued before the answer to 143", false, 143,
       ShortAnswer(1, B({32}) + F(-777)) + ShortAnswer(143, dynamic), 0, 0,
       [](TJVdevice& d) { EXPECT_FLOAT_EQ(d.Dynamic().TempTarget, 125); }},
      {"another device's burst frame before the identity", false, 0,
       Answer(0x81, other, 143, 0, 0, burst) + ShortAnswer(0, id), 0, 1,
       [](TJVdevice& d) {
         EXPECT_TRUE(d.Connected());
         EXPECT_EQ(d.Identity().DeviceID, 920000u);
       }},
      {"its own burst frame before the answer", true, 14,
       Answer(0x81, ownBurst, 143, 0, 0, burst) + Answer(0x86, OwnLong, 14, 0, 0, B({0x04, 0xBA, 0xF0, 32}) + F(600) + F(-40) + F(18)),
       0, 1,
       [](TJVdevice& d) {
         EXPECT_EQ(d.Identity().SerialNo, 310000u);
         EXPECT_TRUE(WaitUntil([&] { return d.Control().BurstModeControl == 1; })) << "the burst was decoded";
       }},
      {"the answer to another command alone", false, 143, ShortAnswer(1, B({32}) + F(-777)), 2, 0,
       [](TJVdevice& d) { EXPECT_FLOAT_EQ(d.Dynamic().TempTarget, 1); }},
      {"a burst frame in the place of the identity", false, 0, Answer(0x81, OwnLong, 0, 0, 0, id), 2, 1,
       [](TJVdevice& d) { EXPECT_FALSE(d.Connected()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D().SetDevAddrNo(-1);
    D().SetRecords(Known());
    D().SetDevAddrNo(c.ownLong ? OwnValue : 0);
    const std::string code(1, static_cast<char>(c.cmd));
    TFrameMsg f = FrameOf(c.frames);
    f.Device = &D();
    f.Cmd = code;
    const size_t at = c.frames.find(D().BuildAnswerPrefix(code));
    f.CheckStrPos = at == std::string::npos ? 1 : static_cast<int>(at) + 1;
    const int bursts = line.BurstFrameCount;
    D().ProcessFrame(f);
    EXPECT_EQ(f.Result, c.result);
    c.check(D());
    EXPECT_TRUE(WaitUntil([&] { return line.BurstFrameCount == bursts + c.offered; }));
    Serve(20);
    EXPECT_EQ(line.BurstFrameCount, bursts + c.offered);
  }
}

TEST_F(JVDecoding, WhatRunsOnTheUserInterfaceThread) {
  int dynamicData = 0, addressChanges = 0, scaleChanges = 0;
  D().OnDynamicData = [&](TNexCustomDevice*) { ++dynamicData; };
  D().OnDevAddrChanged = [&](TNexCustomDevice*) { ++addressChanges; };
  D().OnScaleStrChanged = [&](TNexCustomDevice*) { ++scaleChanges; };
  auto run = [&](const std::string& bytes) {
    TFrameMsg f = FrameOf(bytes);
    EXPECT_TRUE(D().ProcessFrame(f));
    EXPECT_EQ(f.Result, 0);
    if (f.PostProcess) f.PostProcess();
  };
  TJVRecords unknown = Known();
  unknown.Setup.UnitCode = 0;
  D().SetRecords(unknown);
  run(ShortAnswer(143, B({0, 0, 33}) + F(125) + F(80) + F(8.0f) + F(99)));
  EXPECT_EQ(dynamicData, 1);
  EXPECT_EQ(D().DynValues, (std::vector<float>{125, 80}));
  EXPECT_EQ(D().ScaleStr(), "\xC2\xB0" "F") << "the unit the device took";
  EXPECT_EQ(scaleChanges, 1);

  run(ShortAnswer(14, B({0, 0, 1, 33}) + F(1832) + F(32) + F(36)));
  EXPECT_FLOAT_EQ(D().RangeMax[0], 1832);
  EXPECT_FLOAT_EQ(D().RangeMin[0], 32);
  EXPECT_FLOAT_EQ(D().RangeMin[1], 32) << "0 °C in the device unit";
  EXPECT_FLOAT_EQ(D().RangeMax[1], 158) << "70 °C in the device unit";

  run(ShortAnswer(6, B({0})));
  EXPECT_EQ(addressChanges, 1);

  run(ShortAnswer(44, B({32})));
  EXPECT_EQ(D().ScaleStr(), "\xC2\xB0" "C");
  EXPECT_EQ(dynamicData, 1) << "no new values from a unit change";
}

TEST_F(JVDecoding, AddressTexts) {
  D().SetDevAddrStr("7");
  EXPECT_EQ(D().Setup().PollAddr, 7);
  EXPECT_EQ(D().GetDevAddrStr(), "7");
  D().SetDevAddrStr("seven");
  EXPECT_EQ(D().Setup().PollAddr, 7) << "a text that is no number leaves the address";
  D().SetDevAddrStr("16");
  EXPECT_EQ(D().Setup().PollAddr, 7) << "polling addresses end at 15";
  D().DevAddrMode = 1;
  D().SetDevAddrStr("FURNACE-12");
  EXPECT_EQ(D().GetDevAddrStr(), "FURNACE-") << "a tag has 8 characters";
  EXPECT_EQ(D().GetDevType(), "JV");
  EXPECT_EQ(D().GetSerialText(), "");
  EXPECT_EQ(D().GetDynamicValueName(0), "Object Temperature");
  EXPECT_EQ(D().GetDynamicValueShort(1), "Tint");
  EXPECT_EQ(D().GetDynamicValueGroup(1), 10);
  EXPECT_EQ(D().GetDynamicValueGroup(2), -1);
  EXPECT_EQ(D().GetDynamicValueName(2), "");
}

TEST_F(JVDecoding, LineSettingsOfAHartLine) {
  EXPECT_EQ(line.ProtocolName(), "HART");
  EXPECT_EQ(line.BaudRate(), br1200);
  EXPECT_EQ(line.Parity(), paOdd);
  EXPECT_EQ(line.FrameEndMode, feTimeOut);
  EXPECT_EQ(line.DriverMode, dmRTSnDTR);
  EXPECT_TRUE(line.PollModeOnly);
  EXPECT_EQ(line.MaxScanIdx, 15);
  EXPECT_TRUE(line.DTR());
  EXPECT_FALSE(line.RTS());
  EXPECT_TRUE(line.FrameCompleteCheck);
  EXPECT_TRUE(D().ApplyLineSettings()) << "a configured HART line is compatible";
  line.MaxFrameSize = 255;
  EXPECT_FALSE(D().ApplyLineSettings());
  EXPECT_EQ(D().DevBaudRate(), br1200);

  // The check stays usable after every device is gone: it belongs to the line.
  line.SetDeviceCount(0);
  TFrameMsg f = FrameOf(ShortAnswer(1, B({32}) + F(25)));
  EXPECT_TRUE(line.FrameCompleteCheck(&f));
}

}  // namespace
