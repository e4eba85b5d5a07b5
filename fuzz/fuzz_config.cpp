// The configuration reader: any bytes as a ".cfg" file, read into a main
// window that holds real lines with the QJ and JV families besides the
// small test families. A file it cannot take ends with an error.

#include "../tests/app/ConfigTestSupport.h"
#include "FuzzSupport.h"
#include "app/ConfigFile.h"
#include "families/jv/JVdevice.h"
#include "families/qj/QJdevice.h"
#include "recording/FormatProfile.h"
#include "serial/UiDispatcher.h"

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
  cfgtest::TTestHost host;
  TConfigFile cfg(host, fuzz::Folder(), file);
  try {
    cfg.LoadFromCfgFile();
  } catch (const std::exception&) {
  }
  cfg.ConfigChanged();
  return 0;
}
