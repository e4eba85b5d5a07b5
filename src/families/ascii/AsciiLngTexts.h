#pragma once
// Single texts a family's devices share, each under its key of the language
// file; the language read replaces them.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TIniFile;

class TAsciiLngTexts {
public:
  // (key, default) pairs, written in this order.
  explicit TAsciiLngTexts(std::vector<std::pair<std::string, std::string>> defaults);
  // The text of key (empty for an unknown key).
  std::string Text(const std::string& key) const;
  void Read(const TIniFile& lngFile, const std::string& section);
  // Writes the texts as they are.
  void Write(TIniFile& lngFile, const std::string& section) const;

private:
  const std::vector<std::pair<std::string, std::string>> defaults_;
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};
