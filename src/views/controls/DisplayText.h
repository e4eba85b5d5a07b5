#pragma once

#include <string>
#include <string_view>

#include "recording/IniFile.h"

// Texts from instruments may be single-byte Windows-1252 (the degree sign
// 0xB0); everything shown is UTF-8.
inline std::string DisplayText(std::string_view s) {
  return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s);
}
