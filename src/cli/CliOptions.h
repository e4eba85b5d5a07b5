#pragma once
// The command line of vindrel-cli: one command, then its options.
//
//   vindrel-cli --version
//   vindrel-cli ports
//   vindrel-cli scan     --sim K | --port N | --device PATH  [--baud B] [--gap MS] [--mode M] [--max-addr A]
//                        [--protocol P]
//   vindrel-cli poll     (the same)  [--count N] [--seconds S] [--csv] [--record FILE] [--log-dir DIR]
//                        [--mqtt URL [--mqtt-topic BASE] [--mqtt-qos N]]
//   vindrel-cli simulate --port N | --device PATH  [--devices K] [--protocol P] [--baud B]
//
// Options take their value as the next word or after "=" (--count=10).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A command line the program cannot run: the text is the one-line message.
class ECliUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TCliCommand { None, Ports, Scan, Poll, Simulate };

// Where the line is.
enum class TCliLineKind { None, Sim, Port, Device };

// How the instruments are found.
enum class TCliScanMode { FindFirst, FindAll, Config };

// How a scan shows its progress on standard error.
enum class TCliProgress { None, Lines, InPlace };

struct TCliOptions {
  TCliCommand Command = TCliCommand::None;
  bool Help = false;
  bool Version = false;

  // ---- the line
  TCliLineKind Line = TCliLineKind::None;
  int SimCount = 0;
  int PortNumber = 0;
  std::string DevicePath;
  std::optional<uint32_t> Baud;  // bits per second, one of the baud table
  std::optional<int> Gap;        // the line's bus gap in ms
  std::optional<TCliScanMode> Mode;
  std::optional<int> MaxAddr;
  std::string Protocol = "ASCII";  // a protocol name or a family code, as typed
  std::string SettingsFile;        // port numbers from its [SerialPorts] section

  // ---- polling
  std::optional<long> Count;
  std::optional<double> Seconds;
  bool Csv = false;
  std::string RecordFile;

  // ---- publishing to a message broker
  std::string MqttUrl;
  std::string MqttTopic;        // empty: "vindrel-cli"
  std::optional<int> MqttQos;   // default 1

  // ---- the line's communication log
  std::string LogDir;
  std::optional<int> LogLevel;

  // ---- remote simulation
  int Devices = 1;

  bool Verbose = false;
  bool Quiet = false;
  // Not from the command line: set for the standard error the program has.
  TCliProgress Progress = TCliProgress::None;
};

// Parses the words after the program name. Throws ECliUsage.
TCliOptions ParseCliOptions(const std::vector<std::string>& args);

// The help text of a command (None: the program's overview).
std::string CliHelp(TCliCommand command);

// "scan" for TCliCommand::Scan.
const char* CliCommandName(TCliCommand command);
