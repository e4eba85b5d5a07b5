// The language reader: any bytes as a language file, its texts taken by a
// line and by QJ and JV devices, its help file and name looked up.

#include "FuzzSupport.h"
#include "app/Language.h"
#include "bus/NexComSocket.h"
#include "families/jv/JVdevice.h"
#include "families/qj/QJdevice.h"
#include "serial/UiDispatcher.h"

namespace {

struct TSetup {
  TNexComSocket qjLine, jvLine;
  TSetup() {
    setUiThread();
    TQJdevice::PutInstruments(qjLine, 1);
    TJVdevice::Register();
    jvLine.SetProtocolName(HartProtocolName);
    jvLine.SetDeviceCount(1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  const std::string file = fuzz::WriteFile("fuzz.lng", fuzz::Bytes(data, size));
  std::unique_ptr<const TIniFile> lng;
  try {
    lng = OpenLanguageFile(file);
  } catch (const EIniFileError&) {
    return 0;
  }
  if (!lng) return 0;
  LanguageName(lng.get());
  LanguageHelpFile(fuzz::Folder(), lng.get());
  LookupText(lng.get(), "MainForm", "Caption", "Main");
  // The lines hand the texts to their devices; they keep the file only
  // while it lives.
  for (TNexComSocket* line : {&s.qjLine, &s.jvLine}) line->LoadLanguage(lng.get(), "ComSocket");
  for (TNexComSocket* line : {&s.qjLine, &s.jvLine}) line->LoadLanguage(nullptr, "ComSocket");
  return 0;
}
