#include "families/jv/CustomJVdevice.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "bus/DispatchThread.h"
#include "families/jv/JVsimulation.h"
#include "recording/IniFile.h"

namespace {

constexpr int LogPrefixed = -1;

constexpr const char* DynParDefaults[2] = {"Object Temperature", "Intern Temperature"};
constexpr const char* DynShortDefaults[2] = {"Tobj", "Tint"};
constexpr int Groups[2] = {0, 10};
constexpr int InitSequenceCount = 11;
constexpr uint8_t CmdWriteBurstModeCtrl = 109;
constexpr uint8_t CmdWriteNumberOfPreamb = 59;
constexpr uint8_t CmdReadAllDynVariables = 143;
constexpr int TriesWhileConnecting = 2;

// The texts all JV devices share; the language read replaces them.
struct TJVTexts {
  std::mutex mutex;
  std::string dynPar[2] = {DynParDefaults[0], DynParDefaults[1]};
  std::string dynShort[2] = {DynShortDefaults[0], DynShortDefaults[1]};
};

TJVTexts& texts() {
  static TJVTexts t;
  return t;
}

std::string hex40(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%010" PRIX64, static_cast<uint64_t>(v));
  return buf;
}

uint8_t commandOf(const std::string& code) { return code.empty() ? 0 : static_cast<uint8_t>(code[0]); }

// The line's frame check: bound to the line, so that it never outlives what
// it uses.
struct TJVLineCheck {
  TNexComSocket* Line;
  bool operator()(TFrameMsg* frame) const {
    if (!frame) return false;
    const bool complete = JVCheckFrameComplete(*frame, Line);
    JVMaskAnswerAddresses(*frame);
    return complete;
  }
};

// Sent after the first opening of a HART line: every instrument on it
// leaves burst mode (command 109 with 0 to the broadcast address).
void initSequence(TNexComSocket* s) {
  if (s->ProtocolName() != HartProtocolName) {
    // The line has changed its protocol since.
    s->OnOpenCom = nullptr;
    return;
  }
  const std::string frame = JVBuildRequest(TJVAddress{0, TJVLongAddress{}}, CmdWriteBurstModeCtrl, std::string(1, '\0'));
  try {
    for (int i = 0; i < InitSequenceCount; ++i) {
      if (s->LogEnabled()) s->WriteLog("JV: InitSequence: " + JVHexText(frame));
      s->SendCommand(nullptr, "InitSequence", "", frame);
    }
  } catch (const ETransferError&) {
    // A line that cannot send is reported by the first real command.
    if (s->LogEnabled()) s->WriteLog("JV: InitSequence failed");
  }
  // Runs once after it was installed. This ends the handler itself: nothing
  // of it is used after this line.
  s->OnOpenCom = nullptr;
}

// Restores a value of the line when it goes out of scope.
class TRestore {
public:
  TRestore(std::atomic<int>& value, int temporary) : value_(value), old_(value.exchange(temporary)) {}
  ~TRestore() { value_ = old_; }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

private:
  std::atomic<int>& value_;
  int old_;
};

// File order of the records.
constexpr int IdentityBlock = 0, SetupBlock = 1, DynamicBlock = 2, ControlBlock = 3;

}  // namespace

// ---------------------------------------------------------------- lifecycle

TCustomJVdevice::TCustomJVdevice(TNexComSocket* socket)
    : TNexCustomDevice(socket, 2), simulation_(std::make_unique<TJVSimulation>(0)) {
  if (socket) socket->WriteLog("JV-Create");
  DevFamily = "JV";
  HelpPrefix = "JV";
  SetupHeader.Ident = SetupFileIdent("JV");
  SetupHeader.Version = 1;
  SetupFileExt = ".dsjv";
  baudIndex_ = br1200;
  // The line's timing, which each transfer takes from its device.
  MinBusFreeTime = 30;
  AnswerTimeOut = 300;
  InitSimulation();
}

TCustomJVdevice::~TCustomJVdevice() = default;

void TCustomJVdevice::Log(int above, const std::string& text) const {
  if (LogEnabled() && (above < 0 || LogLevel() > above)) WriteLog("JV: " + text);
}

void TCustomJVdevice::InitSimulation() {
  simulation_->Init(DevIdx);
  if (RemoteSimulation()) {
    // The remote master sees the simulated instrument as this device.
    SetRecords(simulation_->Records());
    initialized_ = true;
  }
}

// ---------------------------------------------------------------- records

TJVRecords TCustomJVdevice::Records() const {
  return WithRecords([](const TJVRecords& r) { return r; });
}
TJVIdentity TCustomJVdevice::Identity() const {
  return WithRecords([](const TJVRecords& r) { return r.Identity; });
}
TJVSetup TCustomJVdevice::Setup() const {
  return WithRecords([](const TJVRecords& r) { return r.Setup; });
}
TJVDynamic TCustomJVdevice::Dynamic() const {
  return WithRecords([](const TJVRecords& r) { return r.Dynamic; });
}
TJVControl TCustomJVdevice::Control() const {
  return WithRecords([](const TJVRecords& r) { return r.Control; });
}
void TCustomJVdevice::SetRecords(const TJVRecords& records) {
  WithRecords([&](TJVRecords& r) { r = records; });
}
uint8_t TCustomJVdevice::DevRev() const {
  return WithRecords([](const TJVRecords& r) { return r.Identity.DevRev; });
}

std::optional<TJVLongAddress> TCustomJVdevice::LongAddress() const {
  std::lock_guard<std::mutex> lock(recordLock_);
  return longAddress_;
}

TJVAddress TCustomJVdevice::Address() const {
  std::lock_guard<std::mutex> lock(recordLock_);
  return TJVAddress{records_.Setup.PollAddr, longAddress_};
}

// ---------------------------------------------------------------- state

void TCustomJVdevice::ReadIdentityCommand(bool fewTries) {
  TNexComSocket* s = ComSocket();
  if (!s) return;
  {
    // A connect also probes addresses where nobody answers.
    std::optional<TRestore> retries;
    if (fewTries) retries.emplace(s->MaxRetries, TriesWhileConnecting);
    ReadCommand(DevAddrMode ? JVCmdReadUniqueIDwithTag : 0);
  }
  if (!Connected()) return;
  const int preambles = lastPreambles_;
  WithRecords([&](TJVRecords& r) { r.Control.ResponsePreambles = static_cast<uint8_t>(preambles); });
  if (preambles > 5) WriteCommand(CmdWriteNumberOfPreamb, TJVWriteData::OfByte(4));
}

void TCustomJVdevice::SetConnected(bool value) {
  Log(8, std::string("SetConnected:") + (value ? "1" : "0"));
  if (value) {
    ReadIdentityCommand(true);
    return;
  }
  SetInitialized(false);
  {
    std::lock_guard<std::mutex> lock(recordLock_);
    longAddress_.reset();
  }
  devAddrNo_ = -1;
  connected_ = false;
}

void TCustomJVdevice::SetInitialized(bool value) {
  Log(LogPrefixed, std::string("SetInitialized ") + (value ? "1" : "0"));
  if (value) {
    if (!Connected()) SetConnected(true);
    if (Connected()) Initialize();
    return;
  }
  initialized_ = false;
  WithRecords([](TJVRecords& r) {
    // The address fields stay: they say where the instrument is.
    TJVRecords cleared;
    cleared.Setup.PollAddr = r.Setup.PollAddr;
    cleared.Setup.DevTag = r.Setup.DevTag;
    r = cleared;
  });
}

void TCustomJVdevice::SetDevAddrNo(int64_t address) {
  if (address < 0) {
    SetConnected(false);
    return;
  }
  if (Connected()) return;
  setDevAddrNo(address);
}

void TCustomJVdevice::setDevAddrNo(int64_t address) {
  devAddrNo_ = address;
  std::lock_guard<std::mutex> lock(recordLock_);
  longAddress_.reset();
  if (address <= 15) {
    records_.Setup.PollAddr = static_cast<uint8_t>(address);
    simulation_->SetPollAddr(static_cast<uint8_t>(address));
  } else if (address < (int64_t{1} << 40)) {
    longAddress_ = JVLongAddressOf(address);
  }
}

std::string TCustomJVdevice::GetDynamicValueName(int i) { return DynParText(i); }
std::string TCustomJVdevice::GetDynamicValueShort(int i) { return DynShortText(i); }
int TCustomJVdevice::GetDynamicValueGroup(int i) { return i >= 0 && i < 2 ? Groups[i] : -1; }

std::string TCustomJVdevice::GetDevAddrStr() {
  const TJVSetup s = Setup();
  return DevAddrMode ? s.DevTag : std::to_string(s.PollAddr);
}

void TCustomJVdevice::SetDevAddrStr(const std::string& text) {
  if (DevAddrMode) {
    WithRecords([&](TJVRecords& r) { r.Setup.DevTag = JVCut(text, JVTagLength); });
    return;
  }
  size_t used = 0;
  int address = -1;
  try {
    address = std::stoi(text, &used);
  } catch (...) {
    return;  // no number: the address stays
  }
  if (used != text.size() || address < 0 || address > 15) return;
  WithRecords([&](TJVRecords& r) { r.Setup.PollAddr = static_cast<uint8_t>(address); });
}

std::string TCustomJVdevice::GetDevType() { return Initialized() ? Identity().UnitDescriptor : "JV"; }
std::string TCustomJVdevice::GetSerialText() { return Initialized() ? std::to_string(Identity().DeviceID) : ""; }

// ---------------------------------------------------------------- line

bool TCustomJVdevice::ApplyLineSettings() {
  TNexComSocket* s = ComSocket();
  if (!s) return false;
  if (s->LineConfigured) {
    return s->BaudRate() == br1200 && s->Parity() == paOdd && s->Databits() == da8 && s->Stopbits() == sb10 &&
           s->MonitorEvents().Empty() && s->Options().Empty() && s->FlowControl() == fcNone &&
           s->FrameEndMode == feTimeOut && !s->FullDuplex && s->MinBusFreeTime == 30 && s->AnswerTimeOut == 300 &&
           s->MaxCharGap == 3 && s->MaxFrameSize == 100 && s->DriverMode == dmRTSnDTR && s->MaxBusyTime == 1000 &&
           s->MaxFrameCount == 10 && s->PollModeOnly && s->GeneralRecStr.empty();
  }
  s->SetBaudRate(br1200);
  s->SetParity(paOdd);
  s->SetDatabits(da8);
  s->SetStopbits(sb10);
  s->SetReadBufSize(4096);
  s->SetWriteBufSize(4096);
  s->SetMonitorEvents({});
  s->SetOptions({});
  s->SetFlowControl(fcNone);
  s->SetDTR(true);
  s->SetRTS(false);
  s->FrameEndMode = feTimeOut;
  s->FullDuplex = false;
  s->MinBusFreeTime = 30;
  s->AnswerTimeOut = 300;
  s->MaxCharGap = 3;
  s->MaxScanRetries = 4;
  s->MaxFrameSize = 100;
  s->DriverMode = dmRTSnDTR;
  s->MaxBusyTime = 1000;
  s->MaxFrameCount = 10;
  s->PollModeOnly = true;
  s->MaxScanIdx = 15;
  s->GeneralRecStr.clear();
  // The check is the line's own, not a device's: a line that already has it
  // keeps it (its receive thread may be using it).
  if (!s->FrameCompleteCheck.target<TJVLineCheck>()) s->FrameCompleteCheck = TJVLineCheck{s};
  s->OnOpenCom = [s](TNexComPort*) { initSequence(s); };
  return true;
}

// ---------------------------------------------------------------- frames

std::string TCustomJVdevice::FrameToText(const std::string& text) { return JVHexText(text); }

std::string TCustomJVdevice::BuildReadFrame(const std::string& code) { return BuildWriteFrame(code, ""); }

std::string TCustomJVdevice::BuildAnswerPrefix(const std::string& code) {
  return JVAnswerPrefix(Address(), commandOf(code));
}

std::string TCustomJVdevice::BuildWriteFrame(const std::string& code, const std::string& value) {
  const std::string tag = Setup().DevTag;
  return JVBuildRequest(Address(), commandOf(code), value, tag);
}

bool TCustomJVdevice::CheckFrameComplete(TFrameMsg& frame) { return JVCheckFrameComplete(frame, ComSocket()); }

bool TCustomJVdevice::IsFrameForDevice(const TFrameMsg& frame) { return frame.DevAddrNo == DevAddrNo(); }

int64_t TCustomJVdevice::GetFrameAddress(const TFrameMsg& frame) { return JVFrameAddress(frame); }

std::string TCustomJVdevice::GetErrorText(uint32_t errorBits) {
  const uint64_t refusal = refusal_;
  std::string text = JVErrorText(errorBits | static_cast<uint32_t>(refusal));
  auto add = [&](const std::string& more) { text += (text.empty() ? "" : ", ") + more; };
  if (const uint8_t code = static_cast<uint8_t>(refusal >> 32); code != 0) add(JVResponseCodeText(code));
  if (const uint8_t status = static_cast<uint8_t>(refusal >> 40); status & 0x80) add(JVDeviceStatusText(status));
  // Nothing came that could be refused.
  return text.empty() ? "No Answer" : text;
}

int TCustomJVdevice::FindCommand(uint8_t number) {
  const int cached = lastCommandIndex_;
  if (cached >= 0 && JVCommand(cached).Number == number) return cached;
  const int index = JVCommandIndex(number);
  if (index >= 0) lastCommandIndex_ = index;
  return index;
}

void TCustomJVdevice::offerToBurstPath(const TFrameMsg& frame, int end) {
  TNexComSocket* s = ComSocket();
  const auto burst = s ? s->BurstThreadRef() : nullptr;
  if (!burst || end <= 1) return;
  TFrameMsg* m = s->GetFrameMsg();
  m->Count = std::min(end - 1, FrameMsgSize);
  std::copy_n(frame.Text + 1, m->Count, m->Text + 1);
  std::copy_n(frame.ErrorBytes, m->Count, m->ErrorBytes);
  m->SetLengthByte();
  if (JVCheckFrameComplete(*m, nullptr) && m->Text[m->DelimPos] == 0x81)
    burst->SetFrameMsg(m);
  else
    s->ReleaseFrameMsg(m);
}

bool TCustomJVdevice::ProcessFrame(TFrameMsg& frame) {
  uint8_t code = 0, status = 0;
  const bool claimed = decodeFrame(frame, code, status);
  // Why its own request got no answer, for the error text of the transfer.
  if (frame.Device == this && (frame.Result == 1 || frame.Result == 2))
    refusal_ = frame.CommErrors | uint64_t{code} << 32 | uint64_t{status} << 40;
  return claimed;
}

bool TCustomJVdevice::decodeFrame(TFrameMsg& frame, uint8_t& code, uint8_t& status) {
  lastResponseCode_ = 0;
  lastDeviceStatus_ = 0;
  frame.Result = 2;
  // In its own transfer the answer starts where the transfer found it: a
  // frame before it (a neighbour's burst, a late answer) is no answer.
  const bool answer = frame.Device == this;
  if (answer && frame.CheckStrPos > 1) {
    // The prefix holds the last two preamble bytes: the answer has them all.
    int start = frame.CheckStrPos;
    while (start > 1 && frame.Text[start - 1] == 0xFF) --start;
    offerToBurstPath(frame, start);
    JVRestartFrameCheck(frame, start);
  }
  if (!CheckFrameComplete(frame)) {
    // The frame ended without a whole HART frame in it.
    if (frame.CommErrors == 0) {
      frame.CommErrors = frame.DelimPos == 0 ? JVPreambleError : JVFrameLengthError;
      if (frame.DelimPos == 0)
        Log(LogPrefixed, "Preamble Error");
      else
        Log(LogPrefixed, "Framelength Error:" + std::to_string(frame.DataPos + frame.DataBytes) + "<>" +
                             std::to_string(frame.Count));
    }
    return true;
  }
  Log(LogPrefixed, "R:" + JVHexText(frame.Data()));
  const uint8_t* t = frame.Text;
  if (frame.CmdPos <= frame.Count && t[frame.CmdPos] == 57) Log(LogPrefixed, "Read Tag Descriptor Date");

  // Whose answer it is.
  const uint8_t delim = t[frame.DelimPos];
  if (answer && delim == 0x81) {
    // Sent by the device on its own: it answers no request.
    offerToBurstPath(frame, frame.FrameEnd + 1);
    frame.CommErrors = JVDelimiterError;
    Log(LogPrefixed, "Burst Frame is no Answer");
    return true;
  }
  if (delim == 0x06) {
    frame.CmdPos = frame.DelimPos + 2;
    const int address = t[frame.AddrStartPos] & 0x3F;
    frame.DevAddrNo = address;
    const int own = Setup().PollAddr;
    if (address != own) {
      frame.Result = 1;
      frame.CommErrors = JVAddressFieldError;
      Log(LogPrefixed, "Wrong Device " + std::to_string(address) + "<>" + std::to_string(own));
      return false;
    }
  } else if (delim == 0x81 || delim == 0x86) {
    const int64_t address = JVReceivedLongAddress(t + frame.AddrStartPos);
    frame.DevAddrNo = address;
    const auto own = LongAddress();
    // Without an address of its own a device takes a long answer only in
    // its own transfer (the answer to the search by tag).
    if (own ? address != JVLongAddressValue(*own) : frame.Device != this) {
      frame.Result = 1;
      frame.CommErrors = JVAddressFieldError;
      Log(LogPrefixed, "Wrong Device " + hex40(address) + "<>" + hex40(own ? JVLongAddressValue(*own) : DevAddrNo()));
      return false;
    }
  } else {
    frame.CommErrors = JVDelimiterError;
    Log(LogPrefixed, "Delimiter Error");
    return true;
  }

  lastPreambles_ = frame.DelimPos - frame.PreambPos;
  const uint8_t cmd = t[frame.CmdPos];
  if (answer && !frame.Cmd.empty() && cmd != static_cast<uint8_t>(frame.Cmd[0])) {
    frame.CommErrors = JVCommandError;
    Log(LogPrefixed, "Command Error " + std::to_string(cmd) + "<>" + std::to_string(static_cast<uint8_t>(frame.Cmd[0])));
    return true;
  }
  if (frame.DataBytes < 2) {
    frame.CommErrors = JVFrameLengthError;
    Log(LogPrefixed, "Byte Count Error 2<>" + std::to_string(frame.DataBytes));
    return true;
  }
  code = t[frame.DataPos];
  status = t[frame.DataPos + 1];
  lastResponseCode_ = code;
  lastDeviceStatus_ = status;
  if (code & 0x80) {
    Log(LogPrefixed, JVResponseCodeText(code) + "   " + JVDeviceStatusText(status));
    return true;
  }
  if (code == 64) {
    Log(LogPrefixed, JVResponseCodeText(code));
    frame.Result = 0;
    return true;
  }
  if (JVIsErrorResponse(code)) {
    // The instrument refused the command: the records stay. Sending it again
    // would only repeat the refusal, unless the refusal passes.
    Log(LogPrefixed, JVResponseCodeText(code));
    frame.Final = !JVIsPassingResponse(code);
    return true;
  }
  if (code != 0) Log(LogPrefixed, JVResponseCodeText(code));
  if (status & 0x80) {
    Log(LogPrefixed, JVDeviceStatusText(status));
    return true;
  }
  const int index = FindCommand(cmd);
  if (index < 0) {
    Log(LogPrefixed, "Command " + std::to_string(cmd) + " not in List");
    frame.Result = 3;
    return true;
  }
  const THartCommandDef& def = JVCommand(index);
  if (frame.DataBytes < def.MinCount) {
    frame.CommErrors = JVFrameLengthError;
    Log(LogPrefixed, "Byte Count Error " + std::to_string(def.MinCount) + "<>" + std::to_string(frame.DataBytes));
    return true;
  }
  Log(LogPrefixed, def.Name);

  struct TPost {
    bool Dynamic = false;
    float Values[2] = {};
    bool Limits = false;
    float Upper = 0, Lower = 0, InternLow = 0, InternHigh = 0;
    std::optional<std::string> Scale;
    bool Addr = false;
  } post;
  bool connected = false;
  int64_t connectedAddress = 0;
  {
    std::lock_guard<std::mutex> lock(recordLock_);
    TJVDecoder dec(records_, std::span<const uint8_t>(t + frame.DataPos + 2, static_cast<size_t>(frame.DataBytes - 2)));
    def.Decode(dec);
    if (dec.LongAddress) {
      longAddress_ = dec.LongAddress;
      connectedAddress = JVLongAddressValue(*dec.LongAddress);
      connected = true;
    }
    if (delim == 0x81) records_.Control.BurstModeControl = 1;
    const TJVRecords& r = records_;
    post.Dynamic = dec.NewDynamicData;
    post.Values[0] = r.Dynamic.TempTarget;
    post.Values[1] = r.Dynamic.TempIntern;
    post.Limits = dec.ValueLimits;
    post.Upper = r.Identity.PVupperLimit;
    post.Lower = r.Identity.PVlowerLimit;
    post.InternLow = JVConvertUnit(JVUnitCelsius, r.Setup.UnitCode, 0.0f);
    post.InternHigh = JVConvertUnit(JVUnitCelsius, r.Setup.UnitCode, 70.0f);
    if (dec.ScaleChange) post.Scale = JVUnitText(r.Setup.UnitCode);
    post.Addr = dec.AddrChange;
  }
  if (connected) {
    devAddrNo_ = connectedAddress;
    connected_ = true;
  }
  if (delim == 0x81) {
    LastCommand = cmd;
    LastCommandTime = Clock();
  }
  if (post.Dynamic || post.Limits || post.Scale || post.Addr) {
    frame.PostProcess = [this, post] {
      if (post.Limits && RangeMax.size() >= 2 && RangeMin.size() >= 2) {
        RangeMax[0] = post.Upper;
        RangeMin[0] = post.Lower;
        RangeMin[1] = post.InternLow;
        RangeMax[1] = post.InternHigh;
      }
      if (post.Scale) SetScaleStr(*post.Scale);
      if (post.Addr) DispatchAddrChange();
      if (post.Dynamic) {
        for (size_t i = 0; i < 2 && i < DynValues.size(); ++i) DynValues[i] = post.Values[i];
        NewDynamicData();
      }
    };
  }
  frame.Result = 0;
  Log(7, "Leave ProcessFrame");
  return true;
}

// ---------------------------------------------------------------- units

float TCustomJVdevice::ConvertToDeviceUnit(int unit, float value) {
  std::optional<std::string> scale;
  const float v = WithRecords([&](TJVRecords& r) {
    TJVDecoder dec(r, {});
    const float x = dec.T(static_cast<uint8_t>(unit), value);
    if (dec.ScaleChange) scale = JVUnitText(r.Setup.UnitCode);
    return x;
  });
  if (scale) Notify([this, s = *scale] { SetScaleStr(s); });
  return v;
}

float TCustomJVdevice::ConvertDiffToDeviceUnit(int unit, float value) {
  return WithRecords([&](TJVRecords& r) {
    TJVDecoder dec(r, {});
    return dec.Diff(static_cast<uint8_t>(unit), value);
  });
}

// ---------------------------------------------------------------- commands

void TCustomJVdevice::send(uint8_t cmd, const std::string& data) {
  refusal_ = 0;
  const std::string code(1, static_cast<char>(cmd));
  if (ComSocket()) ComSocket()->SendCommand(this, code, BuildAnswerPrefix(code), BuildWriteFrame(code, data));
}

void TCustomJVdevice::ReadCommand(uint8_t cmd) {
  const int index = FindCommand(cmd);
  const std::string name = index >= 0 ? JVCommand(index).Name : "";
  Log(4, "ReadCommand:" + std::to_string(cmd) + " " + name);
  send(cmd, "");
  Log(4, "ReadCommand:" + std::to_string(cmd) + " ready");
}

void TCustomJVdevice::MarkModified() {
  Modified = true;
  Notify([this] { SetupChanged = true; });
}

void TCustomJVdevice::WriteCommand(uint8_t cmd, const TJVWriteData& data) {
  const int index = FindCommand(cmd);
  const THartCommandDef* def = index >= 0 ? &JVCommand(index) : nullptr;
  Log(4, "WriteCommand:" + std::to_string(cmd) + " " + (def ? def->Name : ""));
  // Encoded first: a request that cannot be built sends nothing at all.
  const std::string bytes = def && def->Encode ? def->Encode(data) : std::string();
  MarkModified();
  SendSuspendedWriteCommand();
  send(cmd, bytes);
  Log(4, "WriteCommand:" + std::to_string(cmd) + " ready");
}

void TCustomJVdevice::SuspendWriteCommand(uint8_t cmd, TJVPendingWrite& record) {
  Log(4, "SupendWriteCommand:" + std::to_string(cmd));
  bool other;
  {
    std::lock_guard<std::mutex> lock(PendingLock);
    other = slotRecord_ && slotRecord_ != &record && slotRecord_->Pending;
  }
  if (other) {
    try {
      SendSuspendedWriteCommand();
    } catch (...) {
      // The record would otherwise keep values that were never sent.
      std::lock_guard<std::mutex> lock(PendingLock);
      record.Pending = false;
      throw;
    }
  }
  {
    std::lock_guard<std::mutex> lock(PendingLock);
    slotCmd_ = cmd;
    slotRecord_ = &record;
  }
  MarkModified();
}

void TCustomJVdevice::SendSuspendedWriteCommand() {
  uint8_t cmd;
  TJVWriteData data;
  {
    std::lock_guard<std::mutex> lock(PendingLock);
    TJVPendingWrite* record = slotRecord_;
    slotRecord_ = nullptr;
    if (!record || !record->Pending) return;
    // Nothing is pending afterwards, whether the transfer succeeds or not.
    record->Pending = false;
    cmd = slotCmd_;
    data = record->Data;
  }
  Log(4, "Send Suspended Write Command:" + std::to_string(cmd));
  const int index = FindCommand(cmd);
  send(cmd, index >= 0 && JVCommand(index).Encode ? JVCommand(index).Encode(data) : std::string());
}

void TCustomJVdevice::DiscardSuspendedWrites() {
  std::lock_guard<std::mutex> lock(PendingLock);
  slotRecord_ = nullptr;
  for (TJVPendingWrite* p : {&Pending18, &Pending35, &Pending133, &Pending135, &Pending149}) p->Pending = false;
}

void TCustomJVdevice::RequestDynamicData() { ReadCommand(CmdReadAllDynVariables); }

// ---------------------------------------------------------------- simulation

int TCustomJVdevice::SimulateAnswer(const std::string& written, std::string& answer, int, int& answerDelay) {
  if (!SimEnabled) return 0;
  const auto reply = simulation_->Answer(written);
  if (!reply) return 0;
  answer = *reply;
  answerDelay = TJVSimulation::AnswerDelay;
  if (RemoteSimulation()) SetRecords(simulation_->Records());
  return 1;
}

// ---------------------------------------------------------------- setup files

bool TCustomJVdevice::SaveSetupFile(const std::string& fileName) {
  const TJVRecords r = Records();
  const auto identity = r.Identity.Encode();
  const auto setup = r.Setup.Encode();
  const auto dynamic = r.Dynamic.Encode();
  const auto control = r.Control.Encode();
  return WriteSetupFile(fileName, TSetupBlocks{identity, setup, dynamic, control});
}

bool TCustomJVdevice::SaveSetupBlock(const std::string& fileName, const TJVSetup& setup) {
  const auto bytes = setup.Encode();
  TSetupBlocks blocks;
  blocks[SetupBlock] = bytes;
  return WriteSetupFile(fileName, blocks);
}

TSetupFileResult TCustomJVdevice::LoadSetupFile(const std::string& fileName, TJVRecords& records,
                                                TSetupFileHeader* fileHeader) const {
  auto identity = records.Identity.Encode();
  auto setup = records.Setup.Encode();
  auto dynamic = records.Dynamic.Encode();
  auto control = records.Control.Encode();
  TSetupFileHeader header;
  const TSetupFileResult result =
      ReadSetupContainer(fileName, SetupHeader.Ident, TSetupBuffers{identity, setup, dynamic, control}, &header);
  if (fileHeader) *fileHeader = header;
  if (result != TSetupFileResult::OK) return result;
  // Only the blocks the file holds replace those of records.
  auto present = [&](int block, size_t size) {
    const uint32_t n = header.BlockSize[static_cast<size_t>(block)];
    return n != 0 && n <= size;
  };
  TJVRecords file = records;
  if (present(IdentityBlock, TJVIdentity::Size)) file.Identity = TJVIdentity::Decode(identity);
  if (present(SetupBlock, TJVSetup::Size)) file.Setup = TJVSetup::Decode(setup);
  if (present(DynamicBlock, TJVDynamic::Size)) file.Dynamic = TJVDynamic::Decode(dynamic);
  if (present(ControlBlock, TJVControl::Size)) file.Control = TJVControl::Decode(control);
  // A date no instrument could hold makes the file unreadable, not the
  // records wrong.
  if (!JVDateFits(file.Identity.UnitDate) || !JVDateFits(file.Setup.DevDate)) return TSetupFileResult::ReadError;
  records = file;
  return result;
}

// ---------------------------------------------------------------- configuration

void TCustomJVdevice::LoadConfig(TIniFile& ini, const std::string& section) {
  TNexCustomDevice::LoadConfig(ini, section);
  TJVRecords file = Records();
  if (LoadSetupFile(SetupFileName(), file) == TSetupFileResult::OK) {
    SetRecords(file);
    simulation_->SetRecords(file);
  }
  const int address = ini.ReadInteger(section, ComponentName() + "PollAddr", Setup().PollAddr);
  connected_ = false;
  setDevAddrNo(address >= 0 && address <= 15 ? address : Setup().PollAddr);
}

void TCustomJVdevice::SaveConfig(TIniFile& ini, const std::string& section) {
  TNexCustomDevice::SaveConfig(ini, section);
  if (ComSocket() && !ComSocket()->DevSetupPath.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(ComSocket()->DevSetupPath, ec);
  }
  SaveSetupFile(SetupFileName());
}

// ---------------------------------------------------------------- language

std::string TCustomJVdevice::DynParText(int i) {
  TJVTexts& t = texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  return i >= 0 && i < 2 ? t.dynPar[i] : std::string();
}

std::string TCustomJVdevice::DynShortText(int i) {
  TJVTexts& t = texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  return i >= 0 && i < 2 ? t.dynShort[i] : std::string();
}

void TCustomJVdevice::ReadLanguage(const TIniFile& lngFile, const std::string& section) {
  TJVTexts& t = texts();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (int i = 0; i < 2; ++i) {
    t.dynPar[i] = lngFile.ReadString(section, "DynPar" + std::to_string(i), DynParDefaults[i]);
    t.dynShort[i] = lngFile.ReadString(section, "DynShort" + std::to_string(i), DynShortDefaults[i]);
  }
}

void TCustomJVdevice::WriteLanguage(TIniFile& lngFile, const std::string& section) {
  lngFile.BeginUpdate();
  for (int i = 0; i < 2; ++i) {
    lngFile.WriteString(section, "DynPar" + std::to_string(i), DynParText(i));
    lngFile.WriteString(section, "DynShort" + std::to_string(i), DynShortText(i));
  }
  lngFile.EndUpdate();
}
