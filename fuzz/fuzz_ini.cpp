// The INI reader: any bytes read as a file. Saving what was read and reading
// it again gives the same sections, keys and values, also after a write of
// an unrelated key.

#include <map>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "recording/IniFile.h"
#include "recording/NameCompare.h"

namespace {

using TContent = std::vector<std::tuple<std::string, std::string, std::string>>;

TContent contentOf(const TIniFile& ini) {
  TContent c;
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) c.emplace_back(section, key, ini.ReadString(section, key));
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteFile("fuzz.ini", fuzz::Bytes(data, size));
  TContent first;
  try {
    TIniFile ini(file);
    first = contentOf(ini);
    for (const auto& [section, key, value] : first) {
      ini.ReadInteger(section, key, 7);
      ini.ReadFloat(section, key, 0.5);
      ini.ReadBool(section, key);
    }
    ini.UpdateFile();
  } catch (const EIniFileError&) {
    return 0;
  }
  {
    TIniFile again(file);
    fuzz::Check(contentOf(again) == first, "a saved file reads back differently");
    again.WriteString("FuzzUnrelated", "Key", "1");
  }
  TIniFile third(file);
  TContent expected = first;
  TContent now = contentOf(third);
  // The written section may be one of the file's (names compare without case).
  auto written = [](const auto& e) { return SameName(std::get<0>(e), "FuzzUnrelated"); };
  std::erase_if(now, written);
  std::erase_if(expected, written);
  fuzz::Check(now == expected, "an unrelated write changed the other values");
  return 0;
}
