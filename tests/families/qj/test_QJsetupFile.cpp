// The ".dsqj" device setup file: layout, configuration round trip and the
// status of writing a setup from the file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../ascii/SimulatedLine.h"
#include "bus/DeviceSetupFile.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"
#include "recording/IniFile.h"
#include "recording/LittleEndian.h"

namespace {

using R = TQJRecord;

std::vector<uint8_t> readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class QJSetupFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    setUiThread();
    TQJdevice::Register();
    line.Caption = "Loop 1";
    line.DevSetupPath = folder.Path() + "Setups/";
    TQJdevice::PutInstruments(line, 1);
    // The device holds what its instrument holds, with a few changes.
    Dev().SetSection(TAsciiSection::Identity, Dev().QJSimulation()->Section(TAsciiSection::Identity));
    Dev().SetSection(TAsciiSection::Setup, Dev().QJSimulation()->Section(TAsciiSection::Setup));
    Dev().SetSection(TAsciiSection::Dynamic, Dev().QJSimulation()->Section(TAsciiSection::Dynamic));
  }
  void TearDown() override {
    EXPECT_TRUE(WaitUntil([&] { return Dev().ActiveSetupWriters == 0; }));
  }
  TQJdevice& Dev() { return *static_cast<TQJdevice*>(line.Devices(0)); }
  std::string OwnFile() { return Dev().SetupFileName(); }

  TTempFolder folder;
  TNexComSocket line;
};

}  // namespace

TEST_F(QJSetupFileTest, AFullFileIsTheHeaderAndTheFourSectionsInFileOrder) {
  const std::string file = folder.Path() + "full.dsqj";
  ASSERT_TRUE(Dev().SaveSetupFile(file));
  const auto b = readBytes(file);
  ASSERT_EQ(b.size(), 352u);
  EXPECT_EQ(b[0], 26);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), "QJ-Device Structure File");
  EXPECT_EQ(b[25], 0x1A);
  EXPECT_EQ(b[26], 0x00);
  EXPECT_EQ(b[27], 0x00);
  EXPECT_EQ(le32(b, 28), 1u) << "version";
  EXPECT_EQ(le32(b, 32), 64u) << "identity";
  EXPECT_EQ(le32(b, 36), 196u) << "setup";
  EXPECT_EQ(le32(b, 40), 32u) << "dynamic";
  EXPECT_EQ(le32(b, 44), 12u) << "control";
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 48, b.begin() + 112), Dev().Section(TAsciiSection::Identity));
  EXPECT_EQ(b[48], 5);
  EXPECT_EQ(std::string(b.begin() + 49, b.begin() + 54), "QJPX5");
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 112, b.begin() + 308), Dev().Section(TAsciiSection::Setup));
  EXPECT_EQ(std::string(b.begin() + 112 + 144, b.begin() + 112 + 150), "TIXJXT") << "the burst format at 143";
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 308, b.begin() + 340), Dev().Section(TAsciiSection::Dynamic));
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 340, b.end()), Dev().Section(TAsciiSection::Control));
}

TEST_F(QJSetupFileTest, TheConfigurationRoundTripIsByteExact) {
  TIniFile ini(folder.Path() + "config.cfg");
  Dev().SaveConfig(ini, "ComSocket1");
  EXPECT_EQ(OwnFile(), line.DevSetupPath + "Loop 1_Sensor 1.dsqj");
  const auto saved = readBytes(OwnFile());
  ASSERT_EQ(saved.size(), 352u);

  TNexComSocket other;
  other.Caption = "Loop 1";
  other.DevSetupPath = line.DevSetupPath;
  TQJdevice::PutInstruments(other, 1);
  auto& loaded = *static_cast<TQJdevice*>(other.Devices(0));
  loaded.LoadConfig(ini, "ComSocket1");
  EXPECT_FALSE(loaded.Connected());
  EXPECT_EQ(loaded.Text(R::Identifier), "QJPX5");
  EXPECT_EQ(loaded.QJSimulation()->Section(TAsciiSection::Setup), Dev().Section(TAsciiSection::Setup))
      << "the simulated instrument takes the loaded setup";
  const std::string again = folder.Path() + "again.dsqj";
  ASSERT_TRUE(loaded.SaveSetupFile(again));
  EXPECT_EQ(readBytes(again), saved);
}

TEST_F(QJSetupFileTest, ARevisionNoAnswerCanHoldIsRefusedByTheSimulatedInstrument) {
  std::vector<uint8_t> identity = Dev().Section(TAsciiSection::Identity);
  PutLEDouble(identity.data() + 24, 1e300);
  Dev().SetSection(TAsciiSection::Identity, identity);
  TIniFile ini(folder.Path() + "config.cfg");
  Dev().SaveConfig(ini, "ComSocket1");

  TNexComSocket other;
  other.Caption = "Loop 1";
  other.DevSetupPath = line.DevSetupPath;
  TQJdevice::PutInstruments(other, 1);
  auto& loaded = *static_cast<TQJdevice*>(other.Devices(0));
  loaded.LoadConfig(ini, "ComSocket1");
  EXPECT_EQ(loaded.QJSimulation()->Number(R::RevisionCode), 1e300);
  EXPECT_EQ(loaded.QJSimulation()->Answer("?XR\r", 9600), "*\r\n");
}

TEST_F(QJSetupFileTest, CaptionsMakeSafeFileNames) {
  Dev().SetCaption("../../x/y:z");
  const std::string name = OwnFile();
  ASSERT_EQ(name.rfind(line.DevSetupPath, 0), 0u);
  const std::string rest = name.substr(line.DevSetupPath.size());
  EXPECT_EQ(rest.find('/'), std::string::npos) << rest;
  EXPECT_EQ(rest.find(':'), std::string::npos) << rest;
}

TEST_F(QJSetupFileTest, WritingASetupFromTheFileChecksItFirst) {
  std::filesystem::create_directories(line.DevSetupPath);
  EXPECT_EQ(Dev().WriteSetupFromFile(), 1) << "no file";

  // A file of another family.
  TSetupFileHeader zq;
  zq.Ident = SetupFileIdent("ZQ");
  const auto setup = Dev().Section(TAsciiSection::Setup);
  ASSERT_TRUE(WriteSetupContainer(OwnFile(), zq, TSetupBlocks{{{}, setup, {}, {}}}));
  EXPECT_EQ(Dev().WriteSetupFromFile(), 2);

  // A damaged one.
  ASSERT_TRUE(Dev().SaveSetupFile(OwnFile()));
  auto bytes = readBytes(OwnFile());
  bytes.resize(200);
  writeBytes(OwnFile(), bytes);
  EXPECT_EQ(Dev().WriteSetupFromFile(), 3);

  // The setup dialog's file holds no identity: nothing to check it against.
  ASSERT_TRUE(Dev().SaveSetupBlock(OwnFile(), setup));
  EXPECT_EQ(readBytes(OwnFile()).size(), 48u + 196u);
  TAsciiRecord blockOnly(R::Sizes);
  EXPECT_EQ(Dev().LoadSetupFile(OwnFile(), blockOnly), TSetupFileResult::OK) << "it loads";
  EXPECT_EQ(Dev().WriteSetupFromFile(), 3) << "but is not written to the instrument";

  // Another model.
  ASSERT_TRUE(Dev().SaveSetupFile(OwnFile()));
  TAsciiRecord fromFile(R::Sizes);
  ASSERT_EQ(Dev().LoadSetupFile(OwnFile(), fromFile), TSetupFileResult::OK);
  Dev().SetSection(TAsciiSection::Identity, [] {
    TAsciiRecord r(R::Sizes);
    r.SetText(R::Identifier, "QJPX7");
    return r.CopySection(TAsciiSection::Identity);
  }());
  EXPECT_EQ(Dev().WriteSetupFromFile(), 4);

  Dev().SetSection(TAsciiSection::Identity, fromFile.Section(TAsciiSection::Identity));
  EXPECT_EQ(Dev().WriteSetupFromFile(), 0);
}
