#include "app/ProgramLog.h"

#include <cstdio>

bool TProgramLog::Put(const std::string& text, const char* mode) {
  if (file_.empty()) return false;
  std::FILE* f = std::fopen(file_.c_str(), mode);
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && written;
}

void TProgramLog::Start(const std::vector<std::string>& report) {
  std::string text;
  for (const std::string& line : report) text += line + "\n";
  text += "\n";
  Put(text, "w");
}

bool TProgramLog::Write(const std::string& line) { return Put(line + "\n", "a"); }
