#pragma once
// One line of vindrel-cli with its bus master and track list: set up from
// the command line, opened, scanned, polled (printing and recording the
// samples) or run as remote simulation, and closed cleanly however it ends.

#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bus/NexComSocket.h"
#include "cli/CliFamilies.h"
#include "cli/CliLoop.h"
#include "cli/CliOptions.h"
#include "recording/TrackList.h"

class TCliSampleWriter;
class TMqttPublisher;
class TMqttTrackSink;

// A failure that ends the command with status 1; the text is the message.
class ECliFailure : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An instrument as the scan left it on the line.
struct TCliInstrument {
  std::string Family, Type, Address, Serial, Firmware, Caption;
};

// A message as one line.
std::string CliOneLine(std::string text);

// The process-wide port numbers: those of the settings file's [SerialPorts]
// section (by default the desktop program's settings file, when there is
// one), then the ports found get the next free ones. The file is only read.
void LoadCliPortMap(const std::string& settingsFile, std::ostream& err);

class TCliLine {
public:
  // Sets the line up (family, rates, log, devices to scan); opens nothing.
  // remote: the line answers a remote master (the simulate command).
  TCliLine(const TCliOptions& options, const TCliFamily& family, TCliLoop& loop, std::ostream& err, bool remote);
  // Stops polling, scanning and recording and closes the line.
  ~TCliLine();
  TCliLine(const TCliLine&) = delete;
  TCliLine& operator=(const TCliLine&) = delete;

  // Opens the port; throws EComError naming the device and the reason.
  void Open();
  // Runs the scan; false when a stop signal ended it.
  bool Scan();
  std::vector<TCliInstrument> Instruments();
  // Polls until the sample count, the time limit, a stop signal or a lost
  // line; writes every sample, records it when asked and publishes it
  // through `mqtt` when given (stopped at the end). False when an
  // instrument failed while polling (stopped answering, reported a
  // malfunction or an error; each was told) or samples were not published.
  // Throws ECliFailure when the recording cannot start or the line was lost.
  bool Poll(TCliSampleWriter& writer, TMqttPublisher* mqtt = nullptr);
  // Answers as the simulated instruments until a stop signal or a lost
  // line (ECliFailure). Returns the number of answers sent.
  long Simulate(std::ostream& out);

  // What the operator called the line: "/dev/ttyUSB0", "COM3 (/dev/ttyS0)".
  const std::string& Name() const { return name_; }

private:
  void NewData(TNexComponent* sender, int listIndex, int tag);
  // The port is open, but the device behind it is gone (unplugged, or the
  // other end of a pseudo-terminal closed).
  bool Lost() const;
  // What the line's workers report; once the line is lost they only repeat
  // it, and the command's own message says so.
  void ShowWorkerMessage(const std::string& message);
  // The scan's progress on the error stream: address, rate, instruments
  // found so far.
  void ScanStatus(TScanStatus status, int devIdx);
  // Clears the progress line rewritten in place, before other output.
  void EndProgressLine();
  // "vindrel-cli: Sensor 1: text".
  void TellDevice(const TNexCustomDevice* device, const std::string& text);
  // An instrument failed; while polling, the command fails.
  void NotePollFailure();
  // Ends the recording, telling how many samples it lost.
  void StopRecording();
  // What the publisher has to tell, on the error stream.
  void TellMqtt();
  // Ends publishing: what is queued goes out (within a bound), then the
  // messages not published are told and fail the command.
  void StopMqtt();
  void Close();

  const TCliOptions& options_;
  const TCliFamily& family_;
  TCliLoop& loop_;
  std::ostream& err_;
  const bool remote_;
  const bool simulated_;
  std::string name_;
  TScanMode mode_ = smScanOff;
  int maxAddr_ = 0;
  bool scanReady_ = false;
  std::set<int> found_;  // devices found by the scan
  int64_t askedAddress_ = -1;
  uint32_t askedBaud_ = 0;
  bool progressShown_ = false;
  TCliSampleWriter* writer_ = nullptr;
  long samples_ = 0;
  bool countReached_ = false;
  bool polling_ = false;
  bool pollFailed_ = false;
  long answers_ = 0;
  std::string recordingFailure_;
  TMqttPublisher* mqtt_ = nullptr;
  std::unique_ptr<TMqttTrackSink> mqttSink_;
  std::string lastWorkerMessage_;

  // Selects the simulated line for the line's lifetime (before the line is
  // made, after it is gone).
  struct TSimulationSelection {
    explicit TSimulationSelection(bool on);
    ~TSimulationSelection();
    const bool On;
  } simulation_;

  // The line goes first: it lets go of the list when it is freed.
  TTrackList tracks_;
  TNexComSocket line_;
};
