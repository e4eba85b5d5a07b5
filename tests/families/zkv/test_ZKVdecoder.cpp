// Decoding ZKV frames: head lists and the layout that follows them, head
// addresses in front of items, bursts of several heads, calibration data
// and error bits.

#include <gtest/gtest.h>

#include <cmath>

#include "../FamilyTestSupport.h"
#include "bus/NexComSocket.h"
#include "families/zkv/ZKVcommands.h"
#include "families/zkv/ZKVdevice.h"
#include "recording/FormatProfile.h"

namespace {

using R = TZKVRecord;

class ZKVDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.AppDataPath = folder.Path();
    line.OnDeviceStatus = [this](TNexCustomDevice*, TDevStatusType type, const std::string& msg) {
      statuses.push_back(std::to_string(type) + " " + msg);
    };
    dev = TNexCustomDevice::Create<TZKVdevice>(&line);
    dev->SetDevAddrNo(0);
    dev->OnDynamicData = [this](TNexCustomDevice* d) { delivered.push_back(d->DynValues); };
  }

  // Hands a frame to the device as a transfer does.
  int Feed(const std::string& text, const std::string& cmd = "") {
    auto f = std::make_unique<TFrameMsg>();
    f->Clear();
    f->Cmd = cmd;
    f->Count = static_cast<int>(text.size());
    std::copy(text.begin(), text.end(), f->Bytes());
    f->SetLengthByte();
    if (dev->ProcessFrame(*f) && f->Result != 2 && f->PostProcess) f->PostProcess();
    return f->Result;
  }
  double Field(const TAsciiField& f, int element = 0) const { return dev->Number(f, element); }

  TTempFolder folder;
  TNexComSocket line;
  std::shared_ptr<TZKVdevice> dev;
  std::vector<std::string> statuses;
  std::vector<std::vector<float>> delivered;
};

}  // namespace

TEST_F(ZKVDecoderTest, AHeadListSortsTheHeadsAndRebuildsTheLayout) {
  EXPECT_EQ(dev->GetDynamicValueCount(), 4) << "a new device has the layout of one head";
  EXPECT_EQ(Feed("!HC1 3 2\r\n", "HC"), 0);
  EXPECT_EQ(dev->Heads(), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(dev->GetDynamicValueCount(), 8);
  const std::vector<std::string> shorts = {"Tobj1", "Tint1", "Tobj2", "Tint2", "Tobj3", "Tint3", "Tbox", "Trg"};
  const std::vector<int> groups = {0, 10, 20, 30, 40, 50, 160, 400};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(dev->GetDynamicValueShort(i), shorts[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(dev->GetDynamicValueGroup(i), groups[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(dev->GetDynamicValueName(2), "Object Temperature2");
  EXPECT_EQ(dev->GetDynamicValueName(8), "") << "beyond the layout";
  EXPECT_EQ(dev->GetDynamicValueGroup(8), -1);
  EXPECT_EQ(dev->DefaultBurstFormat(), "1T1I2T2I3T3IXJXT");
  EXPECT_EQ(dev->DynValues.size(), 8u);
  EXPECT_EQ(dev->RangeMax.size(), 8u);

  Feed("!HC\r\n", "HC");
  EXPECT_EQ(dev->GetDynamicValueCount(), 2) << "no heads: box temperature and trigger";
  EXPECT_EQ(dev->BuildAnswerPrefix("X$"), "!XJ");
}

TEST_F(ZKVDecoderTest, AnItemsHeadAddressChoosesTheElement) {
  Feed("!HC2 5\r\n", "HC");
  EXPECT_EQ(dev->BuildAnswerPrefix("X$"), "!2T");
  EXPECT_EQ(Feed("!2E0.950\r\n"), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::Emissivity, 0)), 0.95f);
  EXPECT_EQ(Field(R::Emissivity, 1), 0.0);
  Feed("!5XH0600.0\r\n");
  EXPECT_DOUBLE_EQ(Field(R::UpperLimit, 1), 600.0);
  const TAsciiRecord before = dev->RecordCopy();
  EXPECT_EQ(Feed("!7E0.950\r\n"), 0) << "a head the box does not have is skipped";
  EXPECT_EQ(dev->Section(TAsciiSection::Setup), before.CopySection(TAsciiSection::Setup));
  Feed("!5HIZKVH7V\r\n");
  EXPECT_EQ(dev->HeadText(R::HeadUnitID, 1), "ZKVH7V");
  EXPECT_TRUE(dev->HeadHasLaser(1));
  EXPECT_FALSE(dev->HeadHasLaser(0));
}

TEST_F(ZKVDecoderTest, ABurstCarriesEveryHeadAndTheBox) {
  Feed("!HC1\r\n", "HC");
  EXPECT_EQ(Feed("1T0123.4 1I025.0 XJ030.1 XT1\r\n"), 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (std::vector<float>{123.4f, 25.0f, 30.1f, 1.0f}));

  // At a bus address the first three digits are the address, the next the head's.
  dev->SetDevAddrNo(5);
  Feed("005!HC1 2\r\n", "HC");
  EXPECT_EQ(Feed("0051T0100.0 1I030.0 2T0200.0 2I031.0 XJ029.0 XT0\r\n"), 0);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1], (std::vector<float>{100.0f, 30.0f, 200.0f, 31.0f, 29.0f, 0.0f}));
  EXPECT_EQ(Feed("006!1E0.900\r\n"), 1) << "another box's answer";
}

TEST_F(ZKVDecoderTest, CalibrationAnswers) {
  Feed("!HC1 2\r\n", "HC");
  Feed("!1CFDT20230415 093012\r\n");
  EXPECT_NEAR(Field(R::CaliDateTime, 0), 45031.395972, 1e-6);
  Feed("!2CFDT20230415 93012\r\n");
  EXPECT_NEAR(Field(R::CaliDateTime, 1), 45031.395972, 1e-6) << "the short form has a one-digit hour";
  const double before = DateTimeNow();
  Feed("!2CFDT2023-4-15\r\n");
  EXPECT_GE(Field(R::CaliDateTime, 1), before - 1e-6) << "no date: now";

  Feed("!2CFLT23.0 100.0 100.2 300.0 299.7 500.0 500.4\r\n");
  const double low[] = {23.0, 100.0, 100.2, 300.0, 299.7, 500.0, 500.4};
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(Field(R::CaliVerifyLow, 7 + k), low[k]) << k;
  EXPECT_EQ(Field(R::CaliVerifyLow, 0), 0.0) << "the other head keeps its numbers";
  Feed("!1CFHT80.0 100.0 100.3 500.0 499.5 1.0 2.0\r\n");
  EXPECT_DOUBLE_EQ(Field(R::CaliVerifyHigh, 4), 499.5);
  EXPECT_EQ(Field(R::CaliVerifyHigh, 5), 0.0) << "five numbers at most";
}

TEST_F(ZKVDecoderTest, ErrorBits) {
  struct Case {
    const char* frame;
    double code;
    bool malfunction;
  };
  const Case cases[] = {
      {"!EC0000\r\n", 0, false},    {"!EC0002\r\n", 2, false}, {"!EC0800\r\n", 0x800, true},
      {"!EC0000\r\n", 0, false},    {"!EC2000\r\n", 0x2000, true}, {"!EC00G1\r\n", 0, false},  // the leading hex digits only
  };
  for (const auto& c : cases) {
    Feed(c.frame);
    EXPECT_EQ(Field(R::ErrorCode), c.code) << c.frame;
    EXPECT_EQ(dev->DevMalfunction, c.malfunction) << c.frame;
  }
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "1 EC0800: wrong spectral type of head"), statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "1 EC2000: Device defect, call service"), statuses.end());
}

TEST_F(ZKVDecoderTest, AnUnknownItemEndsTheFrame) {
  Feed("!HC1\r\n", "HC");
  EXPECT_EQ(Feed("1T0123.4 1W5\r\n"), 3);
  EXPECT_TRUE(delivered.empty()) << "a frame that stopped delivers no values";
}
