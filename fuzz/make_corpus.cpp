// Writes the seed corpora of the fuzz targets with the program's own
// writers and simulated instruments: make_corpus <folder> fills
// <folder>/<target>/.

#include <map>
#include <vector>

#include "../tests/app/ConfigTestSupport.h"
#include "FramingScript.h"
#include "FuzzSupport.h"
#include "app/ConfigFile.h"
#include "app/Language.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVsimulation.h"
#include "families/qj/QJcommands.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"
#include "families/wq/WQcommands.h"
#include "families/wq/WQsimulation.h"
#include "families/yd/YDcommands.h"
#include "families/yd/YDsimulation.h"
#include "families/yvyw/YVYWcommands.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/zkv/ZKVcommands.h"
#include "families/zkv/ZKVsimulation.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/LittleEndian.h"
#include "recording/TrackFile.h"
#include "serial/UiDispatcher.h"

namespace {

namespace fs = std::filesystem;

fs::path root;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string sectionBytes(const TAsciiSimulation& sim) {
  std::string s;
  for (TAsciiSection sec : {TAsciiSection::Identity, TAsciiSection::Setup, TAsciiSection::Dynamic,
                            TAsciiSection::Control}) {
    const auto b = sim.Section(sec);
    s.append(b.begin(), b.end());
  }
  return s;
}

void qjFrames() {
  TQJSimulation sim;
  sim.Seed(1);
  const TAsciiCommandTable& t = QJCommandTable();
  std::string queries;
  for (int i = 1; i < t.Count(); ++i) {
    if (!t[i].HasField()) continue;
    const std::string q = "?" + std::string(t[i].Code);
    seed("fuzz_qj_frame", "answer_" + std::to_string(i), std::string(1, '\0') + *sim.Answer(q + "\r", 0));
    queries += q + "\r";
  }
  std::string burst = *sim.Answer("?X$\r", 0);
  seed("fuzz_qj_frame", "burst_answer", std::string(1, '\1') + burst);
  seed("fuzz_qj_frame", "burst_unsolicited", std::string(1, '\0') + burst.substr(1));
  seed("fuzz_qj_frame", "adc_burst", std::string(1, '\0') + "~A528 77FD 52FA F2AB\r\n");
  seed("fuzz_qj_frame", "ftc_burst", std::string(1, '\0') + "!&0100 0200 0300\r\n");
  seed("fuzz_qj_frame", "refusal", std::string(1, '\0') + "*Command unknown\r\n");
  seed("fuzz_qj_frame", "addressed", std::string(1, '\2') + "005!E0.950\r\n");

  seed("fuzz_sim_answers", "qj_queries", std::string(1, '\0') + queries);
  seed("fuzz_sim_answers", "qj_sets", std::string(1, '\0') + "E=0.900\rEP=3\rEV=0.800\rSV=250.0\rXA=005\r005?E\rXF\r");
  seed("fuzz_sim_answers", "qj_state", std::string(1, '\2') + sectionBytes(sim) + "?X$\r?XR\r");
  // Found by fuzzing: the revision a frame sets wider than any field.
  seed("fuzz_sim_answers", "crash_xr_1e300", std::string(1, '\0') + "XR=1e300\r");
}

void yvywFrames() {
  TYVYWSimulation sim("YW7P", true);
  sim.Seed(1);
  const TAsciiCommandTable& t = YVYWCommandTable();
  for (int i = 1; i < t.Count(); ++i) {
    if (!t[i].HasField()) continue;
    const std::string code(t[i].Code);
    seed("fuzz_yvyw_frame", "answer_" + code, std::string(1, '\x08') + *sim.Answer("?" + code + "\r", 0));
  }
  seed("fuzz_yvyw_frame", "burst_answer", std::string(1, '\x0B') + *sim.Answer("?X$\r", 0));
  seed("fuzz_yvyw_frame", "burst_unsolicited", std::string(1, '\x0F') + "T1500 I030 W1490 B00 XT1\r\n");
  seed("fuzz_yvyw_frame", "error_words", std::string(1, '\x0B') + "!TEHHH IEIHH W1480 B12 XT1\r\n");
  seed("fuzz_yvyw_frame", "absent_xu", std::string(1, '\0') + "*\r\n");
  seed("fuzz_yvyw_frame", "absent_v", std::string(1, '\1') + "005*\r\n");
  seed("fuzz_yvyw_frame", "absent_g", std::string(1, '\2') + "*\r\n");
  seed("fuzz_yvyw_frame", "refused_initialised", std::string(1, '\x0A') + "*\r\n");
  seed("fuzz_yvyw_frame", "no_bus_address", std::string(1, '\4') + "!XA-1\r\n");
  seed("fuzz_yvyw_frame", "baud", std::string(1, '\5') + "!D384\r\n");
}

void zkvFrames() {
  TZKVSimulation sim;
  sim.Seed(1);
  const TAsciiCommandTable& t = ZKVCommandTable();
  for (int i = 1; i < t.Count(); ++i) {
    if (!t[i].HasField()) continue;
    const std::string code = (t[i].PerHead ? "2" : "") + std::string(t[i].Code);
    seed("fuzz_zkv_frame", "answer_" + code, std::string(1, '\x07') + *sim.Answer("?" + code + "\r", 0));
    seed("fuzz_zkv_frame", "command_" + code, std::string(1, '\x10') + "?" + code + "\r");
  }
  seed("fuzz_zkv_frame", "head_list", std::string(1, '\x01') + "!HC1 3 2\r\n");
  seed("fuzz_zkv_frame", "burst_answer", std::string(1, '\x03') + *sim.Answer("?X$\r", 0));
  seed("fuzz_zkv_frame", "burst_at_5", std::string(1, '\x0B') + "0051T0123.4 1I025.0 XJ030.1 XT1\r\n");
  seed("fuzz_zkv_frame", "unknown_head", std::string(1, '\x02') + "!7E0.950\r\n");
  seed("fuzz_zkv_frame", "cali_date_short", std::string(1, '\x05') + "!1CFDT20230415 93012\r\n");
  seed("fuzz_zkv_frame", "error_bits", std::string(1, '\x07') + "!EC0800\r\n");
  seed("fuzz_zkv_frame", "set_head_address", std::string(1, '\x10') + "3HA=9\r");
  seed("fuzz_zkv_frame", "set_table_entry", std::string(1, '\x10') + "2SV=0250.0\r");
}

// Mode byte: see fuzz_wqyd_frame.cpp.
void wqydFrames() {
  for (const bool old : {true, false}) {
    TWQSimulation sim;
    sim.Seed(1);
    sim.SetNumber(TWQRecord::RevisionCode, old ? 1.06 : 1.07);
    const TAsciiCommandTable& t = old ? WQOldFirmwareCommandTable() : WQCommandTable();
    const char mode = old ? '\2' : '\0';
    const std::string tag = old ? "wq106_" : "wq107_";
    for (int i = 1; i < t.Count(); ++i) {
      if (!t[i].HasField()) continue;
      const std::string q = "?" + std::string(t[i].Code);
      seed("fuzz_wqyd_frame", tag + std::to_string(i), std::string(1, mode) + *sim.Answer(q + "\r", 0));
      seed("fuzz_wqyd_frame", tag + "sim_" + std::to_string(i), std::string(1, static_cast<char>(mode | 8)) + q);
    }
    seed("fuzz_wqyd_frame", tag + "burst", std::string(1, static_cast<char>(mode | 4)) + *sim.Answer("?X$\r", 0));
  }
  seed("fuzz_wqyd_frame", "wq_laser_none", std::string(1, '\0') + "!XLN\r\n");
  seed("fuzz_wqyd_frame", "wq_set_offset", std::string(1, '\x0A') + "DO=-05");
  TYDSimulation yd;
  yd.Seed(1);
  const TAsciiCommandTable& t = YDCommandTable();
  for (int i = 1; i < t.Count(); ++i) {
    if (!t[i].HasField()) continue;
    const std::string q = "?" + std::string(t[i].Code);
    seed("fuzz_wqyd_frame", "yd_" + std::to_string(i), std::string(1, '\1') + *yd.Answer(q + "\r", 0));
  }
  seed("fuzz_wqyd_frame", "yd_burst", std::string(1, '\5') + *yd.Answer("?X$\r", 0));
  seed("fuzz_wqyd_frame", "yd_marks", std::string(1, '\5') + "!T--- I>>>\r\n");
  seed("fuzz_wqyd_frame", "yd_error_bits", std::string(1, '\1') + "!EC0115\r\n");
  seed("fuzz_wqyd_frame", "yd_ignored", std::string(1, '\1') + "!~0A1F 0B2E\r\n");
  seed("fuzz_wqyd_frame", "yd_unsolicited", std::string(1, '\1') + "&0A1F\r\n");
  seed("fuzz_wqyd_frame", "yd_sim_sets", std::string(1, '\x09') + "XD=0002.5");
}

void hartFrames() {
  TJVSimulation sim(0);
  std::string requests;
  for (const uint8_t cmd : {0, 1, 2, 3, 12, 13, 15, 48, 57, 128, 129, 143}) {
    TJVAddress to;
    to.PollAddr = 0;
    const std::string answer = *sim.Answer(JVBuildRequest(to, cmd, ""));
    seed("fuzz_hart_frame", "answer_" + std::to_string(cmd), std::string(1, '\0') + answer);
    seed("fuzz_hart_frame", "answer_" + std::to_string(cmd) + "_bytewise", std::string(1, '\x0f') + answer);
    requests += std::string{'\2', '\0', static_cast<char>(cmd)};
  }
  TJVAddress to;
  to.Long = sim.LongAddress();
  seed("fuzz_hart_frame", "answer_long", std::string(1, '\3') + *sim.Answer(JVBuildRequest(to, 3, "")));
  seed("fuzz_sim_answers", "jv_requests", std::string(1, '\1') + requests);
  seed("fuzz_sim_answers", "jv_raw", std::string(1, '\5') + std::string(1, '\x0c') + JVBuildRequest(to, 0, "").substr(0, 12));
}

void iniFiles() {
  const fs::path ini = fuzz::Folder() / "settings.ini";
  {
    TIniFile f(ini.string());
    f.BeginUpdate();
    f.WriteString("Main", "IniID", "Vindrel Ini File");
    f.WriteInteger("Main", "HoldTime", 5000);
    f.WriteFloat("Main", "Emissivity", 0.95);
    f.WriteBool("Main", "Simulation", true);
    f.WriteString("SerialPorts", "COM1", "/dev/ttyS0");
    f.WriteString("Texts", "Degree", "\xC2\xB0" "C = a;b");
    f.EndUpdate();
  }
  seed("fuzz_ini", "settings", fileBytes(ini.string()));
  std::string crlf;
  for (char c : fileBytes(ini.string())) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  seed("fuzz_ini", "settings_crlf", crlf);
  seed("fuzz_ini", "cp1252", "; comment\n[Main]\nUnit=\xB0" "F\n\n[Other]\nKey = value = more\n");
}

void trackFiles() {
  const std::string path = (fuzz::Folder() / "rec.trk").string();
  TTrackFile f(path);
  f.Lines = {"Loop 1", "two sets"};
  for (int s = 0; s < 2; ++s) {
    TTrackFileSet set;
    set.Caption = "Set " + std::to_string(s);
    set.Interval = 1.0 / 86400;
    for (int k = 0; k <= s; ++k) set.Tracks.push_back({600.0f, -40.0f, "\xB0" "C", "Track " + std::to_string(k)});
    f.Sets.push_back(set);
  }
  if (f.WriteHeader() != tfOk) std::abort();
  for (int r = 0; r < 6; ++r) {
    const std::vector<float> values{280.0f + r, 30.0f};
    f.WriteRecord(r % 2, 45000.0 + r / 86400.0, std::span<const float>(values).first(static_cast<size_t>(r % 2 + 1)));
  }
  f.RewriteSetHeaders();
  seed("fuzz_trackfile", "two_sets", fileBytes(path));
}

void configAndLanguage() {
  cfgtest::TTestHost host;
  TTrackList& list = host.NewTrackList();
  list.SetCaption("Loop 1");
  list.SetListCount(2);
  for (int i = 0; i < 2; ++i) {
    list.Sets(i)->SetCaption("Sensor " + std::to_string(i + 1));
    list.Sets(i)->SetTrackCount(2);
  }
  TNexComSocket& qjLine = host.NewComSocket();
  qjLine.Caption = "Loop 1";
  TQJdevice::PutInstruments(qjLine, 2);
  qjLine.SetTrackList(&list);
  host.ProtocolProposal = HartProtocolName;
  TNexComSocket& jvLine = host.NewComSocket();
  jvLine.Caption = "Loop 2";
  TJVdevice::Register();
  jvLine.SetDeviceCount(1);
  host.CreateView(TViewKind::Digital, "vfDigitView");
  host.CreateStatButton("Rec 1", "Record loop 1", 0);
  const std::string cfgPath = (fuzz::Folder() / "setup.cfg").string();
  TConfigFile cfg(host, fuzz::Folder(), cfgPath);
  cfg.SaveToCfgFile();
  seed("fuzz_config", "two_lines", fileBytes(cfgPath));

  // Their device setup files.
  seed("fuzz_setupfile", "qj", std::string(1, '\0') + fileBytes(qjLine.Devices(0)->SetupFileName()));
  seed("fuzz_setupfile", "jv", std::string(1, '\1') + fileBytes(jvLine.Devices(0)->SetupFileName()));
  auto* qj = dynamic_cast<TQJdevice*>(qjLine.Devices(0));
  std::vector<uint8_t> identity = qj->Section(TAsciiSection::Identity);
  PutLEDouble(identity.data() + 24, 1e300);
  qj->SetSection(TAsciiSection::Identity, identity);
  const std::string huge = (fuzz::Folder() / "huge.dsqj").string();
  qj->SaveSetupFile(huge);
  // Found by fuzzing: a revision no answer field can hold.
  seed("fuzz_setupfile", "crash_qj_revision_1e300", std::string(1, '\0') + fileBytes(huge));

  const std::string lngPath = (fuzz::Folder() / "Deutsch.lng").string();
  {
    TIniFile lng(lngPath);
    lng.BeginUpdate();
    lng.WriteString("Main", "IniID", LanguageIniID);
    lng.WriteString("Main", "Language", "Deutsch");
    lng.WriteString("Main", "HelpFile", "Deutsch.chm");
    qjLine.Devices(0)->WriteLanguage(lng, "QJ");
    jvLine.Devices(0)->WriteLanguage(lng, "JV");
    lng.WriteString("ComSocket", "Caption", "Leitung");
    lng.EndUpdate();
  }
  seed("fuzz_language", "deutsch", fileBytes(lngPath));
}

// Each frame end mode as the unit tests of the framing drive it.
void framingScripts() {
  using fuzz::TFramingScript;
  seed("fuzz_framing", "event_char",
       TFramingScript(feEventChar, false, false, 2, '\r')
           .Chars("!V1").Chars(";20.5\r").Step(fuzz::fsEventChar)
           .Chars("!V1;1\rXB\r!V").Step(fuzz::fsEventChar).Chars("2;2\r").Step(fuzz::fsEventChar)
           .Chars("!V3").Step(fuzz::fsTick, 17).Bytes());
  seed("fuzz_framing", "event_char_full_duplex",
       TFramingScript(feEventChar, true, false, 2, '\r')
           .Chars("A").Step(fuzz::fsSend, 2).Chars("\rB").Step(fuzz::fsEventChar).Chars("\r")
           .Step(fuzz::fsEventChar).Step(fuzz::fsTxEmpty).Bytes());
  seed("fuzz_framing", "event_char_errors",
       TFramingScript(feEventChar, false, false, 1, '\n', true)
           .Step(fuzz::fsError, 8).Chars("AB").Step(fuzz::fsError, 4).Chars("C\n").Step(fuzz::fsEventChar)
           .Chars(std::string(40, 'x')).Step(fuzz::fsTick, 31).Step(fuzz::fsIdle).Bytes());
  for (const auto& [name, mode] : {std::pair{"dcd", feDCD}, std::pair{"dsr", feDSR}})
    seed("fuzz_framing", name,
         TFramingScript(mode, false, false, 2, '\r')
             .Step(fuzz::fsSend, 3).Step(fuzz::fsTxEmpty).Step(fuzz::fsModem, 1).Chars("!V1").Chars(";2\r\n")
             .Step(fuzz::fsModem, 0).Chars("!V5").Step(fuzz::fsTick, 17).Bytes());
  seed("fuzz_framing", "time_out",
       TFramingScript(feTimeOut, false, false, 2, '\r')
           .Step(fuzz::fsSend, 3).Step(fuzz::fsTick, 3).Chars("!V1").Chars(";2").Step(fuzz::fsTick, 17).Bytes());
  seed("fuzz_framing", "time_out_check",
       TFramingScript(feTimeOut, false, true, 3, '\n', true)
           .Step(fuzz::fsSend, 5).Step(fuzz::fsTick, 3).Chars("!V1").Step(fuzz::fsTick, 4).Chars(";2\r\n")
           .Step(fuzz::fsTick, 2).Chars("!V2;3\r").Step(fuzz::fsTick, 7).Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus <folder>\n");
    return 2;
  }
  root = argv[1];
  setUiThread();
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
  // The same corpus from every run.
  TAsciiSimulation::SetDefaultSeed(1);
  TJVSimulation::SetDefaultSeed(1);
  qjFrames();
  yvywFrames();
  zkvFrames();
  wqydFrames();
  hartFrames();
  iniFiles();
  trackFiles();
  configAndLanguage();
  framingScripts();
  return 0;
}
