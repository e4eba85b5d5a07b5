#include "support/TestDevice.h"

#include <cstdio>

#include "bus/NexComSocket.h"
#include "recording/TrackList.h"
#include "serial/NexCommSimulation.h"

std::mutex TTestInstruments::mutex_;
std::set<int64_t> TTestInstruments::addresses_;
std::vector<std::string> TTestInstruments::requests_;
std::vector<int64_t> TTestInstruments::identity_;
std::vector<int64_t> TTestInstruments::values_;
std::map<int64_t, int> TTestInstruments::valueCount_;
std::map<int64_t, int> TTestInstruments::unitCode_;
int TTestInstruments::inFlight_ = 0;
int TTestInstruments::maxInFlight_ = 0;

namespace {

std::string addressPrefix(int64_t address) {
  if (address <= 0) return "";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(address));
  return buf;
}

}  // namespace

// ---------------------------------------------------------------- instruments

void TTestInstruments::Place(std::set<int64_t> addresses) {
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_ = std::move(addresses);
  requests_.clear();
  identity_.clear();
  values_.clear();
  valueCount_.clear();
  unitCode_.clear();
  inFlight_ = maxInFlight_ = 0;
}

void TTestInstruments::Remove(int64_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  addresses_.erase(address);
}

std::vector<std::string> TTestInstruments::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<int64_t> TTestInstruments::IdentityRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return identity_;
}

std::vector<int64_t> TTestInstruments::ValueAnswers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_;
}

int TTestInstruments::ValueCount(int64_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = valueCount_.find(address);
  return it == valueCount_.end() ? 0 : it->second;
}

int TTestInstruments::InFlight() {
  std::lock_guard<std::mutex> lock(mutex_);
  return inFlight_;
}

int TTestInstruments::MaxInFlight() {
  std::lock_guard<std::mutex> lock(mutex_);
  return maxInFlight_;
}

bool TTestInstruments::Answer(const std::string& command, int64_t address, std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(addressPrefix(address) + command);
  const bool query = !command.empty() && command[0] == '?';
  const std::string code = query ? command.substr(1) : command.substr(0, command.find('='));
  const std::string arg = query || command.find('=') == std::string::npos ? "" : command.substr(command.find('=') + 1);
  if (code == "ID") identity_.push_back(address);
  if (!addresses_.count(address)) return false;
  if (code == "ID") {
    value = "TD" + std::to_string(address);
  } else if (code == "ST") {
    value = std::to_string(unitCode_[address]);
  } else if (code == "V") {
    const int n = ++valueCount_[address];
    values_.push_back(address);
    value = std::to_string(address * 100 + n) + ";20.5";
  } else if (code == "U") {
    unitCode_[address] = std::atoi(arg.c_str());
    value = arg;
  } else if (code == "S") {
    value = arg;
  } else {
    return false;
  }
  maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
  return true;
}

void TTestInstruments::Processed() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (inFlight_ > 0) --inFlight_;
}

// ---------------------------------------------------------------- device

TTestDevice::TTestDevice(TNexComSocket* socket) : TNexCustomDevice(socket, 2) {
  DevFamily = "TD";
  HelpPrefix = "TD";
  SetupFileExt = ".dstd";
  SetupHeader.Ident = SetupFileIdent("TD");
  AnswerTimeOut = 100;
  MinBusFreeTime = 1;
  GroupIndexMap = {0, 1};
}

void TTestDevice::Register() {
  static const bool done = [] {
    RegisterDeviceFamily("TD", "TDTEST", br9600, "TestProtocol", &TNexCustomDevice::NewDevice<TTestDevice>,
                         &TNexCustomDevice::NewDevice<TTestDevice>);
    return true;
  }();
  (void)done;
}

std::string TTestDevice::prefix() const { return addressPrefix(DevAddrNo()); }

void TTestDevice::Query(const std::string& code) {
  if (!ComSocket()) return;
  ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), BuildReadFrame(code));
}

void TTestDevice::Write(const std::string& code, const std::string& value) {
  if (!ComSocket()) return;
  ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), BuildWriteFrame(code, value));
}

void TTestDevice::SetConnected(bool value) {
  if (value == connected_) return;
  if (value) {
    Query("ID");  // the answer sets connected_
  } else {
    SetInitialized(false);
    connected_ = false;
  }
}

void TTestDevice::SetInitialized(bool value) {
  if (value == initialized_) return;
  if (value) {
    if (!connected_) return;
    Query("ST");
    initialized_ = true;
  } else {
    initialized_ = false;
  }
}

void TTestDevice::SetDevAddrNo(int64_t address) {
  if (address == devAddrNo_) return;
  devAddrNo_ = address;
  DispatchAddrChange();
}

std::string TTestDevice::GetDynamicValueName(int i) { return i == 0 ? "Object temperature" : "Internal temperature"; }
std::string TTestDevice::GetDynamicValueShort(int i) { return i == 0 ? "Tobj" : "Tint"; }
int TTestDevice::GetDynamicValueGroup(int i) { return i == 0 ? 0 : 1; }
std::string TTestDevice::GetDevAddrStr() { return std::to_string(DevAddrNo()); }

void TTestDevice::SetDevAddrStr(const std::string& text) {
  try {
    SetDevAddrNo(std::stoll(text));
  } catch (...) {
  }
}

void TTestDevice::SetUnitCode(int code) {
  Write("U", std::to_string(code));
}

bool TTestDevice::ApplyLineSettings() {
  TNexComSocket* s = ComSocket();
  if (!s) return false;
  s->FrameEndMode = feEventChar;
  s->EventChars().SetEvtChar('\n');
  s->MinBusFreeTime = 1;
  s->MaxFrameSize = 100;
  s->MaxCharGap = 3;
  return true;
}

bool TTestDevice::IsFrameForDevice(const TFrameMsg& frame) { return GetFrameAddress(frame) == DevAddrNo(); }

int64_t TTestDevice::GetFrameAddress(const TFrameMsg& frame) {
  const std::string text = frame.Str();
  if (text.size() < 3 || !isdigit(static_cast<unsigned char>(text[0]))) return 0;
  return std::atoll(text.substr(0, 3).c_str());
}

bool TTestDevice::ProcessFrame(TFrameMsg& frame) {
  std::string text = frame.Str();
  text = text.substr(0, text.find("\r\n"));
  const std::string head = BuildAnswerPrefix(frame.Cmd);
  if (text.compare(0, head.size(), head) != 0) {
    frame.Result = 2;
    return false;
  }
  const std::string value = text.substr(head.size());
  if (frame.Cmd == "ID") {
    connected_ = true;
  } else if (frame.Cmd == "ST" || frame.Cmd == "U") {
    unitCode_ = std::atoi(value.c_str());
  } else if (frame.Cmd == "V") {
    const size_t sep = value.find(';');
    DynValues[0] = std::strtof(value.substr(0, sep).c_str(), nullptr);
    DynValues[1] = sep == std::string::npos ? 0.0f : std::strtof(value.substr(sep + 1).c_str(), nullptr);
    frame.PostProcess = [this] { NewDynamicData(); };
  }
  frame.Result = 0;
  ++ProcessedCount;
  TTestInstruments::Processed();
  return true;
}

std::string TTestDevice::FrameToText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "[%02X]", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string TTestDevice::BuildReadFrame(const std::string& code) { return prefix() + "?" + code + "\r"; }
std::string TTestDevice::BuildAnswerPrefix(const std::string& code) { return prefix() + "!" + code; }

std::string TTestDevice::BuildWriteFrame(const std::string& code, const std::string& value) {
  return prefix() + code + (value.empty() ? "" : "=" + value) + "\r";
}

int TTestDevice::SimulateAnswer(const std::string& written, std::string& answer, int, int&) {
  std::string text = written;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  int64_t address = 0;
  if (text.size() >= 3 && isdigit(static_cast<unsigned char>(text[0])) && isdigit(static_cast<unsigned char>(text[1])) &&
      isdigit(static_cast<unsigned char>(text[2]))) {
    address = std::atoll(text.substr(0, 3).c_str());
    text = text.substr(3);
  }
  // Only the device object at the frame's address plays its instrument.
  if (address != DevAddrNo() || text.empty()) return 0;
  std::string value;
  if (!TTestInstruments::Answer(text, address, value)) {
    answer.clear();
    return 0;
  }
  const std::string code = text[0] == '?' ? text.substr(1) : text.substr(0, text.find('='));
  answer = addressPrefix(address) + "!" + code + value + "\r\n";
  return 1;
}

void TTestDevice::RequestDynamicData() { Query("V"); }

// ---------------------------------------------------------------- bus

TTestBus::TTestBus(int port, TBaudrate baud) {
  TTestDevice::Register();
  if (!CommSimulationSelected()) SelectCommSimulation(true);
  socket_ = std::make_unique<TNexComSocket>();
  socket_->SetComNumber(port);
  socket_->SetBaudRate(baud);
  socket_->BaudRateFixed = true;
  socket_->SetProtocolName("TestProtocol");
}

TTestBus::~TTestBus() {
  // The line first: its threads may still feed the tracks.
  socket_.reset();
  tracks_.reset();
}

TTestDevice& TTestBus::Device(int i) { return *static_cast<TTestDevice*>(socket_->Devices(i)); }

void TTestBus::Configure(const std::vector<int64_t>& addresses) {
  socket_->SetDeviceCount(0);
  socket_->SetDeviceCount(static_cast<int>(addresses.size()));
  for (size_t i = 0; i < addresses.size(); ++i) {
    Device(static_cast<int>(i)).SetDevAddrNo(addresses[i]);
    Device(static_cast<int>(i)).SetDevBaudRate(socket_->BaudRate());
  }
}

void TTestBus::Open() { socket_->SetOpen(true); }

void TTestBus::Connect() {
  for (int i = 0; i < socket_->DeviceCount(); ++i) {
    try {
      Device(i).SetConnected(true);
      Device(i).SetInitialized(true);
    } catch (const ETransferError&) {
    }
  }
}

TTrackList& TTestBus::Tracks() {
  if (!tracks_) {
    tracks_ = std::make_unique<TTrackList>();
    socket_->SetTrackList(tracks_.get());
    socket_->CustomizeTrackList();
  }
  return *tracks_;
}
