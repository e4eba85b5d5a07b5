#pragma once

#include <string>
#include <string_view>

// An instrument's type text as lists show it: the first "QVT" taken out,
// unless the program shows family codes.
inline std::string DeviceTypeDisplayText(std::string_view typeText, bool showFamilyCodes) {
  std::string s(typeText);
  if (!showFamilyCodes)
    if (const size_t at = s.find("QVT"); at != std::string::npos)
      s.erase(at, 3);
  return s;
}
