#include "families/ascii/AsciiDynTexts.h"

#include "recording/IniFile.h"

TAsciiDynTexts::TAsciiDynTexts(std::vector<std::string> names, std::vector<std::string> shorts)
    : defaultNames_(names), defaultShorts_(shorts), names_(std::move(names)), shorts_(std::move(shorts)) {}

std::string TAsciiDynTexts::Name(int i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && static_cast<size_t>(i) < names_.size() ? names_[static_cast<size_t>(i)] : std::string();
}

std::string TAsciiDynTexts::Short(int i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && static_cast<size_t>(i) < shorts_.size() ? shorts_[static_cast<size_t>(i)] : std::string();
}

void TAsciiDynTexts::Read(const TIniFile& lngFile, const std::string& section) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < names_.size(); ++i) {
    names_[i] = lngFile.ReadString(section, "DynPar" + std::to_string(i), defaultNames_[i]);
    shorts_[i] = lngFile.ReadString(section, "DynShort" + std::to_string(i), defaultShorts_[i]);
  }
}

void TAsciiDynTexts::Write(TIniFile& lngFile, const std::string& section) const {
  for (size_t i = 0; i < defaultNames_.size(); ++i) {
    lngFile.WriteString(section, "DynPar" + std::to_string(i), defaultNames_[i]);
    lngFile.WriteString(section, "DynShort" + std::to_string(i), defaultShorts_[i]);
  }
}
