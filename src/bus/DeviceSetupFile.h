#pragma once
// The container of device setup files: a 48-byte header followed by up to
// four data blocks whose contents belong to the family.
//
//   0  28  identification: length byte, up to 27 characters, rest zero
//  28   4  version (1)
//  32  16  sizes of blocks 1..4 (0 = absent)
//  48      the present blocks, in the order 1..4
//
// All integers are 32-bit little-endian.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr size_t SetupHeaderSize = 48;
constexpr size_t SetupIdSize = 28;  // with its length byte
constexpr int SetupBlockCount = 4;

// "??-Device Structure File" + chr(26) + chr(0): the family code replaces "??".
std::string SetupFileIdent(const std::string& familyCode);

struct TSetupFileHeader {
  std::string Ident = SetupFileIdent("??");  // at most 27 characters
  uint32_t Version = 1;
  std::array<uint32_t, SetupBlockCount> BlockSize{};

  std::array<uint8_t, SetupHeaderSize> Encode() const;
  // False when the bytes cannot be a header (length byte above 27).
  static bool Decode(std::span<const uint8_t> bytes, TSetupFileHeader& header);
};

enum class TSetupFileResult : int {
  OK = 0,
  NoFile = 1,       // "File doesn't exist"
  WrongID = 2,      // "Not a correct file for this device"
  ReadError = 3,    // "File read error"
  UnitIDError = 4,  // "Unit Identifier doesn't match" (given by the families)
};

// Blocks to write: an empty span is an absent block.
using TSetupBlocks = std::array<std::span<const uint8_t>, SetupBlockCount>;
// Blocks to read into: an empty span is a block not requested; its size is
// the largest block the device accepts.
using TSetupBuffers = std::array<std::span<uint8_t>, SetupBlockCount>;

// Writes the header (ident and version from header, sizes from blocks) and
// the present blocks. The old file stays untouched when writing fails.
bool WriteSetupContainer(const std::string& fileName, const TSetupFileHeader& header,
                         const TSetupBlocks& blocks);

// Reads a file written for `ident`. A requested block whose size in the file
// is not 0 and not larger than its buffer is copied into the buffer (the
// rest of the buffer is left as it is); the buffers change only when the
// whole file was read. fileHeader (optional) receives the file's header.
TSetupFileResult ReadSetupContainer(const std::string& fileName, const std::string& ident,
                                    const TSetupBuffers& blocks, TSetupFileHeader* fileHeader = nullptr);
