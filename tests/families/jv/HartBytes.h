#pragma once
// Bytes of HART frames as the tests write them out.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "families/jv/JVcodec.h"

inline std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// A float as it travels on the wire.
inline std::string F(float v) {
  std::string s;
  JVPutFloat(s, v);
  return s;
}

// One request as it went out.
struct THartRequest {
  std::string Bytes;
  int Cmd = -1;           // -1: not a request frame
  bool Long = false;
  int PollAddr = -1;      // short frames
  std::string Data;

  static THartRequest Of(const std::string& bytes) {
    THartRequest r;
    r.Bytes = bytes;
    size_t i = 0;
    while (i < bytes.size() && static_cast<uint8_t>(bytes[i]) == 0xFF) ++i;
    if (i + 3 >= bytes.size()) return r;
    const uint8_t delim = static_cast<uint8_t>(bytes[i]);
    if (delim != 0x02 && delim != 0x82) return r;
    r.Long = delim == 0x82;
    const size_t c = i + (r.Long ? 6 : 2);
    if (c + 1 >= bytes.size()) return r;
    if (!r.Long) r.PollAddr = static_cast<uint8_t>(bytes[i + 1]);
    r.Cmd = static_cast<uint8_t>(bytes[c]);
    r.Data = bytes.substr(c + 2, static_cast<uint8_t>(bytes[c + 1]));
    return r;
  }
};
