// The ".dszq" device setup file: layout, configuration round trip, the
// camera known from the file, and the model check before a write.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../ascii/SimulatedLine.h"
#include "bus/DeviceSetupFile.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQsimulation.h"
#include "recording/IniFile.h"

namespace {

using R = TZQRecord;

std::vector<uint8_t> readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class ZQSetupFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TZQdevice::Register();
    line.Caption = "Loop 1";
    line.DevSetupPath = folder.Path() + "Setups/";
    TZQdevice::PutInstruments(line, 1);
    // The device holds what its instrument holds, at the device's rate.
    for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic})
      Dev().SetSection(s, Dev().ZQSimulation()->Section(s));
    Dev().SetDevBaudRate(br38400);
  }
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([&] { return Dev().ActiveSetupWriters == 0; }));
  }
  TZQdevice& Dev() { return *static_cast<TZQdevice*>(line.Devices(0)); }

  TTempFolder folder;
  TNexComSocket line;
};

}  // namespace

TEST_F(ZQSetupFileTest, AFullFileIsTheHeaderAndTheFourSectionsInFileOrder) {
  const std::string file = folder.Path() + "full.dszq";
  ASSERT_TRUE(Dev().SaveSetupFile(file));
  const auto b = readBytes(file);
  ASSERT_EQ(b.size(), 48u + 88u + 140u + 28u + 12u);
  EXPECT_EQ(b[0], 26);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), "ZQ-Device Structure File");
  EXPECT_EQ(b[25], 0x1A);
  EXPECT_EQ(le32(b, 28), 1u) << "version";
  EXPECT_EQ(le32(b, 32), 88u) << "identity";
  EXPECT_EQ(le32(b, 36), 140u) << "setup";
  EXPECT_EQ(le32(b, 40), 28u) << "dynamic";
  EXPECT_EQ(le32(b, 44), 12u) << "control";
  const size_t setup = 48 + 88;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + setup + 8, b.begin() + setup + 12),
            (std::vector<uint8_t>{0x00, 0x96, 0x00, 0x00}))
      << "38400 bits per second";
  EXPECT_EQ(b[setup + 85], 6);
  EXPECT_EQ(std::string(b.begin() + setup + 86, b.begin() + setup + 92), "TIXTEC");
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + setup, b.begin() + setup + 140), Dev().Section(TAsciiSection::Setup));
}

TEST_F(ZQSetupFileTest, TheConfigurationRoundTripIsByteExactAndTellsWhetherThereIsACamera) {
  for (const auto video : {TZQdevice::NoVideo, TZQdevice::vOn}) {
    SCOPED_TRACE(static_cast<int>(video));
    TAsciiRecord r = Dev().RecordCopy();
    r.SetNumber(R::VideoControl, video);
    Dev().SetSection(TAsciiSection::Setup, r.Section(TAsciiSection::Setup));
    TIniFile ini(folder.Path() + "config.cfg");
    Dev().SaveConfig(ini, "ComSocket1");
    const auto saved = readBytes(Dev().SetupFileName());
    EXPECT_EQ(Dev().SetupFileName(), line.DevSetupPath + "Loop 1_Sensor 1.dszq");

    TNexComSocket other;
    other.Caption = "Loop 1";
    other.DevSetupPath = line.DevSetupPath;
    TZQdevice::PutInstruments(other, 1);
    auto& loaded = *static_cast<TZQdevice*>(other.Devices(0));
    loaded.LoadConfig(ini, "ComSocket1");
    EXPECT_EQ(loaded.HasVideo, video != TZQdevice::NoVideo);
    EXPECT_EQ(loaded.Text(R::Identifier), "ZQ7KRTB2N");
    EXPECT_EQ(loaded.ZQSimulation()->Section(TAsciiSection::Setup), Dev().Section(TAsciiSection::Setup));
    const std::string again = folder.Path() + "again.dszq";
    ASSERT_TRUE(loaded.SaveSetupFile(again));
    EXPECT_EQ(readBytes(again), saved);
  }
}

TEST_F(ZQSetupFileTest, AFileOfAnotherModelIsNotWritten) {
  ASSERT_TRUE(std::filesystem::create_directories(line.DevSetupPath));
  ASSERT_TRUE(Dev().SaveSetupFile(Dev().SetupFileName()));
  TAsciiRecord other(R::Sizes);
  other.SetText(R::Identifier, "ZQ7KRTB3N");
  Dev().SetSection(TAsciiSection::Identity, other.Section(TAsciiSection::Identity));
  EXPECT_EQ(Dev().WriteSetupFromFile(), 4);
  EXPECT_EQ(Dev().ActiveSetupWriters, 0) << "nothing sent";
}
