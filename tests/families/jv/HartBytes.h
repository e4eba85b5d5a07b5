#pragma once
// Bytes of HART frames as the tests write them out.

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
