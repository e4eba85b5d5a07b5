#include "bus/DeviceSetupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recording/FileIo.h"
#include "recording/LittleEndian.h"

namespace {

constexpr size_t VersionOffset = 28;
constexpr size_t SizesOffset = 32;
// A setup file is a few kilobytes; anything far larger is not one.
constexpr off_t MaxSetupFileSize = 16 * 1024 * 1024;

// The length byte and the characters it covers.
std::string identOf(const uint8_t* field) {
  const size_t len = std::min<size_t>(field[0], SetupIdSize - 1);
  return std::string(reinterpret_cast<const char*>(field), len + 1);
}

}  // namespace

std::string SetupFileIdent(const std::string& familyCode) {
  std::string id = familyCode + "-Device Structure File";
  id += '\x1a';
  id += '\0';
  return id;
}

std::array<uint8_t, SetupHeaderSize> TSetupFileHeader::Encode() const {
  std::array<uint8_t, SetupHeaderSize> b{};
  const size_t len = std::min(Ident.size(), SetupIdSize - 1);
  b[0] = static_cast<uint8_t>(len);
  std::memcpy(b.data() + 1, Ident.data(), len);
  PutLE32(b.data() + VersionOffset, Version);
  for (int i = 0; i < SetupBlockCount; ++i) PutLE32(b.data() + SizesOffset + 4 * i, BlockSize[i]);
  return b;
}

bool TSetupFileHeader::Decode(std::span<const uint8_t> bytes, TSetupFileHeader& header) {
  if (bytes.size() < SetupHeaderSize || bytes[0] > SetupIdSize - 1) return false;
  header.Ident.assign(reinterpret_cast<const char*>(bytes.data()) + 1, bytes[0]);
  header.Version = GetLE32(bytes.data() + VersionOffset);
  for (int i = 0; i < SetupBlockCount; ++i) header.BlockSize[i] = GetLE32(bytes.data() + SizesOffset + 4 * i);
  return true;
}

bool WriteSetupContainer(const std::string& fileName, const TSetupFileHeader& header, const TSetupBlocks& blocks) {
  TSetupFileHeader h = header;
  for (int i = 0; i < SetupBlockCount; ++i) h.BlockSize[i] = static_cast<uint32_t>(blocks[i].size());
  const auto head = h.Encode();

  // Write beside the target and rename, so that a failed write never leaves
  // half a setup where a good one was.
  const std::string tmp = fileName + ".tmp";
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, head.data(), head.size());
  for (int i = 0; ok && i < SetupBlockCount; ++i)
    if (!blocks[i].empty()) ok = WriteAll(fd, blocks[i].data(), blocks[i].size());
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), fileName.c_str()) == 0;
  if (!ok) unlink(tmp.c_str());
  return ok;
}

TSetupFileResult ReadSetupContainer(const std::string& fileName, const std::string& ident,
                                    const TSetupBuffers& blocks, TSetupFileHeader* fileHeader) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TSetupFileResult::NoFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxSetupFileSize) {
    close(fd);
    return TSetupFileResult::ReadError;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    const ssize_t r = read(fd, data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  data.resize(got);

  if (data.size() < SetupHeaderSize) return TSetupFileResult::ReadError;
  std::string want(1, static_cast<char>(std::min(ident.size(), SetupIdSize - 1)));
  want += ident.substr(0, SetupIdSize - 1);
  TSetupFileHeader h;
  if (identOf(data.data()) != want || !TSetupFileHeader::Decode(data, h)) return TSetupFileResult::WrongID;
  if (fileHeader) *fileHeader = h;

  // Every present block must be there in full, even one not asked for: a
  // file cut short is damaged as a whole.
  uint64_t offset = SetupHeaderSize;
  std::array<uint64_t, SetupBlockCount> start{};
  for (int i = 0; i < SetupBlockCount; ++i) {
    start[i] = offset;
    offset += h.BlockSize[i];
  }
  if (offset > data.size()) return TSetupFileResult::ReadError;

  for (int i = 0; i < SetupBlockCount; ++i) {
    const uint32_t size = h.BlockSize[i];
    if (blocks[i].empty() || size == 0 || size > blocks[i].size()) continue;
    std::memcpy(blocks[i].data(), data.data() + start[i], size);
  }
  return TSetupFileResult::OK;
}
