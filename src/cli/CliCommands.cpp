#include "cli/CliCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "app/ProgramVersion.h"
#include "cli/CliFamilies.h"
#include "cli/CliLine.h"
#include "cli/CliLoop.h"
#include "cli/CliOptions.h"
#include "cli/CliSampleWriter.h"
#include "publish/MqttPublisher.h"
#include "recording/FormatProfile.h"
#include "serial/SerialPortMap.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

// The status of a command whose output failed with `error` (0: it did
// not). A reader that went away (poll | head) ends the output quietly.
int OutputStatus(int error, std::ostream& err) {
  if (error == 0 || error == EPIPE) return 0;
  err << "vindrel-cli: writing the output failed: " << std::generic_category().message(error) << "\n";
  return ExitFailure;
}

const TCliFamily& FamilyFor(const TCliOptions& o) {
  const TCliFamily* f = FindCliFamily(o.Protocol);
  if (!f) throw ECliUsage("unknown protocol or family '" + o.Protocol + "'; known are " + CliFamilyChoices());
  const bool remote = o.Command == TCliCommand::Simulate;
  if (const int count = remote ? o.Devices : o.SimCount; count > f->MaxInstruments) {
    const std::string option = std::string(remote ? "--devices " : "--sim ") + std::to_string(count);
    // A family alone on its line says so by its own name.
    if (f->MaxInstruments == 1)
      throw ECliUsage(option + ": a " + f->Code + " instrument is alone on its line, at address 0");
    throw ECliUsage(option + ": a " + f->ProtocolName + " line holds at most " + std::to_string(f->MaxInstruments) +
                    " instruments");
  }
  return *f;
}

int Ports(const TCliOptions& o, std::ostream& out, std::ostream& err) {
  LoadCliPortMap(o.SettingsFile, err);
  const auto ports = TSerialPortMap::PortList(TSerialPortMap::FindDevices());
  if (ports.empty()) err << "vindrel-cli: no serial ports found\n";
  std::string text;
  for (const auto& p : ports) text += p.Text() + "\n";
  return OutputStatus(WriteOutput(out, text), err);
}

// The table of instruments; 0 or the errno of the failed write.
int PrintInstruments(const std::vector<TCliInstrument>& found, std::ostream& out) {
  std::vector<std::vector<std::string>> rows = {{"Family", "Type", "Address", "Serial", "Firmware"}};
  for (const auto& i : found) rows.push_back({i.Family, i.Type, i.Address, i.Serial, i.Firmware});
  std::vector<size_t> width(rows[0].size(), 0);
  for (const auto& r : rows)
    for (size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  std::string text;
  for (const auto& r : rows) {
    std::string line;
    for (size_t c = 0; c < r.size(); ++c) {
      std::string cell = r[c];
      if (c + 1 < r.size()) cell.resize(width[c] + 2, ' ');
      line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return WriteOutput(out, text);
}

// Opens and scans the line; the instruments found, or an exit status.
int OpenAndScan(TCliLine& line, std::ostream& err) {
  line.Open();
  if (!line.Scan()) {
    err << "vindrel-cli: interrupted before the scan of " << line.Name() << " ended\n";
    return ExitInterrupted;
  }
  if (line.Instruments().empty()) {
    err << "vindrel-cli: no instrument found on " << line.Name() << "\n";
    return ExitFailure;
  }
  return 0;
}

int Scan(const TCliOptions& o, TCliLoop& loop, std::ostream& out, std::ostream& err) {
  TCliLine line(o, FamilyFor(o), loop, err, false);
  if (const int status = OpenAndScan(line, err)) return status;
  return OutputStatus(PrintInstruments(line.Instruments(), out), err);
}

// The publisher of --mqtt; it connects while the line is scanned.
std::unique_ptr<TMqttPublisher> StartMqtt(const TCliOptions& o) {
  if (o.MqttUrl.empty()) return nullptr;
  TMqttOptions m;
  m.Url = o.MqttUrl;
  m.BaseTopic = o.MqttTopic.empty() ? "vindrel-cli" : o.MqttTopic;
  m.Qos = o.MqttQos.value_or(1);
  // Two commands on one host must not share a session.
  m.ClientId = "vindrel-cli-" + MqttHostName() + "-" + std::to_string(::getpid());
  return std::make_unique<TMqttPublisher>(m);
}

int Poll(const TCliOptions& o, TCliLoop& loop, std::ostream& out, std::ostream& err) {
  TCliLine line(o, FamilyFor(o), loop, err, false);
  const std::unique_ptr<TMqttPublisher> mqtt = StartMqtt(o);
  if (const int status = OpenAndScan(line, err)) return status;
  TCliSampleWriter writer(out, o.Csv);
  const bool answered = line.Poll(writer, mqtt.get());
  if (const int status = OutputStatus(writer.Error(), err)) return status;
  return answered ? 0 : ExitFailure;
}

int Simulate(const TCliOptions& o, TCliLoop& loop, std::ostream& out, std::ostream& err) {
  TCliLine line(o, FamilyFor(o), loop, err, true);
  line.Open();
  const long answers = line.Simulate(out);
  err << "vindrel-cli: " << answers << " answer" << (answers == 1 ? "" : "s") << " sent\n";
  return 0;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TCliOptions o;
  try {
    o = ParseCliOptions(args);
  } catch (const ECliUsage& e) {
    err << "vindrel-cli: " << CliOneLine(e.what()) << "\n";
    return ExitUsage;
  }
  // The scan's progress: one line rewritten in place for a person at a
  // terminal; elsewhere (a log file) lines, and only when asked for.
  if (!o.Quiet) o.Progress = isatty(STDERR_FILENO) ? TCliProgress::InPlace
                             : o.Verbose           ? TCliProgress::Lines
                                                   : TCliProgress::None;
  if (o.Version) {
    out << "vindrel-cli " << ProgramRevision << "\n";
    return 0;
  }
  if (o.Help) {
    out << CliHelp(o.Command);
    return 0;
  }
  try {
    // Before any thread exists, so that the stop signals come to the loop.
    TCliLoop loop;
    TFormatProfile::SetCurrent(TFormatProfile::FromLocale());
    RegisterCliFamilies();
    switch (o.Command) {
      case TCliCommand::Ports: return Ports(o, out, err);
      case TCliCommand::Scan: return Scan(o, loop, out, err);
      case TCliCommand::Poll: return Poll(o, loop, out, err);
      case TCliCommand::Simulate: return Simulate(o, loop, out, err);
      case TCliCommand::None: break;
    }
    return ExitUsage;
  } catch (const ECliUsage& e) {
    err << "vindrel-cli: " << CliOneLine(e.what()) << "\n";
    return ExitUsage;
  } catch (const std::exception& e) {
    err << "vindrel-cli: " << CliOneLine(e.what()) << "\n";
    return ExitFailure;
  }
}
