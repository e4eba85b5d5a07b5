#include "cli/CliLine.h"

#include <algorithm>
#include <filesystem>

#include "app/Folders.h"
#include "app/ProgramSettings.h"
#include "bus/BusTexts.h"
#include "bus/DispatchThread.h"
#include "bus/NexCustomDevice.h"
#include "cli/CliSampleWriter.h"
#include "publish/MqttPublisher.h"
#include "publish/MqttTrackSink.h"
#include "recording/IniFile.h"
#include "recording/NameCompare.h"
#include "recording/NexTracks.h"
#include "recording/TrackFile.h"
#include "serial/NexCommSimulation.h"
#include "serial/SerialPortMap.h"

namespace {

// The port of the simulated line.
constexpr int SimPort = 1;
// Highest address a scan tries on a real line without --max-addr.
constexpr int DefaultMaxAddr = 15;
constexpr int DefaultLogLevel = 2;
// The desktop program, whose settings file holds the port numbers.
constexpr const char* DesktopExeBase = "zentavovindrel";
// The line counts as quiet after this long without a frame (longer than an
// instrument takes to answer).
constexpr uint32_t SettleMs = 300;
constexpr uint32_t MaxSettleMs = 5000;

TScanMode ScanModeOf(TCliScanMode m) {
  switch (m) {
    case TCliScanMode::FindFirst: return smFindFirst;
    case TCliScanMode::FindAll: return smFindAll;
    case TCliScanMode::Config: break;
  }
  return smScanConfig;
}

}  // namespace

std::string CliOneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void LoadCliPortMap(const std::string& settingsFile, std::ostream& err) {
  std::filesystem::path file = settingsFile;
  if (file.empty()) {
    // The desktop program's own settings: a port keeps the number it has there.
    file = TFolders::DefaultDataPath(DesktopExeBase) / (std::string(DesktopExeBase) + ".ini");
    if (!std::filesystem::exists(file)) file.clear();
  } else if (!std::filesystem::exists(file)) {
    throw ECliFailure("settings file " + settingsFile + " not found");
  }
  if (!file.empty()) {
    const TIniFile ini(file.string());
    for (const std::string& problem : LoadSerialPorts(ini))
      err << "vindrel-cli: " << file.string() << ": " << problem << "\n";
  }
  TSerialPortMap::AddFoundDevices(TSerialPortMap::FindDevices());
}

TCliLine::TCliLine(const TCliOptions& options, const TCliFamily& family, TCliLoop& loop, std::ostream& err,
                   bool remote)
    : options_(options),
      family_(family),
      loop_(loop),
      err_(err),
      remote_(remote),
      simulated_(options.Line == TCliLineKind::Sim),
      simulation_(simulated_) {
  int port = SimPort;
  if (simulated_) {
    name_ = "the simulated line";
  } else {
    LoadCliPortMap(options.SettingsFile, err);
    if (options.Line == TCliLineKind::Port) {
      port = options.PortNumber;
      const std::string path = TSerialPortMap::DevicePath(port);
      if (path.empty())
        throw ECliFailure("port " + std::to_string(port) + " has no device; 'vindrel-cli ports' lists the ports");
      name_ = "COM" + std::to_string(port) + " (" + path + ")";
    } else {
      // As a shell takes it: a path with a slash from the working folder,
      // only a bare name ("ttyUSB0") from the device folder.
      std::string path = options.DevicePath;
      if (path[0] != '/' && path.find('/') != std::string::npos)
        path = std::filesystem::absolute(path).lexically_normal().string();
      port = TSerialPortMap::Add(path);
      if (port == 0) throw ECliFailure("no free port number for " + options.DevicePath);
      name_ = options.DevicePath;
    }
  }

  line_.SetComponentName("ComSocket1");
  line_.Caption = line_.DisplayName();
  line_.SetComNumber(port);
  // Before the first device: the ASCII devices take their frame end from it.
  line_.RemoteSimulation = remote_;
  if (!options.LogDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.LogDir, ec);
    if (ec) throw ECliFailure("cannot create the log folder " + options.LogDir + ": " + ec.message());
    line_.AppDataPath = options.LogDir;
    line_.SetLogLevel(options.LogLevel.value_or(DefaultLogLevel));
  }
  // The simulator keeps one rate; a master with --baud does not switch
  // rates (and a scan tries no others).
  if (options.Baud || remote_) {
    line_.BaudRateFixed = true;
    line_.SetBaudRate(options.Baud ? LineBaudrate(*options.Baud)
                                   : static_cast<TBaudrate>(FindDeviceEntry(family.Code).DefaultBaudRate));
  }
  if (options.Gap) line_.BusGap = *options.Gap;
  line_.SetProtocolName(family.ProtocolName);
  // A family code asks for that family; so does a simulated line, whose
  // placeholders would otherwise answer as each family in turn.
  EnableCliFamily(family, simulated_ || !SameName(options.Protocol, family.ProtocolName));
  line_.SetTrackList(&tracks_);

  line_.OnScanStatus = [this](TNexComSocket*, TScanStatus status, int devIdx, int) { ScanStatus(status, devIdx); };
  line_.OnDeviceStatus = [this](TNexCustomDevice* device, TDevStatusType type, const std::string& text) {
    if (type == dsDevMalfunction && text != BusText("DevMalFuncOff")) NotePollFailure();
    TellDevice(device, text);
  };
  line_.OnTransferError = [this](TNexComSocket*, TNexCustomDevice* device, TWaitResult wait, TTransferState state,
                                 const std::string& text) {
    // Losing and regaining an instrument is told once each; the failed
    // transfers in between only on request.
    const bool lost = text == BusText("CommMalFuncOn");
    if (lost || text == BusText("CommMalFuncOff")) {
      if (lost) NotePollFailure();
      TellDevice(device, text);
    } else if (options_.Verbose) {
      TellDevice(device, text.empty() ? "Result: " + WaitResultLngText(wait) + ", State: " + TransferStateText(state)
                                      : text);
    }
  };
  line_.OnRemoteFrame = [this](TNexComSocket*, int device) {
    ++answers_;
    if (!options_.Verbose) return;
    if (TNexCustomDevice* d = line_.Devices(device))
      err_ << "vindrel-cli: answered as " << d->Caption() << " (address " << d->GetDevAddrStr() << ")\n";
  };

  // The devices the line starts with: those a configuration would hold, or
  // one placeholder, so that the line is set up for its family (and greets
  // its instruments) when it opens; a search replaces it.
  const int simCount = remote_ ? options.Devices : options.SimCount;
  const TCliScanMode mode = options.Mode.value_or(simulated_ ? TCliScanMode::Config : TCliScanMode::FindAll);
  mode_ = remote_ ? smScanOff : ScanModeOf(mode);
  maxAddr_ = options.MaxAddr.value_or(simulated_ ? simCount - 1 : DefaultMaxAddr);
  // The simulated line holds its instruments at 0 .. K-1 and no others.
  if (simulated_) maxAddr_ = std::min(maxAddr_, simCount - 1);
  const uint32_t familyBaud = BaudrateValue(static_cast<TBaudrate>(FindDeviceEntry(family.Code).DefaultBaudRate));
  if (simulated_ && mode_ != smScanConfig && options.Baud && *options.Baud != familyBaud)
    throw ECliUsage("--sim with --baud " + std::to_string(*options.Baud) + " needs --mode config: in a search the " +
                    family.Code + " simulation answers at " + std::to_string(familyBaud) + " baud only");
  if (remote_ || mode_ == smScanConfig) {
    family_.PutInstruments(line_, remote_ ? simCount : maxAddr_ + 1);
    if (simulated_ && options.Baud)
      for (int i = 0; i < line_.DeviceCount(); ++i) family_.SetSimulationBaud(*line_.Devices(i), *options.Baud);
  } else {
    line_.SetDeviceCount(1);
  }
}

TCliLine::TSimulationSelection::TSimulationSelection(bool on) : On(on) {
  if (On) SelectCommSimulation(true);
}

TCliLine::TSimulationSelection::~TSimulationSelection() {
  if (!On) return;
  KillCommSimulations();
  SelectCommSimulation(false);
}

TCliLine::~TCliLine() {
  Close();
  SetExceptionDisplay(nullptr);
  TDeviceDialogs::SetMessageBox(nullptr);
  // The recorder's failure report must not outlive the line it tells.
  if (!options_.RecordFile.empty()) InstallTrackFileRecorder("");
}

void TCliLine::Close() {
  try {
    line_.SetScan(smScanOff);
    line_.SetPollDynamicData(false);
    tracks_.SetSave(false);  // the recording gets its counts
    line_.SetOpen(false);
  } catch (const std::exception& e) {
    // A lost line fails its closing commands too; that was said already.
    if (!Lost()) err_ << "vindrel-cli: closing " << name_ << ": " << e.what() << "\n";
  }
}

void TCliLine::ShowWorkerMessage(const std::string& message) {
  if (Lost()) return;
  // A failure that repeats with every poll is told once.
  if (message == lastWorkerMessage_) return;
  lastWorkerMessage_ = message;
  EndProgressLine();
  err_ << "vindrel-cli: " << CliOneLine(message) << std::endl;
}

void TCliLine::ScanStatus(TScanStatus status, int devIdx) {
  if (status == ScanReady) scanReady_ = true;
  if (status == ScanDevFound) found_.insert(devIdx);
  if (status != ScanDevCheck || options_.Progress == TCliProgress::None) return;
  const TNexCustomDevice* d = line_.Devices(devIdx);
  if (!d) return;
  const int64_t address = d->DevAddrNo();
  const uint32_t baud = BaudrateValue(static_cast<TBaudrate>(d->DevBaudRate()));
  if (address == askedAddress_ && baud == askedBaud_) return;
  askedAddress_ = address;
  askedBaud_ = baud;
  const size_t n = found_.size();
  const std::string text = "scanning: address " + std::to_string(address) + " at " + std::to_string(baud) +
                           " baud, " + std::to_string(n) + " instrument" + (n == 1 ? "" : "s") + " found";
  if (options_.Progress == TCliProgress::Lines) {
    err_ << "vindrel-cli: " << text << std::endl;
    return;
  }
  // One line, rewritten: back to its start, the text, the rest cleared.
  err_ << "\rvindrel-cli: " << text << "\x1b[K" << std::flush;
  progressShown_ = true;
}

void TCliLine::EndProgressLine() {
  if (!progressShown_) return;
  progressShown_ = false;
  err_ << "\r\x1b[K" << std::flush;
}

void TCliLine::TellDevice(const TNexCustomDevice* device, const std::string& text) {
  EndProgressLine();
  err_ << "vindrel-cli: " << (device ? device->Caption() + ": " : std::string()) << CliOneLine(text) << std::endl;
}

void TCliLine::NotePollFailure() {
  if (polling_) pollFailed_ = true;
}

void TCliLine::Open() {
  // The line's workers exist from here on.
  SetExceptionDisplay([this](const std::string& message) { ShowWorkerMessage(message); });
  // What an instrument reports (a refused command, with its text).
  TDeviceDialogs::SetMessageBox([this](const TDeviceMessage& m) {
    std::string text = m.Text;
    if (const size_t at = text.find('#'); at != std::string::npos) text.replace(at, 1, m.Param);
    NotePollFailure();
    EndProgressLine();
    err_ << "vindrel-cli: " << (m.Caption.empty() ? "" : m.Caption + ": ") << CliOneLine(text) << std::endl;
  });
  line_.SetOpen(true);
  if (remote_) return;
  // Instruments answer the greeting of an opened line; answers that come
  // late must not be taken for answers to the scan's first questions.
  const uint32_t start = TimeGetTime();
  for (int seen = -1; seen != line_.BurstFrameCount && TimeGetTime() - start < MaxSettleMs;) {
    seen = line_.BurstFrameCount;
    if (loop_.RunUntil([] { return false; }, SettleMs) == TCliLoop::TEnd::Stopped) return;
  }
}

bool TCliLine::Lost() const {
  return line_.Open() && (line_.LineLost() || !line_.DispatchThreadRef());
}

bool TCliLine::Scan() {
  scanReady_ = false;
  line_.SetScan(mode_);
  // In time for the scan: it asks the UI thread (busy here) before its first
  // look at the highest address.
  if (mode_ != smScanConfig) line_.MaxScanIdx = maxAddr_;
  const auto end =
      loop_.RunUntil([this] { return (scanReady_ && line_.ScanDone.IsSet()) || Lost(); }, INFINITE_WAIT);
  EndProgressLine();
  if (end == TCliLoop::TEnd::Stopped) {
    line_.SetScan(smScanOff);
    return false;
  }
  if (Lost()) throw ECliFailure("the line " + name_ + " was lost");
  return true;
}

std::vector<TCliInstrument> TCliLine::Instruments() {
  std::vector<TCliInstrument> found;
  for (int i = 0; i < line_.DeviceCount(); ++i) {
    TNexCustomDevice* d = line_.Devices(i);
    if (!d->Initialized()) continue;
    const TCliFamily* f = CliFamilyOf(*d);
    found.push_back({d->DevFamily, d->GetDevType(), d->GetDevAddrStr(), d->GetSerialText(),
                     f ? f->Firmware(*d) : std::string(), d->Caption()});
  }
  return found;
}

void TCliLine::NewData(TNexComponent* sender, int listIndex, int) {
  if (countReached_ || !writer_ || writer_->Failed()) return;
  const auto* set = static_cast<const TTracks*>(sender);
  if (set->EntryCount() == 0) return;
  const TTrackEntry e = set->Entry(set->EntryCount() - 1);
  TNexCustomDevice* device = line_.Devices(listIndex);
  writer_->Write(*set, device ? device->GetDevAddrStr() : std::string(), e.Time, e.Values);
  ++samples_;
  TellMqtt();
  if (options_.Count && samples_ >= *options_.Count) {
    countReached_ = true;
    // The recorder and the publisher heard of this entry before this
    // handler (they subscribed first); they must not take one that is not
    // printed.
    StopRecording();
    mqttSink_.reset();
  }
}

void TCliLine::TellMqtt() {
  if (!mqtt_) return;
  for (const std::string& text : mqtt_->TakeReports()) {
    EndProgressLine();
    err_ << "vindrel-cli: " << text << std::endl;
  }
}

void TCliLine::StopMqtt() {
  if (!mqtt_) return;
  mqttSink_.reset();
  mqtt_->Stop();
  TellMqtt();
  if (const long long dropped = mqtt_->Dropped()) {
    err_ << "vindrel-cli: " << dropped << (dropped == 1 ? " message was" : " messages were") << " not published to "
         << mqtt_->Address().Text() << std::endl;
    pollFailed_ = true;
  }
  mqtt_ = nullptr;
}

void TCliLine::StopRecording() {
  if (const auto* r = dynamic_cast<const TTrackFileRecorder*>(tracks_.TrackFile()); r && r->LostSamples() > 0)
    err_ << "vindrel-cli: " << r->LostSamples() << " of " << samples_ << " samples were not recorded in "
         << tracks_.FileName << std::endl;
  tracks_.SetSave(false);
}

bool TCliLine::Poll(TCliSampleWriter& writer, TMqttPublisher* mqtt) {
  if (!options_.RecordFile.empty()) {
    InstallTrackFileRecorder("", [this](const std::string& file, const std::string& reason) {
      // The first failure says what failed; the recorder's later reports
      // repeat it with a count, which the end of polling gives.
      if (!recordingFailure_.empty()) return;
      recordingFailure_ = reason;
      if (polling_) {
        NotePollFailure();
        err_ << "vindrel-cli: recording into " << file << " failed: " << reason << std::endl;
      }
    });
    tracks_.FileName = options_.RecordFile;
    tracks_.SetSave(true);
    if (!tracks_.Save()) throw ECliFailure("cannot record into " + options_.RecordFile + ": " + recordingFailure_);
    if (tracks_.FileName != options_.RecordFile)
      err_ << "vindrel-cli: " << options_.RecordFile << " exists; recording into " << tracks_.FileName << "\n";
  }
  const size_t n = Instruments().size();
  err_ << "vindrel-cli: polling " << n << " instrument" << (n == 1 ? "" : "s") << " on " << name_
       << "; Ctrl-C stops" << std::endl;
  writer_ = &writer;
  writer.Begin(tracks_);
  if (mqtt) {
    mqtt_ = mqtt;
    mqttSink_ = std::make_unique<TMqttTrackSink>(tracks_, *mqtt, false, [](const TTracks& set) {
      auto* device = dynamic_cast<TNexCustomDevice*>(set.DataSource());
      const TCliFamily* family = device ? CliFamilyOf(*device) : nullptr;
      return MqttDeviceInfoOf(set, family ? family->Firmware : nullptr);
    });
  }
  const auto handler = TTrackNotifyEvent::Of<&TCliLine::NewData>(this);
  tracks_.Subscribe(tnNewData, handler);
  polling_ = true;
  line_.SetPollDynamicData(true);
  const uint32_t limitMs =
      options_.Seconds ? static_cast<uint32_t>(std::min(*options_.Seconds * 1000.0, 4.0e9)) : INFINITE_WAIT;
  loop_.RunUntil([this] { return countReached_ || writer_->Failed() || Lost(); }, limitMs);
  line_.SetPollDynamicData(false);
  tracks_.Unsubscribe(tnNewData, handler);
  writer_ = nullptr;
  StopRecording();
  StopMqtt();
  polling_ = false;
  if (Lost()) throw ECliFailure("the line " + name_ + " was lost");
  return !pollFailed_;
}

long TCliLine::Simulate(std::ostream& out) {
  const int k = line_.DeviceCount();
  out << "Answering as " << k << " simulated " << family_.Code << " instrument" << (k == 1 ? "" : "s")
      << " at address" << (k == 1 ? " 0" : "es 0.." + std::to_string(k - 1)) << " on " << name_
      << "; Ctrl-C stops." << std::endl;
  loop_.RunUntil([this] { return Lost(); }, INFINITE_WAIT);
  if (Lost()) throw ECliFailure("the line " + name_ + " was lost");
  return answers_;
}
