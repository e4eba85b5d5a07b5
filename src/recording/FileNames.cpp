#include "recording/FileNames.h"

std::string SanitizeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
      out += '_';
      ++i;
    } else if (c < 0x20 || c == 0x7F ||
               std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      out += '_';
    } else {
      out += static_cast<char>(c);
    }
  }
  // "." alone would name the folder itself.
  return out.empty() || out == "." ? "_" : out;
}
