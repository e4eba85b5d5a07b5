// The ".dszkv" device setup file: its layout, a byte-exact round trip and
// the setup block alone.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "../FamilyTestSupport.h"
#include "bus/DeviceSetupFile.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsimulation.h"

namespace {

using R = TZKVRecord;

std::vector<uint8_t> readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

TEST(ZKVSetupFile, TheFileHoldsTheFourSectionsByteForByte) {
  setUiThread();
  TTempFolder folder;
  TNexComSocket line;
  auto dev = TNexCustomDevice::Create<TZKVdevice>(&line);
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                          TAsciiSection::Control})
    dev->SetSection(s, dev->ZKVSimulation()->Section(s));
  EXPECT_EQ(dev->SetupFileExt, ".dszkv");

  const std::string file = folder.Path() + "box.dszkv";
  ASSERT_TRUE(dev->SaveSetupFile(file));
  const auto b = readBytes(file);
  ASSERT_EQ(b.size(), 48u + 1288u + 1140u + 84u + 8u);
  EXPECT_EQ(b[0], 27);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 26), "ZKV-Device Structure File");
  EXPECT_EQ(b[26], 0x1A);
  const std::vector<uint32_t> identity = {3, 1, 2, 3, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < identity.size(); ++i) EXPECT_EQ(le32(b, 48 + 4 * i), identity[i]) << i;

  TAsciiRecord read(R::Sizes);
  ASSERT_EQ(dev->LoadSetupFile(file, read), TSetupFileResult::OK);
  const TAsciiRecord own = dev->RecordCopy();
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                          TAsciiSection::Control})
    EXPECT_EQ(read.CopySection(s), own.CopySection(s)) << static_cast<int>(s);

  const std::string setupOnly = folder.Path() + "setup.dszkv";
  ASSERT_TRUE(dev->SaveSetupBlock(setupOnly, own.Section(TAsciiSection::Setup)));
  EXPECT_EQ(readBytes(setupOnly).size(), 48u + 1140u) << "the dialog's Save holds the setup block only";
}
