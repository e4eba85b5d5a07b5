#pragma once
// The names of a family's dynamic values, shared by its devices; the
// language file replaces them (keys "DynPar" i and "DynShort" i).

#include <mutex>
#include <string>
#include <vector>

class TIniFile;

class TAsciiDynTexts {
public:
  TAsciiDynTexts(std::vector<std::string> names, std::vector<std::string> shorts);
  std::string Name(int i) const;
  std::string Short(int i) const;
  void Read(const TIniFile& lngFile, const std::string& section);
  // Writes the defaults (the file is the template of a translation).
  void Write(TIniFile& lngFile, const std::string& section) const;

private:
  const std::vector<std::string> defaultNames_, defaultShorts_;
  mutable std::mutex mutex_;
  std::vector<std::string> names_, shorts_;
};
