#include "bus/DeviceSetupFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class SetupFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("setupfile-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  static std::vector<uint8_t> bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void writeBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // A QJ-like file with blocks 1 and 3 present.
  std::string writeSample() {
    const std::string file = path("loop_sensor.dsqj");
    TSetupFileHeader h;
    h.Ident = SetupFileIdent("QJ");
    TSetupBlocks blocks{std::span<const uint8_t>(block1), {}, std::span<const uint8_t>(block3), {}};
    EXPECT_TRUE(WriteSetupContainer(file, h, blocks));
    return file;
  }

  fs::path dir;
  std::vector<uint8_t> block1{1, 2, 3, 4, 5};
  std::vector<uint8_t> block3{0xA0, 0xB0, 0xC0};
};

}  // namespace

TEST_F(SetupFileTest, HeaderBytesAtTheirOffsets) {
  const auto b = bytesOf(writeSample());
  ASSERT_EQ(b.size(), 48u + 5 + 3);
  EXPECT_EQ(b[0], 26) << "length byte of \"QJ-Device Structure File\" + 26 + 0";
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 25), "QJ-Device Structure File");
  EXPECT_EQ(b[25], 26);
  EXPECT_EQ(b[26], 0);
  for (int i = 27; i < 28; ++i) EXPECT_EQ(b[i], 0) << "rest of the identification is zero";
  const std::vector<uint8_t> tail(b.begin() + 28, b.begin() + 48);
  const std::vector<uint8_t> want{1, 0, 0, 0,  5, 0, 0, 0,  0, 0, 0, 0,  3, 0, 0, 0,  0, 0, 0, 0};
  EXPECT_EQ(tail, want) << "version 1, then the four block sizes, little-endian";
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 48, b.begin() + 53), block1);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 53, b.end()), block3);
}

TEST_F(SetupFileTest, ThreeLetterFamilyFillsTheField) {
  TSetupFileHeader h;
  h.Ident = SetupFileIdent("ZKV");
  const auto b = h.Encode();
  EXPECT_EQ(b[0], 27);
  EXPECT_EQ(b[25], 'e');
  EXPECT_EQ(b[26], 26);
  EXPECT_EQ(b[27], 0);
  TSetupFileHeader back;
  ASSERT_TRUE(TSetupFileHeader::Decode(b, back));
  EXPECT_EQ(back.Ident, h.Ident);
}

TEST_F(SetupFileTest, RoundTripReadsRequestedBlocksThatFit) {
  const std::string file = writeSample();
  std::vector<uint8_t> r1(8, 0xEE), r2(4, 0xEE), r3(3, 0xEE);
  TSetupFileHeader got;
  EXPECT_EQ(ReadSetupContainer(file, SetupFileIdent("QJ"), {std::span(r1), std::span(r2), std::span(r3), {}}, &got),
            TSetupFileResult::OK);
  EXPECT_EQ(std::vector<uint8_t>(r1.begin(), r1.begin() + 5), block1);
  EXPECT_EQ(r1[5], 0xEE) << "the rest of a larger buffer is left alone";
  EXPECT_EQ(r2, std::vector<uint8_t>(4, 0xEE)) << "block 2 is absent in the file";
  EXPECT_EQ(r3, block3);
  EXPECT_EQ(got.Version, 1u);
  EXPECT_EQ(got.BlockSize[0], 5u);

  // A block larger than the device's buffer is skipped, the next one still found.
  std::vector<uint8_t> small1(4, 0xEE), again3(3, 0);
  EXPECT_EQ(ReadSetupContainer(file, SetupFileIdent("QJ"), {std::span(small1), {}, std::span(again3), {}}),
            TSetupFileResult::OK);
  EXPECT_EQ(small1, std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(again3, block3);
}

TEST_F(SetupFileTest, RejectsMissingForeignAndDamagedFiles) {
  const std::string good = writeSample();
  const auto bytes = bytesOf(good);

  auto variant = [&](const std::string& name, std::vector<uint8_t> b) {
    writeBytes(path(name), b);
    return path(name);
  };
  std::vector<uint8_t> longLength = bytes;
  longLength[0] = 200;
  std::vector<uint8_t> hugeBlock = bytes;
  hugeBlock[36 + 3] = 0x7F;  // block 2 claims 2 GB

  struct Case {
    const char* what;
    std::string file;
    std::string ident;
    TSetupFileResult want;
  } cases[] = {
      {"no such file", path("missing.dsqj"), SetupFileIdent("QJ"), TSetupFileResult::NoFile},
      {"another family's file", good, SetupFileIdent("ZQ"), TSetupFileResult::WrongID},
      {"same text, other length byte", good, SetupFileIdent("QJ").substr(0, 25), TSetupFileResult::WrongID},
      {"identification length beyond its field", variant("len.dsqj", longLength), SetupFileIdent("QJ"),
       TSetupFileResult::WrongID},
      {"empty file", variant("empty.dsqj", {}), SetupFileIdent("QJ"), TSetupFileResult::ReadError},
      {"header cut short", variant("head.dsqj", {bytes.begin(), bytes.begin() + 40}), SetupFileIdent("QJ"),
       TSetupFileResult::ReadError},
      {"last block cut short", variant("block.dsqj", {bytes.begin(), bytes.end() - 1}), SetupFileIdent("QJ"),
       TSetupFileResult::ReadError},
      {"block size beyond the file", variant("huge.dsqj", hugeBlock), SetupFileIdent("QJ"),
       TSetupFileResult::ReadError},
      {"a folder", dir.string(), SetupFileIdent("QJ"), TSetupFileResult::ReadError},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r1(5, 0xEE), r3(3, 0xEE);
    EXPECT_EQ(ReadSetupContainer(c.file, c.ident, {std::span(r1), {}, std::span(r3), {}}), c.want) << c.what;
    if (c.want != TSetupFileResult::OK) {
      EXPECT_EQ(r1, std::vector<uint8_t>(5, 0xEE)) << c.what << ": nothing is taken from a rejected file";
      EXPECT_EQ(r3, std::vector<uint8_t>(3, 0xEE)) << c.what;
    }
  }
}

TEST_F(SetupFileTest, FailedWriteKeepsTheOldFile) {
  const std::string file = writeSample();
  const auto before = bytesOf(file);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<uint8_t> other{9, 9};
  TSetupFileHeader h;
  h.Ident = SetupFileIdent("QJ");
  const bool wrote = WriteSetupContainer(file, h, {std::span<const uint8_t>(other), {}, {}, {}});
  fs::permissions(dir, fs::perms::owner_all);
  if (getuid() != 0) {
    EXPECT_FALSE(wrote);  // root writes anywhere
  }
  if (!wrote) {
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
  }
  EXPECT_FALSE(WriteSetupContainer(path("no/such/folder/x.dsqj"), h, {}));
}
