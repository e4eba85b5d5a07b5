#pragma once
// Little-endian fields of binary files at explicit offsets; on a
// little-endian machine these are plain copies.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T>
void PutLE(uint8_t* p, T v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, sizeof v);
  } else {
    for (size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

template <class T>
T GetLE(const uint8_t* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (size_t i = sizeof v; i-- > 0;) v = static_cast<T>((v << 8) | p[i]);
  }
  return v;
}

inline void PutLE16(uint8_t* p, uint16_t v) { PutLE(p, v); }
inline void PutLE32(uint8_t* p, uint32_t v) { PutLE(p, v); }
inline void PutLEFloat(uint8_t* p, float v) { PutLE(p, std::bit_cast<uint32_t>(v)); }
inline void PutLEDouble(uint8_t* p, double v) { PutLE(p, std::bit_cast<uint64_t>(v)); }
inline uint16_t GetLE16(const uint8_t* p) { return GetLE<uint16_t>(p); }
inline uint32_t GetLE32(const uint8_t* p) { return GetLE<uint32_t>(p); }
inline float GetLEFloat(const uint8_t* p) { return std::bit_cast<float>(GetLE<uint32_t>(p)); }
inline double GetLEDouble(const uint8_t* p) { return std::bit_cast<double>(GetLE<uint64_t>(p)); }
