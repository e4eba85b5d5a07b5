// Decoding YD frames: its temperatures up to the next blank, the error bits
// and their substitution of readings out of range, ignored "~" frames and
// the numbered log texts.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../FamilyTestSupport.h"
#include "../ascii/FrameFeed.h"
#include "bus/NexComSocket.h"
#include "families/yd/YDdevice.h"

namespace {

using R = TYDRecord;

class YDDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.AppDataPath = folder.Path();
    line.SetLogLevel(9);
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType type, const std::string& msg) {
      statuses.push_back(std::to_string(type) + " " + msg);
    };
    dev = TNexCustomDevice::Create<TYDdevice>(&line);
    dev->SetDevAddrNo(0);
    dev->OnDynamicData = [this](TNexCustomDevice* d) { delivered.push_back(d->DynValues); };
  }
  TFeedResult Feed(const std::string& text, const std::string& cmd = "") { return FeedFrame(*dev, text, cmd); }
  double Field(const TAsciiField& f) const { return dev->Number(f); }
  std::string Log() const {
    std::ifstream in(line.LogFileName());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TTempFolder folder;
  TNexComSocket line;
  std::shared_ptr<TYDdevice> dev;
  std::vector<std::string> statuses;
  std::vector<std::vector<float>> delivered;
};

}  // namespace

TEST_F(YDDecoderTest, FramesAndWhatTheyDeliver) {
  struct Case {
    const char* frame;
    int result;
    float target, intern;  // the delivered values (NAN: none delivered)
  };
  const Case cases[] = {
      {"!T025.3\r\n", 0, 25.3f, 0.0f},  // no trailing blank: the whole item
      {"!T025.3 I030.1\r\n", 0, 25.3f, 30.1f},
      {"!T0240.0 I0030.0 \r\n", 0, 240.0f, 30.0f},  // the simulated instrument's
      {"!T>>> I030.1\r\n", 0, 9999.0f, 30.1f},
      {"!T<<< I030.1\r\n", 0, -999.0f, 30.1f},
      {"~0A1F 0B2E\r\n", 2, NAN, NAN},  // converter words: ignored
      {"!~0A1F\r\n", 2, NAN, NAN},
      {"&0A1F\r\n", 3, NAN, NAN},  // ordinary data without a known item
  };
  for (const auto& c : cases) {
    delivered.clear();
    const TFeedResult r = Feed(c.frame);
    EXPECT_TRUE(r.ForDevice) << c.frame;
    EXPECT_EQ(r.Result, c.result) << c.frame;
    if (std::isnan(c.target)) {
      EXPECT_TRUE(delivered.empty()) << c.frame;
      continue;
    }
    ASSERT_EQ(delivered.size(), 1u) << c.frame;
    EXPECT_FLOAT_EQ(delivered[0][0], c.target) << c.frame;
    if (c.intern != 0.0f) {
      EXPECT_FLOAT_EQ(delivered[0][1], c.intern) << c.frame;
    }
  }
  EXPECT_TRUE(statuses.empty());
}

TEST_F(YDDecoderTest, NoReadingIsAMalfunctionWithTheSubstituteValue) {
  Feed("!T---\r\n");
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::TempTarget)), -999.9f);
  EXPECT_TRUE(dev->DevMalfunction);
  ASSERT_EQ(delivered.size(), 1u) << "the tracks get the substitute values";
  Feed("!T025.0\r\n");
  EXPECT_FALSE(dev->DevMalfunction) << "a good reading ends the malfunction";
}

TEST_F(YDDecoderTest, ServiceBitsTellTheDefect) {
  Feed("!EC0010\r\n");
  EXPECT_EQ(Field(R::ErrorCode), 0x10);
  EXPECT_TRUE(dev->DevMalfunction);
  ASSERT_FALSE(statuses.empty());
  EXPECT_NE(statuses.back().find("0010 Device defect, call service"), std::string::npos) << statuses.back();
}

TEST_F(YDDecoderTest, RangeBitsReplaceTheReadingsWhileTheyAreSet) {
  struct Case {
    const char* bits;
    float target, intern;
  };
  const Case cases[] = {
      {"!EC0001\r\n", 9999.0f, 30.1f}, {"!EC0002\r\n", -999.0f, 30.1f},  {"!EC0004\r\n", 25.3f, 9999.1f},
      {"!EC0008\r\n", 25.3f, -999.1f}, {"!EC0005\r\n", 9999.0f, 9999.1f}, {"!EC0000\r\n", 25.3f, 30.1f},
  };
  for (const auto& c : cases) {
    Feed(c.bits);
    for (int poll = 0; poll < 2; ++poll) {
      delivered.clear();
      Feed("!T025.3 I030.1\r\n");
      ASSERT_EQ(delivered.size(), 1u) << c.bits;
      EXPECT_FLOAT_EQ(delivered[0][0], c.target) << c.bits << " poll " << poll;
      EXPECT_FLOAT_EQ(delivered[0][1], c.intern) << c.bits << " poll " << poll;
    }
  }
  EXPECT_FALSE(dev->DevMalfunction) << "range bits alone are no defect";
}

TEST_F(YDDecoderTest, LogTextsAreNumbered) {
  Feed("!T025.3\r\n", "?X$");
  Feed("!Z1\r\n");
  Feed("!\r");
  Feed("005!T025.3\r\n");
  const std::string log = Log();
  for (const char* text : {"YD7: C:?X$", "YD8: R:!T025.3", "YD15: TempTarget", "YD17: Command Z1 not in List",
                           "YD18: ProcessFrame: Nun wirds dynamisch", "YD19: Leave ProcessFrame",
                           "YD9: Frame Length Error:2", "YD12: Wrong Device 005<>000"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}
