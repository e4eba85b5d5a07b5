#include "families/ascii/AsciiLngTexts.h"

#include "recording/IniFile.h"

TAsciiLngTexts::TAsciiLngTexts(std::vector<std::pair<std::string, std::string>> defaults)
    : defaults_(std::move(defaults)) {
  for (const auto& d : defaults_) texts_.push_back(d.second);
}

std::string TAsciiLngTexts::Text(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < defaults_.size(); ++i)
    if (defaults_[i].first == key) return texts_[i];
  return std::string();
}

void TAsciiLngTexts::Read(const TIniFile& lngFile, const std::string& section) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < defaults_.size(); ++i)
    texts_[i] = lngFile.ReadString(section, defaults_[i].first, defaults_[i].second);
}

void TAsciiLngTexts::Write(TIniFile& lngFile, const std::string& section) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < defaults_.size(); ++i) lngFile.WriteString(section, defaults_[i].first, texts_[i]);
}
