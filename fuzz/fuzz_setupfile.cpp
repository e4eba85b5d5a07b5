// The device setup files of the families: any bytes as the file a QJ
// (first byte even) or JV device (odd) loads with its configuration. The
// file reaches the device and its simulated instrument, which must then
// answer every query soundly.

#include "../tests/families/ascii/AnswerCheck.h"
#include "FuzzSupport.h"
#include "bus/NexComSocket.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVsimulation.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"
#include "recording/IniFile.h"
#include "serial/UiDispatcher.h"

namespace {

struct TSetup {
  TNexComSocket qjLine, jvLine;
  std::unique_ptr<TIniFile> ini;
  TQJdevice* qj = nullptr;
  TJVdevice* jv = nullptr;
  TSetup() {
    setUiThread();
    for (TNexComSocket* line : {&qjLine, &jvLine}) {
      line->Caption = "Fuzz";
      line->DevSetupPath = (fuzz::Folder() / "Setups").string() + "/";
    }
    TQJdevice::PutInstruments(qjLine, 1);
    qj = dynamic_cast<TQJdevice*>(qjLine.Devices(0));
    TJVdevice::Register();
    jvLine.SetProtocolName(HartProtocolName);
    jvLine.SetDeviceCount(1);
    jv = dynamic_cast<TJVdevice*>(jvLine.Devices(0));
    if (!qj || !jv) std::abort();
    std::filesystem::create_directories(qjLine.DevSetupPath);
    ini = std::make_unique<TIniFile>((fuzz::Folder() / "fuzz.cfg").string());
  }
};

void writeTo(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const std::string bytes = fuzz::Bytes(data + 1, size - 1);
  if ((data[0] & 1) == 0) {
    TQJSimulation& sim = *s.qj->QJSimulation();
    sim.Restore();
    writeTo(s.qj->SetupFileName(), bytes);
    s.qj->LoadConfig(*s.ini, "ComSocket1");
    sim.SetAddress(0);
    const TAsciiCommandTable& t = QJCommandTable();
    for (int i = 1; i < t.Count(); ++i) {
      if (!t[i].HasField()) continue;
      const std::string command = "?" + std::string(t[i].Code);
      const auto answer = sim.Answer(command + "\r", 0);
      if (!answer) continue;  // an address the field could not take back
      const std::string fault = AsciiAnswerFault(t[i], *answer, 1);
      fuzz::Check(fault.empty(), command + " -> " + *answer + ": " + fault);
    }
  } else {
    TJVSimulation& sim = s.jv->Simulation();
    sim.Init(0);
    writeTo(s.jv->SetupFileName(), bytes);
    s.jv->LoadConfig(*s.ini, "ComSocket1");
    // The identity, the setup and the dates as the instrument sends them.
    for (const uint8_t cmd : {0, 1, 3, 12, 13, 15, 57, 128, 143}) {
      TJVAddress to;
      to.PollAddr = sim.PollAddr();
      sim.Answer(JVBuildRequest(to, cmd, ""));
    }
  }
  return 0;
}
