#include "cli/CliOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "publish/MqttPublisher.h"
#include "serial/NexComport.h"

namespace {

constexpr unsigned Bit(TCliCommand c) { return 1u << static_cast<unsigned>(c); }
constexpr unsigned OnScan = Bit(TCliCommand::Scan);
constexpr unsigned OnPoll = Bit(TCliCommand::Poll);
constexpr unsigned OnSimulate = Bit(TCliCommand::Simulate);
constexpr unsigned OnPorts = Bit(TCliCommand::Ports);
constexpr unsigned OnLine = OnScan | OnPoll;
constexpr unsigned OnAnyLine = OnScan | OnPoll | OnSimulate;

long ParseInteger(std::string_view option, const std::string& text, long lo, long hi) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || errno == ERANGE || v < lo || v > hi)
    throw ECliUsage(std::string(option) + " needs a whole number from " + std::to_string(lo) + " to " +
                    std::to_string(hi) + ", not '" + text + "'");
  return v;
}

double ParsePositive(std::string_view option, const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != 0 || !std::isfinite(v) || v <= 0)
    throw ECliUsage(std::string(option) + " needs a number of seconds above 0, not '" + text + "'");
  return v;
}

void SetLine(TCliOptions& o, TCliLineKind kind) {
  if (o.Line != TCliLineKind::None && o.Line != kind)
    throw ECliUsage("give only one of --sim, --port and --device");
  o.Line = kind;
}

uint32_t ParseBaud(const std::string& text) {
  std::string known;
  for (int i = 0; i < BaudrateCount; ++i) {
    const uint32_t v = BaudrateValue(static_cast<TBaudrate>(i));
    if (text == std::to_string(v)) return v;
    known += (i ? ", " : "") + std::to_string(v);
  }
  throw ECliUsage("--baud must be one of " + known + ", not '" + text + "'");
}

TCliScanMode ParseMode(const std::string& text) {
  if (text == "find-first") return TCliScanMode::FindFirst;
  if (text == "find-all") return TCliScanMode::FindAll;
  if (text == "config") return TCliScanMode::Config;
  throw ECliUsage("--mode must be find-first, find-all or config, not '" + text + "'");
}

struct TOptionSpec {
  const char* Name;
  const char* Arg;  // nullptr: a switch without value
  unsigned Commands;
  const char* Group;
  const char* Help;
  void (*Apply)(TCliOptions& o, const std::string& value);
};

const TOptionSpec Options[] = {
    {"--sim", "K", OnLine, "Line (give one)", "a simulated line in this program with K instruments (1..32; HART 1..16)",
     [](TCliOptions& o, const std::string& v) {
       SetLine(o, TCliLineKind::Sim);
       o.SimCount = static_cast<int>(ParseInteger("--sim", v, 1, 32));
     }},
    {"--port", "N", OnAnyLine, "Line (give one)", "serial port number N, as 'vindrel-cli ports' lists them",
     [](TCliOptions& o, const std::string& v) {
       SetLine(o, TCliLineKind::Port);
       o.PortNumber = static_cast<int>(ParseInteger("--port", v, 1, 255));
     }},
    {"--device", "PATH", OnAnyLine, "Line (give one)",
     "serial device path (/dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal)",
     [](TCliOptions& o, const std::string& v) {
       if (v.empty()) throw ECliUsage("--device needs a device path");
       SetLine(o, TCliLineKind::Device);
       o.DevicePath = v;
     }},
    {"--baud", "B", OnAnyLine, "Line settings",
     "bits per second; fixes the rate (without it a scan tries the family's rates)",
     [](TCliOptions& o, const std::string& v) { o.Baud = ParseBaud(v); }},
    {"--gap", "MS", OnLine, "Line settings",
     "least silence before each request, counted from the end of the last frame (default 20; 1 with --sim)",
     [](TCliOptions& o, const std::string& v) { o.Gap = static_cast<int>(ParseInteger("--gap", v, 0, 10000)); }},
    {"--protocol", "P", OnAnyLine, "Line settings",
     "ASCII (default, QJ instruments), HART (JV instruments) or a family code",
     [](TCliOptions& o, const std::string& v) {
       if (v.empty()) throw ECliUsage("--protocol needs a protocol name or a family code");
       o.Protocol = v;
     }},
    {"--settings", "FILE", OnAnyLine | OnPorts, "Line settings",
     "port numbers from this settings file (default: the desktop program's)",
     [](TCliOptions& o, const std::string& v) { o.SettingsFile = v; }},
    {"--mode", "M", OnLine, "Scan",
     "find-first, find-all (default) or config (the family's instruments at addresses 0..A; default with --sim)",
     [](TCliOptions& o, const std::string& v) { o.Mode = ParseMode(v); }},
    {"--max-addr", "A", OnLine, "Scan", "highest address tried (default 15; K-1 with --sim K)",
     [](TCliOptions& o, const std::string& v) {
       o.MaxAddr = static_cast<int>(ParseInteger("--max-addr", v, 0, 999));
     }},
    {"--count", "N", OnPoll, "Polling", "stop after N samples",
     [](TCliOptions& o, const std::string& v) { o.Count = ParseInteger("--count", v, 1, 1000000000L); }},
    {"--seconds", "S", OnPoll, "Polling", "stop S seconds after polling started (the scan comes first)",
     [](TCliOptions& o, const std::string& v) { o.Seconds = ParsePositive("--seconds", v); }},
    {"--csv", nullptr, OnPoll, "Polling",
     "comma-separated lines: time (ISO 8601), device, address, values with a point",
     [](TCliOptions& o, const std::string&) { o.Csv = true; }},
    {"--record", "FILE", OnPoll, "Polling",
     "record into a track file (.trk); an existing file is kept and a new name chosen",
     [](TCliOptions& o, const std::string& v) {
       if (v.empty()) throw ECliUsage("--record needs a file name");
       o.RecordFile = v;
     }},
    {"--mqtt", "URL", OnPoll, "Publishing",
     "publish every sample to the broker at URL (mqtt://host:1883, mqtts://host:8883)",
     [](TCliOptions& o, const std::string& v) {
       try {
         ParseMqttUrl(v);
       } catch (const EMqttError& e) {
         throw ECliUsage(e.what());
       }
       o.MqttUrl = v;
     }},
    {"--mqtt-topic", "BASE", OnPoll, "Publishing", "first level of the topics (default vindrel-cli)",
     [](TCliOptions& o, const std::string& v) {
       if (v.empty()) throw ECliUsage("--mqtt-topic needs a topic");
       o.MqttTopic = v;
     }},
    {"--mqtt-qos", "N", OnPoll, "Publishing", "0 (at most once) or 1 (at least once, the default)",
     [](TCliOptions& o, const std::string& v) { o.MqttQos = static_cast<int>(ParseInteger("--mqtt-qos", v, 0, 1)); }},
    {"--devices", "K", OnSimulate, "Simulation", "answer as K instruments at addresses 0..K-1 (default 1; HART at most 16)",
     [](TCliOptions& o, const std::string& v) {
       o.Devices = static_cast<int>(ParseInteger("--devices", v, 1, 32));
     }},
    {"--log-dir", "DIR", OnAnyLine, "Communication log", "write the line's communication log into DIR",
     [](TCliOptions& o, const std::string& v) {
       if (v.empty()) throw ECliUsage("--log-dir needs a folder");
       o.LogDir = v;
     }},
    {"--log-level", "L", OnAnyLine, "Communication log", "detail of the log, 1..10 (default 2)",
     [](TCliOptions& o, const std::string& v) {
       o.LogLevel = static_cast<int>(ParseInteger("--log-level", v, 0, 10));
     }},
    {"--verbose", nullptr, OnAnyLine, "Output", "also report each address asked, every failed transfer and every remote answer",
     [](TCliOptions& o, const std::string&) { o.Verbose = true; }},
    {"--quiet", nullptr, OnLine, "Output",
     "no scan progress (shown in place on a terminal, else as lines with --verbose)",
     [](TCliOptions& o, const std::string&) { o.Quiet = true; }},
    {"--help", nullptr, ~0u, "Output", "this text", [](TCliOptions& o, const std::string&) { o.Help = true; }},
    {"--version", nullptr, ~0u, "Output", "the program's version",
     [](TCliOptions& o, const std::string&) { o.Version = true; }},
};

struct TCommandSpec {
  TCliCommand Command;
  const char* Name;
  const char* Synopsis;
  const char* Purpose;
  const char* Notes;  // after the options
};

constexpr const char* ScanCost =
    "\nWithout --sim the search asks addresses 0..15 at each of the family's rates: with nobody answering about\n"
    "50 s for ASCII and 30 s for HART. --baud (one rate) and --max-addr shorten it.\n";

const TCommandSpec Commands[] = {
    {TCliCommand::Ports, "ports", "ports [--settings FILE]", "Lists the serial ports with their numbers and paths.",
     "\nExit status: 0 listed (also none), 1 the settings file or the output failed, 2 a wrong command line.\n"
     "\nExample:\n  vindrel-cli ports\n"},
    {TCliCommand::Scan, "scan", "scan LINE [options]",
     "Finds the instruments on a line and prints each one's family, type, address, serial number and firmware.",
     "\nExit status: 0 instruments found, 1 none answered or the line or the output failed, 2 a wrong command\n"
     "line, 130 stopped (Ctrl-C, SIGTERM, SIGHUP) before the scan ended.\n"
     "\nExamples:\n  vindrel-cli scan --sim 3\n  vindrel-cli scan --device /dev/ttyUSB0 --baud 9600 --max-addr 3\n"},
    {TCliCommand::Poll, "poll", "poll LINE [options]",
     "Finds the instruments, then polls them and prints one line per sample until Ctrl-C, --count or --seconds.",
     "\nExit status: 0 polled until the end, 1 none answered, an instrument stopped answering or reported an\n"
     "error, or the line, the recording, the publishing or the output failed (each is told), 2 a wrong command\n"
     "line, 130 stopped before the scan ended. Ctrl-C, SIGTERM or SIGHUP while polling end it with the recording\n"
     "complete and what was queued for the broker sent (within 2 s).\n"
     "\nExamples:\n  vindrel-cli poll --sim 2 --count 10 --csv > samples.csv\n"
     "  vindrel-cli poll --port 1 --seconds 3600 --record oven.trk\n"
     "  vindrel-cli poll --sim 2 --mqtt mqtt://127.0.0.1:1883 --count 20\n"},
    {TCliCommand::Simulate, "simulate", "simulate --device PATH | --port N [options]",
     "Answers a remote master on a real line as simulated instruments until Ctrl-C.",
     "\nExit status: 0 stopped (Ctrl-C, SIGTERM, SIGHUP), 1 the line failed or was lost, 2 a wrong command line.\n"
     "\nExample:\n  vindrel-cli simulate --device /dev/ttyS1 --devices 4\n"},
};

const TCommandSpec* FindCommand(TCliCommand c) {
  for (const auto& s : Commands)
    if (s.Command == c) return &s;
  return nullptr;
}

const TOptionSpec* FindOption(std::string_view name) {
  for (const auto& o : Options)
    if (name == o.Name) return &o;
  return nullptr;
}

void Validate(const TCliOptions& o) {
  if (o.Help || o.Version || o.Command == TCliCommand::Ports) return;
  if (o.Line == TCliLineKind::None)
    throw ECliUsage(o.Command == TCliCommand::Simulate ? std::string("simulate needs --device PATH or --port N")
                                                        : std::string(CliCommandName(o.Command)) +
                                                              " needs a line: --sim K, --port N or --device PATH");
  if (o.LogLevel && o.LogDir.empty()) throw ECliUsage("--log-level needs --log-dir");
  if ((!o.MqttTopic.empty() || o.MqttQos) && o.MqttUrl.empty())
    throw ECliUsage("--mqtt-topic and --mqtt-qos need --mqtt URL");
}

}  // namespace

const char* CliCommandName(TCliCommand command) {
  const TCommandSpec* s = FindCommand(command);
  return s ? s->Name : "";
}

TCliOptions ParseCliOptions(const std::vector<std::string>& args) {
  TCliOptions o;
  size_t i = 0;
  if (args.empty()) throw ECliUsage("no command given; try 'vindrel-cli --help'");
  const std::string& first = args[0];
  if (first == "--version") {
    o.Version = true;
    return o;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    o.Help = true;
    if (args.size() > 1) {
      for (const auto& s : Commands)
        if (args[1] == s.Name) o.Command = s.Command;
      if (o.Command == TCliCommand::None) throw ECliUsage("unknown command '" + args[1] + "'");
    }
    return o;
  }
  for (const auto& s : Commands)
    if (first == s.Name) o.Command = s.Command;
  if (o.Command == TCliCommand::None)
    throw ECliUsage("unknown command '" + first + "'; the commands are ports, scan, poll and simulate");
  for (i = 1; i < args.size(); ++i) {
    std::string word = args[i];
    std::optional<std::string> value;
    if (const size_t eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = word.substr(eq + 1);
      word.resize(eq);
    }
    if (word == "-h") word = "--help";
    const TOptionSpec* spec = FindOption(word);
    if (!spec || !(spec->Commands & Bit(o.Command)))
      throw ECliUsage((word.rfind("-", 0) == 0 ? "unknown option '" : "unexpected word '") + word + "' for " +
                      CliCommandName(o.Command) + "; try 'vindrel-cli " + CliCommandName(o.Command) + " --help'");
    if (spec->Arg && !value) {
      if (i + 1 >= args.size()) throw ECliUsage(word + " needs a value (" + spec->Arg + ")");
      value = args[++i];
    } else if (!spec->Arg && value) {
      throw ECliUsage(word + " takes no value");
    }
    spec->Apply(o, value.value_or(std::string()));
  }
  Validate(o);
  return o;
}

std::string CliHelp(TCliCommand command) {
  const TCommandSpec* c = FindCommand(command);
  if (!c) {
    std::string text =
        "Usage: vindrel-cli COMMAND [options]\n"
        "The headless companion of the pyrometer program: finds, polls, records and simulates instruments on a\n"
        "serial line.\n\nCommands:\n";
    for (const auto& s : Commands) {
      std::string name = s.Name;
      name.resize(10, ' ');
      text += "  " + name + s.Purpose + "\n";
    }
    text += "\n'vindrel-cli COMMAND --help' describes the options and exit statuses of a command; --version\n"
            "prints the version. Ctrl-C, SIGTERM and SIGHUP end any command cleanly.\n"
            "\nExit status: 0 the command did its work, 1 it failed (standard error tells why), 2 a wrong command\n"
            "line, 130 stopped before a scan ended.\n";
    return text;
  }
  std::string text = std::string("Usage: vindrel-cli ") + c->Synopsis + "\n" + c->Purpose + "\n";
  const char* group = nullptr;
  for (const auto& o : Options) {
    if (!(o.Commands & Bit(command))) continue;
    if (!group || std::string_view(group) != o.Group) {
      group = o.Group;
      text += std::string("\n") + group + ":\n";
    }
    std::string left = std::string(o.Name) + (o.Arg ? std::string(" ") + o.Arg : "");
    left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
    text += "  " + left + o.Help + "\n";
  }
  if (command == TCliCommand::Scan || command == TCliCommand::Poll) text += ScanCost;
  return text + c->Notes;
}
