#include "cli/CliCommands.h"

#include <algorithm>
#include <exception>

#include "bus/NexCustomDevice.h"
#include "cli/CliFamilies.h"
#include "cli/CliLine.h"
#include "cli/CliLoop.h"
#include "cli/CliOptions.h"
#include "cli/CliSampleWriter.h"
#include "recording/FormatProfile.h"
#include "serial/SerialPortMap.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;

// A message as one line.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

const TCliFamily& FamilyFor(const TCliOptions& o) {
  const TCliFamily* f = FindCliFamily(o.Protocol);
  if (!f) throw ECliUsage("unknown protocol or family '" + o.Protocol + "'; known are " + CliFamilyChoices());
  const bool remote = o.Command == TCliCommand::Simulate;
  if (const int count = remote ? o.Devices : o.SimCount; count > f->MaxInstruments)
    throw ECliUsage(std::string(remote ? "--devices " : "--sim ") + std::to_string(count) + ": a " + f->ProtocolName +
                    " line holds at most " + std::to_string(f->MaxInstruments) + " instruments");
  return *f;
}

int Ports(const TCliOptions& o, std::ostream& out, std::ostream& err) {
  LoadCliPortMap(o.SettingsFile, err);
  const auto ports = TSerialPortMap::PortList(TSerialPortMap::FindDevices());
  if (ports.empty()) err << "vindrel-cli: no serial ports found\n";
  for (const auto& p : ports) out << p.Text() << "\n";
  return 0;
}

void PrintInstruments(const std::vector<TCliInstrument>& found, std::ostream& out) {
  std::vector<std::vector<std::string>> rows = {{"Family", "Type", "Address", "Serial", "Firmware"}};
  for (const auto& i : found) rows.push_back({i.Family, i.Type, i.Address, i.Serial, i.Firmware});
  std::vector<size_t> width(rows[0].size(), 0);
  for (const auto& r : rows)
    for (size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
  for (const auto& r : rows) {
    std::string line;
    for (size_t c = 0; c < r.size(); ++c) {
      std::string cell = r[c];
      if (c + 1 < r.size()) cell.resize(width[c] + 2, ' ');
      line += cell;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
  out.flush();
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
  PrintInstruments(line.Instruments(), out);
  return 0;
}

int Poll(const TCliOptions& o, TCliLoop& loop, std::ostream& out, std::ostream& err) {
  TCliLine line(o, FamilyFor(o), loop, err, false);
  if (const int status = OpenAndScan(line, err)) return status;
  TCliSampleWriter writer(out, o.Csv);
  line.Poll(writer);
  return 0;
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
    err << "vindrel-cli: " << OneLine(e.what()) << "\n";
    return ExitUsage;
  }
  if (o.Help) {
    out << CliHelp(o.Command);
    return 0;
  }
  try {
    // Before any thread exists, so that the stop signals come to the loop.
    TCliLoop loop;
    TFormatProfile::SetCurrent(TFormatProfile::FromLocale());
    TDeviceDialogs::SetMessageBox([&err](const TDeviceMessage& m) {
      std::string text = m.Text;
      if (const size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, m.Param);
      err << "vindrel-cli: " << (m.Caption.empty() ? "" : m.Caption + ": ") << OneLine(text) << "\n";
    });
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
    err << "vindrel-cli: " << OneLine(e.what()) << "\n";
    return ExitUsage;
  } catch (const std::exception& e) {
    err << "vindrel-cli: " << OneLine(e.what()) << "\n";
    return ExitFailure;
  }
}
