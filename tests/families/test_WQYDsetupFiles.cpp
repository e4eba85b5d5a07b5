// The ".dswq" and ".dsyd" device setup files: the container with the
// family's identification and section sizes, fields at their offsets, and
// byte-exact round trips through a device's record.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "FamilyTestSupport.h"
#include "bus/NexComSocket.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQsimulation.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDsimulation.h"
#include "recording/LittleEndian.h"

namespace {

std::vector<uint8_t> readBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// File offsets of the sections: header 48, then identity, setup, dynamic, control.
struct TFamilyFile {
  const char* name;
  std::function<std::shared_ptr<TAsciiTableDevice>(TNexComSocket&)> create;
  const char* extension;
  const char* ident;
  uint32_t identity, setup, dynamic, control;
  // A field set in the record and where its bytes must be in the file.
  TAsciiField field;
  double value;
  size_t fileOffset;
  const char* model;
};

const TFamilyFile Families[] = {
    {"WQ offset", [](TNexComSocket& l) { return TNexCustomDevice::Create<TWQDevice>(&l); }, ".dswq",
     "WQ-Device Structure File", 64, 184, 32, 12, TWQRecord::DeviceAdjOffset, -2.5, 48 + 64 + 20, "WQPMRKSV"},
    {"WQ laser", [](TNexComSocket& l) { return TNexCustomDevice::Create<TWQDevice>(&l); }, ".dswq",
     "WQ-Device Structure File", 64, 184, 32, 12, TWQRecord::LaserCtrl, TWQDevice::LaserOverheat, 48 + 64 + 180,
     "WQPMRKSV"},
    {"YD dead band", [](TNexComSocket& l) { return TNexCustomDevice::Create<TYDdevice>(&l); }, ".dsyd",
     "YD-Device Structure File", 56, 92, 20, 8, TYDRecord::DeadBand, 7.5, 48 + 56 + 88, "YDKR"},
    {"YD error bits", [](TNexComSocket& l) { return TNexCustomDevice::Create<TYDdevice>(&l); }, ".dsyd",
     "YD-Device Structure File", 56, 92, 20, 8, TYDRecord::ErrorCode, 0x0104, 48 + 56 + 92 + 16, "YDKR"},
};

class WQYDSetupFileTest : public ::testing::TestWithParam<TFamilyFile> {
protected:
  void SetUp() override {
    setUiThread();
    line.DevSetupPath = folder.Path();
  }
  TTempFolder folder;
  TNexComSocket line;
};

}  // namespace

TEST_P(WQYDSetupFileTest, TheFileHoldsTheRecordByteForByte) {
  const TFamilyFile& f = GetParam();
  auto dev = f.create(line);
  EXPECT_EQ(dev->SetupFileExt, f.extension);
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                          TAsciiSection::Control})
    dev->SetSection(s, dev->Simulation()->Section(s));
  {
    TAsciiRecord r = dev->RecordCopy();
    r.SetNumber(f.field, f.value);
    dev->SetSection(f.field.Section, r.CopySection(f.field.Section));
  }
  const std::string file = folder.Path() + "a" + f.extension;
  ASSERT_TRUE(dev->SaveSetupFile(file));
  const auto b = readBytes(file);
  ASSERT_EQ(b.size(), 48u + f.identity + f.setup + f.dynamic + f.control);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), f.ident);
  EXPECT_EQ(b[25], 26);
  EXPECT_EQ(b[26], 0);
  EXPECT_EQ(GetLE32(&b[28]), 1u) << "version";
  EXPECT_EQ(GetLE32(&b[32]), f.identity);
  EXPECT_EQ(GetLE32(&b[36]), f.setup);
  EXPECT_EQ(GetLE32(&b[40]), f.dynamic);
  EXPECT_EQ(GetLE32(&b[44]), f.control);
  EXPECT_EQ(std::string(b.begin() + 49, b.begin() + 49 + b[48]), f.model);
  switch (f.field.Type) {
    case TAsciiType::Single: EXPECT_FLOAT_EQ(GetLEFloat(&b[f.fileOffset]), static_cast<float>(f.value)); break;
    case TAsciiType::Byte: EXPECT_EQ(b[f.fileOffset], f.value); break;
    default: EXPECT_EQ(GetLE32(&b[f.fileOffset]), static_cast<uint32_t>(f.value)); break;
  }

  // Read into another device of the family and saved again: the same bytes.
  auto other = f.create(line);
  TAsciiRecord loaded(other->Family().Sizes);
  ASSERT_EQ(other->LoadSetupFile(file, loaded), TSetupFileResult::OK);
  EXPECT_DOUBLE_EQ(loaded.Number(f.field), f.value);
  for (TAsciiSection s : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                          TAsciiSection::Control})
    other->SetSection(s, loaded.CopySection(s));
  const std::string again = folder.Path() + "b" + f.extension;
  ASSERT_TRUE(other->SaveSetupFile(again));
  EXPECT_EQ(readBytes(again), b);
}

TEST_P(WQYDSetupFileTest, AFileOfTheOtherFamilyIsRefused) {
  const TFamilyFile& f = GetParam();
  auto dev = f.create(line);
  auto stranger = f.extension == std::string(".dswq") ? TNexCustomDevice::Create<TYDdevice>(&line)
                                                      : std::shared_ptr<TAsciiTableDevice>(
                                                            TNexCustomDevice::Create<TWQDevice>(&line));
  const std::string file = folder.Path() + "x" + f.extension;
  ASSERT_TRUE(stranger->SaveSetupFile(file));
  TAsciiRecord loaded(dev->Family().Sizes);
  EXPECT_NE(dev->LoadSetupFile(file, loaded), TSetupFileResult::OK);
}

INSTANTIATE_TEST_SUITE_P(Families, WQYDSetupFileTest, ::testing::ValuesIn(Families),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });
