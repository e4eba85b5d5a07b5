// Decoding the short dialect of the YV, XV, YW and XW families into the
// record, absent settings among it, and the value texts of set frames.

#include <gtest/gtest.h>

#include "../ascii/SimulatedLine.h"
#include "bus/NexComSocket.h"
#include "families/yvyw/YWdevice.h"

namespace {

using R = TYVYWRecord;

// A YW device whose initialisation the test declares done.
class TTestYW : public TYWdevice {
public:
  using TYWdevice::TYWdevice;
  void MarkInitialised() { initialized_ = true; }
};

class YVYWDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.AppDataPath = folder.Path();
    dev = TNexCustomDevice::Create<TTestYW>(&line);
    dev->SetDevAddrNo(0);
    dev->OnDynamicData = [this](TNexCustomDevice* d) { delivered.push_back(d->DynValues); };
  }

  struct TResult {
    bool ForDevice;
    int Result;
  };
  // Hands a frame to the device as a transfer of command cmd does.
  TResult Feed(const std::string& text, const std::string& cmd = "") {
    auto f = std::make_unique<TFrameMsg>();
    f->Clear();
    f->Cmd = cmd;
    f->Count = static_cast<int>(text.size());
    std::copy(text.begin(), text.end(), f->Bytes());
    f->SetLengthByte();
    const bool forDevice = dev->ProcessFrame(*f);
    if (forDevice && f->Result != 2 && f->PostProcess) f->PostProcess();
    return {forDevice, f->Result};
  }
  double Field(const TAsciiField& f) const { return dev->Number(f); }

  TTempFolder folder;
  TNexComSocket line;
  std::shared_ptr<TTestYW> dev;
  std::vector<std::vector<float>> delivered;
};

}  // namespace

TEST_F(YVYWDecoderTest, AnswersOfAnUninitialisedDevice) {
  struct Case {
    const char* frame;
    const char* cmd;
    TAsciiField field;
    double value;
  };
  const Case cases[] = {
      {"*\r\n", "G", R::AverageTime, -1.0},          // absent
      {"*\r\n", "XE", R::DecayRate, -1.0},
      {"*\r\n", "V", R::TwoWireMode, 1.0},           // a two-wire instrument
      {"*\r\n", "V", R::BurstMode, 0.0},             // polled
      {"!D384\r\n", "D", R::BaudRate, 38400.0},
      {"!D999\r\n", "D", R::BaudRate, 38400.0},      // not a rate of the table
      {"!XA-1\r\n", "XA", R::VindrelAddress, 0.0},
      {"!XA-1\r\n", "XA", R::HasBusAddress, 0.0},
      {"!XA012\r\n", "XA", R::HasBusAddress, 1.0},
      {"012!TEHHH\r\n", "T", R::TempTarget, 9999.0},  // the address of the answer before
      {"!T1500\r\n", "T", R::TempTarget, 1500.0},
      {"!XO4\r\n", "XO", R::OutputMode, 1.0},
      {"!XLH\r\n", "XL", R::LaserCtrl, TCustomYVYWdevice::LaserOverheat},
      {"!XLN\r\n", "XL", R::LaserCtrl, TCustomYVYWdevice::NoLaser},
      {"!E0.95\r\n", "E", R::Emissivity, 0.95f},
      {"!H2000\r\n", "H", R::UpperRange, 2000.0},     // no point needed
      {"!XMB\r\n", "XM", R::ModelType, 'B'},
      {"!Y50\r\n", "Y", R::RelayAtt, 50.0},
      {"!B07\r\n", "B", R::Attenuation, 7.0},
  };
  for (const auto& c : cases) {
    const TResult r = Feed(c.frame, c.cmd);
    EXPECT_TRUE(r.ForDevice) << c.frame;
    EXPECT_EQ(r.Result, 0) << c.frame;
    EXPECT_DOUBLE_EQ(Field(c.field), c.value) << c.frame << " to " << c.cmd;
  }
  EXPECT_EQ(dev->DevBaudRate(), br38400);
  EXPECT_EQ(Feed("!XZ1\r\n", "XZ").Result, 3) << "no such code";
  EXPECT_EQ(Feed("!E0.50 XQ1\r\n", "E").Result, 3) << "codes match exactly";
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::Emissivity)), 0.5f) << "what came before the unknown item stays";

  Feed("*\r\n", "XU");
  EXPECT_EQ(dev->Text(R::Identifier), "YW1x") << "an instrument without a model string is a YW";
  EXPECT_TRUE(dev->Connected());
}

TEST_F(YVYWDecoderTest, ARefusalOfAnInitialisedDeviceChangesNothing) {
  Feed("!G002.0\r\n", "G");
  dev->MarkInitialised();
  const auto before = dev->RecordCopy().CopySection(TAsciiSection::Setup);
  EXPECT_EQ(Feed("*\r\n", "G").Result, 3);
  EXPECT_EQ(dev->RecordCopy().CopySection(TAsciiSection::Setup), before);
  EXPECT_DOUBLE_EQ(Field(R::AverageTime), 2.0);
}

TEST_F(YVYWDecoderTest, BurstsAndDynamicAnswersDeliverTheValues) {
  // An error word is wider than I's three characters.
  EXPECT_EQ(Feed("!TEHHH IEIHH W1480 B12 XT1\r\n", "X$").Result, 0);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], (std::vector<float>{9999.0f, 1480.0f, 9999.1f, 12.0f, 1.0f}));
  // Sent on its own (burst mode): no marker.
  EXPECT_EQ(Feed("T1500 I030 W1490 B00 XT0\r\n").Result, 0);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1], (std::vector<float>{1500.0f, 1490.0f, 30.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Feed("T1500 I030 XQ1\r\n").Result, 3);
  EXPECT_EQ(delivered.size(), 2u) << "a burst cut short delivers nothing";
}

TEST_F(YVYWDecoderTest, TheAddressNeedNotBeEchoed) {
  dev->SetDevAddrNo(5);
  EXPECT_TRUE(Feed("!E0.90\r\n", "E").ForDevice);
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::Emissivity)), 0.9f);
  EXPECT_TRUE(Feed("005!E0.80\r\n", "E").ForDevice);
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::Emissivity)), 0.8f);
  EXPECT_FALSE(Feed("006!E0.70\r\n", "E").ForDevice) << "another instrument's answer";
  EXPECT_FLOAT_EQ(static_cast<float>(Field(R::Emissivity)), 0.8f);
  EXPECT_EQ(dev->BuildAnswerPrefix("E"), "!E");
  EXPECT_EQ(dev->BuildAnswerPrefix("X$"), "!T");
  EXPECT_EQ(dev->BuildReadFrame("E"), "005?E\r");
}

TEST_F(YVYWDecoderTest, ValueTextsOfSetFrames) {
  const TAsciiCommandTable& t = YVYWCommandTable();
  ASSERT_EQ(t.Count(), 44);
  EXPECT_TRUE(t.Misfits(R::Sizes).empty());
  struct Case {
    const char* code;
    TAsciiValue value;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"D", 9600.0, "096"},         {"D", 38400.0, "384"},   {"XA", 7.0, "007"},
      {"E", 0.95, "0.95"},          {"G", 1.5, "001.5"},     {"H", 2000.0, "2000"},
      {"L", -5.0, "-005"},          {"XL", 1.0, "1"},        {"XL", 2.0, "0"},
      {"V", 1.0, "B"},              {"XO", 1.0, "4"},        {"J", 1.0, "L"},
      {"M", static_cast<double>('S'), "S"},                  {"M", 13.0, std::nullopt},
      {"Y", 49.6, "50"},            {"K", 3.0, "3"},         {"O", 12.0, "12"},
  };
  for (const auto& c : cases) {
    const int i = t.FindCode(c.code);
    ASSERT_GT(i, 0) << c.code;
    ASSERT_TRUE(t[i].Writable()) << c.code;
    EXPECT_EQ(t[i].Conv->Format(t[i], c.value), c.text) << c.code;
  }
  for (const char* readOnly : {"T", "I", "B", "XH", "XB", "XU", "XV", "XM", "XT", "Q"})
    EXPECT_FALSE(t[t.FindCode(readOnly)].Writable()) << readOnly;
}
