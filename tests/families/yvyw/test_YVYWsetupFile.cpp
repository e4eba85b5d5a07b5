// The ".dsyv" and ".dsyw" device setup files: layout, absent settings kept
// as they are, the baud rate a file brings, and a byte-exact round trip.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../ascii/SimulatedLine.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"
#include "recording/IniFile.h"

namespace {

using R = TYVYWRecord;

std::vector<uint8_t> readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

constexpr size_t Header = 48;

class YVYWSetupFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    line.Caption = "Loop 1";
    line.DevSetupPath = folder.Path() + "Setups/";
  }
  // A device holding what its simulated instrument holds.
  TCustomYVYWdevice& Put(void (*put)(TNexComSocket&, int)) {
    put(line, 1);
    auto& d = *dynamic_cast<TCustomYVYWdevice*>(line.Devices(0));
    for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic})
      d.SetSection(s, d.YVYWSimulation()->Section(s));
    return d;
  }

  TTempFolder folder;
  TNexComSocket line;
};

}  // namespace

TEST_F(YVYWSetupFileTest, TheFileHoldsTheFourSectionsWithAbsentSettingsAsTheyAre) {
  auto& d = Put(&TYWdevice::PutInstruments);
  TAsciiRecord r = d.RecordCopy();
  r.SetNumber(R::AverageTime, -1);
  r.SetNumber(R::RelayControl, -1);
  d.SetSection(TAsciiSection::Setup, r.CopySection(TAsciiSection::Setup));
  const std::string file = folder.Path() + "a.dsyw";
  ASSERT_TRUE(d.SaveSetupFile(file));
  const auto b = readBytes(file);
  ASSERT_EQ(b.size(), Header + 44 + 116 + 32 + 8);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), "YW-Device Structure File");
  EXPECT_EQ(le32(b, 32), 44u) << "identity";
  EXPECT_EQ(le32(b, 36), 116u) << "setup";
  EXPECT_EQ(le32(b, 40), 32u) << "dynamic";
  EXPECT_EQ(le32(b, 44), 8u) << "control";
  const size_t setup = Header + 44;
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + setup + 20, b.begin() + setup + 24),
            (std::vector<uint8_t>{0x00, 0x00, 0x80, 0xBF}))
      << "AverageTime -1 as a single";
  EXPECT_EQ(le32(b, setup + 48), 0xFFFFFFFFu) << "RelayControl -1";
  EXPECT_EQ(std::string(b.begin() + Header + 1, b.begin() + Header + 5), "YW7P");

  // Read back into a fresh record and saved again: the same bytes.
  TAsciiRecord back(R::Sizes);
  ASSERT_EQ(d.LoadSetupFile(file, back), TSetupFileResult::OK);
  EXPECT_EQ(back.Number(R::AverageTime), -1.0);
  d.SetSection(TAsciiSection::Setup, std::vector<uint8_t>(116, 0));
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Control, TAsciiSection::Setup,
                          TAsciiSection::Dynamic})
    d.SetSection(s, back.Section(s));
  const std::string again = folder.Path() + "b.dsyw";
  ASSERT_TRUE(d.SaveSetupFile(again));
  EXPECT_EQ(readBytes(again), b);
}

TEST_F(YVYWSetupFileTest, XVUsesTheFilesOfYV) {
  auto& d = Put(&TXVdevice::PutInstruments);
  EXPECT_EQ(d.SetupFileExt, ".dsyv");
  EXPECT_EQ(d.HelpPrefix, "YVXV");
  EXPECT_EQ(d.DevFamily, "XV");
  const std::string file = folder.Path() + "x.dsyv";
  ASSERT_TRUE(d.SaveSetupFile(file));
  const auto b = readBytes(file);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), "YV-Device Structure File");
  EXPECT_EQ(std::string(b.begin() + Header + 1, b.begin() + Header + 4), "XV7");
}

TEST_F(YVYWSetupFileTest, TheConfigurationBringsTheFilesBaudRate) {
  struct Case {
    int fileRate;
    int expected;
  };
  for (const Case c : {Case{19200, br19200}, Case{0, br38400}}) {
    auto& d = Put(&TYVdevice::PutInstruments);
    TAsciiRecord r = d.RecordCopy();
    r.SetNumber(R::BaudRate, c.fileRate);
    r.SetNumber(R::Emissivity, 0.5);
    d.SetSection(TAsciiSection::Setup, r.CopySection(TAsciiSection::Setup));
    TIniFile ini(folder.Path() + "c.cfg");
    d.SaveConfig(ini, "Device1");
    d.SetSection(TAsciiSection::Setup, std::vector<uint8_t>(116, 0));
    d.LoadConfig(ini, "Device1");
    EXPECT_EQ(d.DevBaudRate(), c.expected) << c.fileRate;
    EXPECT_FLOAT_EQ(static_cast<float>(d.Number(R::Emissivity)), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(d.YVYWSimulation()->Number(R::Emissivity)), 0.5f) << "the instrument too";
    EXPECT_FALSE(d.Connected());
  }
}
