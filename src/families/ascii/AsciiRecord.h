#pragma once
// The data record of a table-driven ASCII family: the sections identity,
// control, setup and dynamic (the content of the device setup file, so a
// file format) and the service areas behind them. Every field sits at a
// fixed offset of its section and is read and written byte by byte,
// little-endian; nothing is ever copied as a struct.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class TAsciiSection : uint8_t { Identity, Control, Setup, Dynamic, Service };
constexpr int AsciiSectionCount = 5;

enum class TAsciiType : uint8_t {
  None,     // an entry without a field
  Byte,     // 8-bit unsigned: Booleans, enumerations, unit codes
  Bool32,   // 32-bit Boolean: 0 or -1
  UInt16,
  Int32,
  UInt32,
  Single,   // IEEE-754 32-bit
  Double,   // IEEE-754 64-bit
  Str,      // String[Size]: a length byte, then Size characters
  MemDump,  // 32-bit address, then up to Size data bytes
};

// A field of the record. An array field has Count elements, each Stride
// bytes after the one before (tables of emissivities, raw converter words).
struct TAsciiField {
  TAsciiSection Section = TAsciiSection::Identity;
  uint16_t Offset = 0;
  TAsciiType Type = TAsciiType::None;
  uint8_t Size = 0;    // capacity of a string or a memory dump
  uint8_t Count = 1;   // elements
  uint16_t Stride = 0;

  constexpr bool Valid() const { return Type != TAsciiType::None; }
  constexpr bool operator==(const TAsciiField&) const = default;
  // Bytes of one element.
  size_t ByteSize() const;
};

constexpr TAsciiField AsciiNoField{};
constexpr TAsciiField AsciiByte(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::Byte}; }
constexpr TAsciiField AsciiBool32(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::Bool32}; }
constexpr TAsciiField AsciiUInt16(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::UInt16}; }
constexpr TAsciiField AsciiInt32(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::Int32}; }
constexpr TAsciiField AsciiUInt32(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::UInt32}; }
constexpr TAsciiField AsciiSingle(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::Single}; }
constexpr TAsciiField AsciiDouble(TAsciiSection s, uint16_t offset) { return {s, offset, TAsciiType::Double}; }
constexpr TAsciiField AsciiString(TAsciiSection s, uint16_t offset, uint8_t capacity) {
  return {s, offset, TAsciiType::Str, capacity};
}
constexpr TAsciiField AsciiMemDump(TAsciiSection s, uint16_t offset) {
  return {s, offset, TAsciiType::MemDump, 16};
}
// count elements of the given kind, one after the other.
constexpr TAsciiField AsciiArray(TAsciiField element, uint8_t count, uint16_t elementBytes) {
  element.Count = count;
  element.Stride = elementBytes;
  return element;
}

// Element `element` of an array field, as a field of its own.
constexpr TAsciiField AsciiElement(TAsciiField array, int element) {
  array.Offset = static_cast<uint16_t>(array.Offset + element * array.Stride);
  array.Count = 1;
  array.Stride = 0;
  return array;
}

// Section sizes in bytes, by TAsciiSection.
using TAsciiSectionSizes = std::array<size_t, AsciiSectionCount>;

// The record itself; it has no lock of its own (the device guards it).
// Accessors of a field that does not fit its section read 0 or "" and
// write nothing.
class TAsciiRecord {
public:
  TAsciiRecord() = default;
  explicit TAsciiRecord(const TAsciiSectionSizes& sizes);

  size_t SectionSize(TAsciiSection s) const { return bytes_[index(s)].size(); }
  std::span<uint8_t> Section(TAsciiSection s) { return bytes_[index(s)]; }
  std::span<const uint8_t> Section(TAsciiSection s) const { return bytes_[index(s)]; }
  // Copies as much as both hold; the rest of the section stays.
  void SetSection(TAsciiSection s, std::span<const uint8_t> data);
  std::vector<uint8_t> CopySection(TAsciiSection s) const;
  // Every section back to zeros.
  void Clear();

  // True when element `element` of the field lies inside its section.
  bool Fits(const TAsciiField& f, int element = 0) const;

  // Numbers of every numeric type (Booleans read 0 or 1).
  double Number(const TAsciiField& f, int element = 0) const;
  void SetNumber(const TAsciiField& f, double value, int element = 0);
  // The value after it was stored in the field (a float keeps float
  // precision, an integer is rounded).
  static double Stored(const TAsciiField& f, double value);
  // All elements of an array field.
  std::vector<double> Numbers(const TAsciiField& f) const;
  // Strings: at most the field's capacity is stored.
  std::string Text(const TAsciiField& f, int element = 0) const;
  void SetText(const TAsciiField& f, std::string_view text, int element = 0);
  // The address and data bytes of a memory dump.
  void SetMemDump(const TAsciiField& f, uint32_t address, std::span<const uint8_t> data);
  uint32_t MemDumpAddress(const TAsciiField& f) const;
  std::vector<uint8_t> MemDumpData(const TAsciiField& f) const;

private:
  static size_t index(TAsciiSection s) { return static_cast<size_t>(s); }
  uint8_t* at(const TAsciiField& f, int element, size_t bytes);
  const uint8_t* at(const TAsciiField& f, int element, size_t bytes) const;

  std::array<std::vector<uint8_t>, AsciiSectionCount> bytes_;
};
