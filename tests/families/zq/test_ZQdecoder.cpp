// Decoding ZQ frames into the record and the device's notifications, and
// the value texts of set frames.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ascii/SimulatedLine.h"
#include "bus/NexComSocket.h"
#include "families/zq/ZQcommands.h"
#include "families/zq/ZQdevice.h"

namespace {

using R = TZQRecord;

class ZQDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.AppDataPath = folder.Path();
    line.SetLogLevel(9);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType type, const std::string& msg) {
      statuses.push_back(std::to_string(type) + " " + msg);
    };
    dev = TNexCustomDevice::Create<TZQdevice>(&line);
    dev->SetDevAddrNo(0);
    dev->OnDynamicData = [this](TNexCustomDevice* d) { delivered.push_back(d->DynValues); };
  }
  void TearDown() override { TDeviceDialogs::SetMessageBox(nullptr); }

  // Hands a frame to the device as a transfer does: the post-processing
  // runs unless the frame reported an error.
  int Feed(const std::string& text, const std::string& cmd = "") {
    auto f = std::make_unique<TFrameMsg>();
    f->Clear();
    f->Cmd = cmd;
    f->Count = static_cast<int>(text.size());
    std::copy(text.begin(), text.end(), f->Bytes());
    f->SetLengthByte();
    lastForDevice = dev->ProcessFrame(*f);
    if (lastForDevice && f->Result != 2 && f->PostProcess) f->PostProcess();
    return f->Result;
  }
  double Field(const TAsciiField& f, int element = 0) const { return dev->Number(f, element); }
  std::string Log() const {
    std::ifstream in(line.LogFileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TTempFolder folder;
  TNexComSocket line;
  std::shared_ptr<TZQdevice> dev;
  bool lastForDevice = false;
  std::vector<std::string> statuses;
  std::vector<std::vector<float>> delivered;
};

}  // namespace

TEST(ZQTable, HasItsEntriesInMatchingOrderAndEveryFieldFits) {
  const TAsciiCommandTable& t = ZQCommandTable();
  ASSERT_EQ(t.Count(), 58);
  EXPECT_EQ(t[0].Name, "No Command Entry");
  EXPECT_EQ(t[TZQCommand::BurstStrContents].Code, "X$");
  EXPECT_EQ(t[TZQCommand::RestoreDefaults].Code, "XF");
  EXPECT_EQ(t[57].Code, "%M");
  EXPECT_TRUE(t.Misfits(R::Sizes).empty());
  size_t total = 0;
  for (size_t s : R::Sizes) total += s;
  EXPECT_EQ(total, 320u);
}

TEST_F(ZQDecoderTest, AnswersStoreTheirValues) {
  struct Case {
    const char* frame;
    TAsciiField field;
    double value;
  };
  const Case cases[] = {
      {"!BR115200\r\n", R::BaudRate, 115200},
      {"!T1234.5\r\n", R::TempTarget, 1234.5},
      {"!XLT\r\n", R::LaserCtrl, TZQdevice::LaserOverTrigger},
      {"!RTE\r\n", R::TempRange, TZQdevice::trExtended},
      {"!ESE\r\n", R::ExtEmissivityInp, TZQdevice::em_Ext},
      {"!K7\r\n", R::RelayControl, TZQdevice::rm_TargetNc},
      {"!XO0\r\n", R::OutputMode, TZQdevice::om_0to20},
      {"!XH3000.0\r\n", R::UpperLimit, 3000},
      {"!H1200.\r\n", R::UpperRange, 1200},
      {"!HM4\r\n", R::CommunicationMode, 4},
      {"!FC0.57\r\n", R::FocusControl, 0.57},
      {"!XR1.190000\r\n", R::RevisionCode, 1.19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(Feed(c.frame), 0);
    EXPECT_NEAR(Field(c.field), c.value, 1e-4);
  }
  EXPECT_EQ(dev->DevBaudRate(), br115200);
}

TEST_F(ZQDecoderTest, TextsThatAreNoValueChangeNothing) {
  Feed("!BR038400\r\n");
  Feed("!T1000.0\r\n");
  Feed("!H1000.0\r\n");
  for (const char* frame : {"!BR12A456\r\n", "!BR012345\r\n", "!T-----\r\n", "!H1100\r\n"}) {
    SCOPED_TRACE(frame);
    Feed(frame);
  }
  EXPECT_EQ(Field(R::BaudRate), 38400);
  EXPECT_EQ(dev->DevBaudRate(), br38400);
  EXPECT_EQ(Field(R::TempTarget), 1000.0);
  EXPECT_EQ(Field(R::UpperRange), 1000.0);
}

TEST_F(ZQDecoderTest, FocusRangeGivesBothEndsAndTheUnit) {
  EXPECT_EQ(Feed("!FR0.20 1.57 m\r\n"), 0);
  EXPECT_NEAR(Field(R::FocusRange, 0), 0.2, 1e-9);
  EXPECT_NEAR(Field(R::FocusRange, 1), 1.57, 1e-9);
  EXPECT_EQ(dev->Text(R::FocusUnit), "m");
}

TEST_F(ZQDecoderTest, BurstsDeliverTheirValuesWithTheErrorBitsSubstituted) {
  struct Case {
    const char* ec;
    float target, intern;
  };
  const Case cases[] = {
      {"0000", 1234.5f, 35.2f}, {"0001", 9999.0f, 35.2f}, {"0002", -999.0f, 35.2f},
      {"0004", 1234.5f, 9999.1f}, {"0008", 1234.5f, -999.1f}, {"0005", 9999.0f, 9999.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ec);
    delivered.clear();
    EXPECT_EQ(Feed(std::string("T1234.5 I035.2 XT1 EC") + c.ec + "\r\n"), 0);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered[0].size(), 3u);
    EXPECT_FLOAT_EQ(delivered[0][0], c.target);
    EXPECT_FLOAT_EQ(delivered[0][1], c.intern);
    EXPECT_FLOAT_EQ(delivered[0][2], 1.0f);
  }
  EXPECT_TRUE(statuses.empty());
}

TEST_F(ZQDecoderTest, ServiceBitsSetTheStatusOnceAndGoodBurstsEndIt) {
  EXPECT_EQ(Feed("!EC0003\r\n", "EC"), 0);
  EXPECT_TRUE(statuses.empty());
  Feed("!EC0010\r\n", "EC");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0], std::to_string(dsDevMalfunction) + " 0010 Device defect, call service");
  statuses.clear();

  // A polled answer with a service bit: its values arrive and the
  // malfunction stays on, reported once for ten of them.
  for (int i = 0; i < 10; ++i) Feed("!T1234.5 I035.2 XT0 EC0020\r\n", "X$");
  EXPECT_EQ(delivered.size(), 10u);
  EXPECT_TRUE(statuses.empty());
  EXPECT_TRUE(dev->DevMalfunction);

  Feed("T1234.5 I035.2 XT0 EC0000\r\n");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_FALSE(dev->DevMalfunction);
}

TEST_F(ZQDecoderTest, APolledServiceBitAfterGoodValuesSwitchesTheMalfunctionOn) {
  Feed("!T1234.5 I035.2 XT1 EC0010\r\n", "X$");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_FLOAT_EQ(delivered[0][0], 1234.5f);
  EXPECT_TRUE(dev->DevMalfunction);
}

TEST_F(ZQDecoderTest, RawWordBurstsReachTheTracks) {
  EXPECT_EQ(Feed("!~0A1F 0002 FFFF 0010\r\n"), 0);
  ASSERT_EQ(delivered.size(), 1u);
  ASSERT_GE(delivered[0].size(), 3u);
  EXPECT_FLOAT_EQ(delivered[0][0], 2591.0f);
  EXPECT_FLOAT_EQ(delivered[0][1], 2.0f);
  EXPECT_FLOAT_EQ(delivered[0][2], 65535.0f);
  EXPECT_EQ(Field(R::AdcWords, 3), 16.0);
  EXPECT_NE(Log().find("ZQ6: ProcessADC: "), std::string::npos);
  EXPECT_EQ(Feed("~0A1F 00X2\r\n"), 3);
}

TEST_F(ZQDecoderTest, CameraAnswerTellsWhetherThereIsVideo) {
  Feed("!VI1\r\n", "VI");
  EXPECT_TRUE(dev->HasVideo);
  Feed("!VIN\r\n", "VI");
  EXPECT_EQ(Field(R::VideoControl), TZQdevice::NoVideo);
  EXPECT_FALSE(dev->HasVideo);
}

TEST_F(ZQDecoderTest, FramesOfOtherDevicesAndUnknownCommandsAreNumberedInTheLog) {
  dev->SetDevAddrNo(4);
  EXPECT_EQ(Feed("005!E0.950\r\n"), 1);
  EXPECT_FALSE(lastForDevice);
  EXPECT_EQ(Feed("004!ZZ1\r\n"), 3);
  const std::string log = Log();
  EXPECT_NE(log.find("ZQ12: Wrong Device 005<>004"), std::string::npos);
  EXPECT_NE(log.find("ZQ17: Command ZZ1 not in List"), std::string::npos);
  EXPECT_NE(log.find("ZQ8: R:005!E0.950"), std::string::npos);
  EXPECT_EQ(log.find("QJ: "), std::string::npos);
}

TEST(ZQFormat, SetFramesCarryTheInstrumentsTexts) {
  const TAsciiCommandTable& t = ZQCommandTable();
  auto format = [&](const char* code, const TAsciiValue& v) {
    const TAsciiCommand& e = t[t.FindCode(code)];
    return e.Conv->Format(e, v);
  };
  EXPECT_EQ(format("XL", double(TZQdevice::LaserOverTrigger)), "T");
  EXPECT_EQ(format("XL", double(TZQdevice::NoLaser)), std::nullopt);
  EXPECT_EQ(format("VI", double(TZQdevice::NoVideo)), std::nullopt);
  EXPECT_EQ(format("VI", double(TZQdevice::vOn)), "1");
  EXPECT_EQ(format("BR", 38400.0), "038400");
  EXPECT_EQ(format("RT", double(TZQdevice::trExtended)), "E");
  EXPECT_EQ(format("L", -5.0), "-05.0");
  EXPECT_EQ(format("AL", 450.01), "450.0");
}
