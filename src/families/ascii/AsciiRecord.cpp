#include "families/ascii/AsciiRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/LittleEndian.h"

namespace {

// Rounds to the nearest integer and keeps it inside [lo, hi].
int64_t toInteger(double v, double lo, double hi) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::llround(std::clamp(v, lo, hi)));
}

// Beyond the float range the conversion is undefined: such values become
// the infinity they round to.
float toSingle(double v) {
  if (std::fabs(v) > std::numeric_limits<float>::max()) return static_cast<float>(std::copysign(HUGE_VAL, v));
  return static_cast<float>(v);
}

}  // namespace

size_t TAsciiField::ByteSize() const {
  switch (Type) {
    case TAsciiType::None: return 0;
    case TAsciiType::Byte: return 1;
    case TAsciiType::UInt16: return 2;
    case TAsciiType::Bool32:
    case TAsciiType::Int32:
    case TAsciiType::UInt32:
    case TAsciiType::Single: return 4;
    case TAsciiType::Double: return 8;
    case TAsciiType::Str: return 1 + static_cast<size_t>(Size);
    case TAsciiType::MemDump: return 4 + static_cast<size_t>(Size);
  }
  return 0;
}

TAsciiRecord::TAsciiRecord(const TAsciiSectionSizes& sizes) {
  for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i].assign(sizes[i], 0);
}

void TAsciiRecord::SetSection(TAsciiSection s, std::span<const uint8_t> data) {
  auto& b = bytes_[index(s)];
  std::copy_n(data.begin(), std::min(data.size(), b.size()), b.begin());
}

std::vector<uint8_t> TAsciiRecord::CopySection(TAsciiSection s) const { return bytes_[index(s)]; }

void TAsciiRecord::Clear() {
  for (auto& b : bytes_) std::fill(b.begin(), b.end(), 0);
}

bool TAsciiRecord::Fits(const TAsciiField& f, int element) const {
  if (!f.Valid() || element < 0 || element >= std::max<int>(f.Count, 1)) return false;
  const size_t start = f.Offset + static_cast<size_t>(element) * f.Stride;
  return start + f.ByteSize() <= SectionSize(f.Section);
}

uint8_t* TAsciiRecord::at(const TAsciiField& f, int element, size_t bytes) {
  if (!Fits(f, element) || bytes > f.ByteSize()) return nullptr;
  return bytes_[index(f.Section)].data() + f.Offset + static_cast<size_t>(element) * f.Stride;
}

const uint8_t* TAsciiRecord::at(const TAsciiField& f, int element, size_t bytes) const {
  return const_cast<TAsciiRecord*>(this)->at(f, element, bytes);
}

double TAsciiRecord::Number(const TAsciiField& f, int element) const {
  const uint8_t* p = at(f, element, f.ByteSize());
  if (!p) return 0.0;
  switch (f.Type) {
    case TAsciiType::Byte: return p[0];
    case TAsciiType::Bool32: return GetLE32(p) != 0 ? 1.0 : 0.0;
    case TAsciiType::UInt16: return GetLE16(p);
    case TAsciiType::Int32: return static_cast<int32_t>(GetLE32(p));
    case TAsciiType::UInt32: return GetLE32(p);
    case TAsciiType::Single: return GetLEFloat(p);
    case TAsciiType::Double: return GetLEDouble(p);
    default: return 0.0;
  }
}

void TAsciiRecord::SetNumber(const TAsciiField& f, double value, int element) {
  uint8_t* p = at(f, element, f.ByteSize());
  if (!p) return;
  switch (f.Type) {
    case TAsciiType::Byte: p[0] = static_cast<uint8_t>(toInteger(value, 0, 255)); break;
    case TAsciiType::Bool32: PutLE32(p, value != 0.0 ? 0xFFFFFFFFu : 0u); break;
    case TAsciiType::UInt16: PutLE16(p, static_cast<uint16_t>(toInteger(value, 0, 65535))); break;
    case TAsciiType::Int32:
      PutLE32(p, static_cast<uint32_t>(static_cast<int32_t>(toInteger(value, INT32_MIN, INT32_MAX))));
      break;
    case TAsciiType::UInt32: PutLE32(p, static_cast<uint32_t>(toInteger(value, 0, UINT32_MAX))); break;
    case TAsciiType::Single: PutLEFloat(p, toSingle(value)); break;
    case TAsciiType::Double: PutLEDouble(p, value); break;
    default: break;
  }
}

double TAsciiRecord::Stored(const TAsciiField& f, double value) {
  switch (f.Type) {
    case TAsciiType::Byte: return static_cast<double>(toInteger(value, 0, 255));
    case TAsciiType::Bool32: return value != 0.0 ? 1.0 : 0.0;
    case TAsciiType::UInt16: return static_cast<double>(toInteger(value, 0, 65535));
    case TAsciiType::Int32: return static_cast<double>(toInteger(value, INT32_MIN, INT32_MAX));
    case TAsciiType::UInt32: return static_cast<double>(toInteger(value, 0, UINT32_MAX));
    case TAsciiType::Single: return toSingle(value);
    case TAsciiType::Double: return value;
    default: return 0.0;
  }
}

std::vector<double> TAsciiRecord::Numbers(const TAsciiField& f) const {
  std::vector<double> v;
  for (int i = 0; i < std::max<int>(f.Count, 1); ++i) v.push_back(Number(f, i));
  return v;
}

std::string TAsciiRecord::Text(const TAsciiField& f, int element) const {
  if (f.Type != TAsciiType::Str) return {};
  const uint8_t* p = at(f, element, f.ByteSize());
  if (!p) return {};
  const size_t n = std::min<size_t>(p[0], f.Size);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

void TAsciiRecord::SetText(const TAsciiField& f, std::string_view text, int element) {
  if (f.Type != TAsciiType::Str) return;
  uint8_t* p = at(f, element, f.ByteSize());
  if (!p) return;
  const size_t n = std::min<size_t>(text.size(), f.Size);
  p[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, p + 1);
  std::fill(p + 1 + n, p + 1 + f.Size, 0);
}

void TAsciiRecord::SetMemDump(const TAsciiField& f, uint32_t address, std::span<const uint8_t> data) {
  uint8_t* p = f.Type == TAsciiType::MemDump ? at(f, 0, f.ByteSize()) : nullptr;
  if (!p) return;
  PutLE32(p, address);
  const size_t n = std::min<size_t>(data.size(), f.Size);
  std::copy_n(data.begin(), n, p + 4);
  std::fill(p + 4 + n, p + 4 + f.Size, 0);
}

uint32_t TAsciiRecord::MemDumpAddress(const TAsciiField& f) const {
  const uint8_t* p = f.Type == TAsciiType::MemDump ? at(f, 0, f.ByteSize()) : nullptr;
  return p ? GetLE32(p) : 0;
}

std::vector<uint8_t> TAsciiRecord::MemDumpData(const TAsciiField& f) const {
  const uint8_t* p = f.Type == TAsciiType::MemDump ? at(f, 0, f.ByteSize()) : nullptr;
  return p ? std::vector<uint8_t>(p + 4, p + 4 + f.Size) : std::vector<uint8_t>();
}
