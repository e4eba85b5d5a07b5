// The configuration reader: any bytes as a ".cfg" file, read into a main
// window that holds real lines with the QJ and JV families besides the
// small test families. A file it cannot take ends with an error.

#include "../tests/app/ConfigTestSupport.h"
#include "FuzzSupport.h"
#include "app/ConfigFile.h"
#include "families/jv/JVdevice.h"
#include "families/qj/QJdevice.h"
#include "recording/FormatProfile.h"
#include "recording/NameCompare.h"
#include "serial/UiDispatcher.h"

namespace {

// The counts of a configuration (track lists, sets, tracks) are not bounded
// yet: a file with a huge one only exhausts the memory, so such files are
// left out until the reader refuses them.
bool hugeCount(const std::string& file) {
  const TIniFile ini(file);
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) {
      std::string folded = key;
      for (char& c : folded) c = FoldedChar(c);
      // Entries of a set are allocated as they come.
      if (folded.find("count") != std::string::npos && folded.find("maxentrycount") == std::string::npos &&
          ini.ReadInteger(section, key, 0) > 1000)
        return true;
    }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    setUiThread();
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    TQJdevice::Register();
    TJVdevice::Register();
    return true;
  }();
  (void)once;
  const std::string file = fuzz::WriteFile("fuzz.cfg", fuzz::Bytes(data, size));
  try {
    if (hugeCount(file)) return 0;
  } catch (const EIniFileError&) {
    return 0;
  }
  cfgtest::TTestHost host;
  TConfigFile cfg(host, fuzz::Folder(), file);
  try {
    cfg.LoadFromCfgFile();
  } catch (const std::exception&) {
  }
  cfg.ConfigChanged();
  return 0;
}
