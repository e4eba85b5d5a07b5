#include "families/ascii/CustomASCIIdevice.h"

#include <algorithm>
#include <cstdio>

#include "families/ascii/AsciiCommandTable.h"

std::atomic<char> AsciiFrameEndChar{'\n'};

namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Room for an instrument's answer to a wake-up text, in characters.
constexpr uint32_t LateAnswerChars = 16;

TBaudrate scanBaud(int index) {
  return TCustomASCIIdevice::ScanBaudTable[std::clamp(index, 0, 5)];
}

// Sent once after the first opening of an ASCII line: every instrument on
// it, at every scan rate, is switched to polled mode and to its standard
// measuring mode. Each text goes twice, an instrument may miss the first.
void wakeUpSequence(TNexComSocket* s) {
  if (s->DeviceClass() != &TCustomASCIIdevice::NewGeneric) {
    // The line has changed its protocol since.
    s->OnOpenCom = nullptr;
    return;
  }
  const TBaudrate remembered = s->BaudRate();
  int start = s->RemoteSimulation ? 0 : 5;
  if (!s->Support230400) --start;
  static const char* const texts[] = {"V=P", "000V=P", "M=S", "000M=S"};
  try {
    for (int index = start; index >= 0; --index) {
      s->SetBaudRate(scanBaud(index));
      for (const char* text : texts)
        for (int twice = 0; twice < 2; ++twice)
          s->SendCommand(nullptr, "InitSequence", "", std::string(text) + "\r");
    }
    // The instruments answer these texts, and the answer to the last one may
    // still be on its way. Arriving just after the first real command has
    // been sent, it would be taken for that command's answer (a refusal "*"
    // stands for any): let it come, the next send clears it away. On the UI
    // thread the wait keeps serving calls (the simulated line's answers).
    if (start >= 0) {
      TWin32Event none("", true, false);
      WaitForAny({&none}, static_cast<uint32_t>(s->AnswerTimeOut) + s->CharsToMs(LateAnswerChars));
    }
  } catch (const ETransferError&) {
    // A line that cannot send is reported by the first real command.
    if (s->LogEnabled()) s->WriteLog("InitSequence failed");
  }
  s->SetBaudRate(remembered);
  // Runs only after the first opening. This ends the handler itself: nothing
  // of it is used after this line.
  s->OnOpenCom = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- registry

TNexCustomDevice* TCustomASCIIdevice::NewGeneric(TNexComSocket* socket) {
  return TNexCustomDevice::NewDevice<TCustomASCIIdevice>(socket);
}

void TCustomASCIIdevice::RegisterFamily(const std::string& familyCode, const std::string& defaultTypeText,
                                        TBaudrate defaultBaudRate, TDeviceClass deviceClass) {
  RegisterDeviceFamily(familyCode, defaultTypeText, defaultBaudRate, AsciiProtocolName, &NewGeneric, deviceClass);
}

bool TCustomASCIIdevice::IsAsciiEntry(const TDeviceRegistryEntry& entry) { return entry.ProtocolClass == &NewGeneric; }

std::optional<TDeviceRegistryEntry> TCustomASCIIdevice::RecognizeFamily(const std::string& model) {
  for (const auto& e : DeviceRegistry()) {
    if (!e.Enabled || !IsAsciiEntry(e) || e.FamilyCode.empty()) continue;
    const size_t at = model.find(e.FamilyCode);
    if (at == 0 || at == 3 || model.find("QVT" + e.FamilyCode) == 0) return e;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- lifecycle

TCustomASCIIdevice::TCustomASCIIdevice(TNexComSocket* socket, int dynamicValueCount)
    : TNexCustomDevice(socket, dynamicValueCount) {
  scanBaudIndex_ = TopScanIndex();
  if (socket && socket->BaudRateFixed)
    baudIndex_ = socket->BaudRate();
  else
    baudIndex_ = scanBaud(scanBaudIndex_);
  MinBusFreeTime = 1;
  AnswerTimeOut = 200;
  AsciiFrameEndChar = socket && socket->RemoteSimulation ? '\r' : '\n';
}

int TCustomASCIIdevice::TopScanIndex() const {
  return ComSocket() && ComSocket()->Support230400 ? 5 : 4;
}

void TCustomASCIIdevice::Log(int above, const std::string& text) const {
  if (LogEnabled() && (above < 0 || LogLevel() > above)) WriteLog(text);
}

bool TCustomASCIIdevice::TakeCharError(TFrameMsg& frame, const std::string& logPrefix) const {
  if (frame.CommErrors == 0) return false;
  for (int i = 0; i < frame.Count && i < FrameMsgSize; ++i) {
    if (frame.ErrorBytes[i] != 0) {
      frame.CommErrors = frame.ErrorBytes[i];
      Log(-1, logPrefix + "CommError:" + std::to_string(frame.ErrorBytes[i]) + " at " + std::to_string(i + 1));
      return true;
    }
  }
  return false;
}

void TCustomASCIIdevice::SetConnected(bool value) {
  if (value == Connected()) return;
  triesNotAck_ = 0;
  if (value) {
    ReadUnitID();  // the answer connects the device
    return;
  }
  SetInitialized(false);
  devAddrNo_ = -1;
  connected_ = false;
  scanBaudIndex_ = TopScanIndex();
  SetDevBaudRate(scanBaud(scanBaudIndex_));
}

void TCustomASCIIdevice::SetInitialized(bool value) {
  if (!value) return;
  Log(-1, "Echt dumm gelaufen!");
  throw std::logic_error("Echt dumm gelaufen!");
}

void TCustomASCIIdevice::SetDevAddrNo(int64_t address) {
  if (address < 0) {
    SetConnected(false);
    devAddrNo_ = -1;
    return;
  }
  if (devAddrNo_.exchange(address) != address) DispatchAddrChange();
}

void TCustomASCIIdevice::SetDevType(const std::string& typeText) {
  for (const auto& e : DeviceRegistry()) {
    if (IsAsciiEntry(e) && e.FamilyCode == typeText) {
      if (ComSocket() && e.DeviceClass) ComSocket()->ChangeDevice(this, e.DeviceClass);
      return;
    }
  }
}

std::string TCustomASCIIdevice::GetDevAddrStr() { return std::to_string(DevAddrNo()); }

void TCustomASCIIdevice::SetDevAddrStr(const std::string& text) {
  int64_t address;
  if (AsciiParseInteger(text, address)) SetDevAddrNo(address);
}

// ---------------------------------------------------------------- line

bool TCustomASCIIdevice::ApplyLineSettings() {
  TNexComSocket* s = ComSocket();
  if (!s) return false;
  if (s->LineConfigured) {
    return s->Parity() == paNone && s->Databits() == da8 && s->Stopbits() == sb10 && s->MonitorEvents().Empty() &&
           s->Options().Empty() && s->FlowControl() == fcNone && s->FrameEndMode == feEventChar &&
           s->EventChars().EvtChar() == AsciiFrameEndChar && s->MaxCharGap == 3 && s->MaxFrameSize == 100 &&
           s->DriverMode == dmRTSonDTRoff && s->MaxBusyTime == 1000 && s->MaxFrameCount == 10 &&
           !s->PollModeOnly && s->GeneralRecStr == "*";
  }
  scanBaudIndex_ = TopScanIndex();
  if (s->BaudRateFixed) {
    baudIndex_ = s->BaudRate();
  } else {
    baudIndex_ = scanBaud(scanBaudIndex_);
    s->SetBaudRate(scanBaud(scanBaudIndex_));
  }
  s->SetParity(paNone);
  s->SetDatabits(da8);
  s->SetStopbits(sb10);
  s->SetReadBufSize(4095);
  s->SetWriteBufSize(4095);
  s->SetMonitorEvents({});
  s->SetOptions({});
  s->SetFlowControl(fcNone);
  s->SetDTR(true);
  s->SetRTS(true);
  s->FrameEndMode = feEventChar;
  s->EventChars().SetEvtChar(AsciiFrameEndChar);
  s->FullDuplex = false;
  s->MinBusFreeTime = 1;
  s->AnswerTimeOut = 200;
  s->MaxCharGap = 3;
  s->MaxFrameSize = 100;
  s->DriverMode = dmRTSonDTRoff;
  s->MaxBusyTime = 1000;
  s->MaxFrameCount = 10;
  s->PollModeOnly = false;
  s->MaxScanIdx = 32;
  // Built, not assigned from a literal: that trips a false -Wrestrict of GCC 12 at -O3.
  s->GeneralRecStr = std::string(1, '*');
  s->FrameCompleteCheck = nullptr;
  s->OnOpenCom = [s](TNexComPort*) { wakeUpSequence(s); };
  return true;
}

bool TCustomASCIIdevice::NextScanBaudRate() {
  TNexComSocket* s = ComSocket();
  if (s && s->BaudRateFixed) {
    SetDevBaudRate(s->BaudRate());
    return false;
  }
  if (!Connected() && scanBaudIndex_ > 0) {
    --scanBaudIndex_;
    SetDevBaudRate(scanBaud(scanBaudIndex_));
    return true;
  }
  scanBaudIndex_ = TopScanIndex();
  SetDevBaudRate(scanBaud(scanBaudIndex_));
  return false;
}

// ---------------------------------------------------------------- frames

std::string TCustomASCIIdevice::AddressText(int64_t address) {
  if (address <= 0) return {};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(address));
  return buf;
}

std::string TCustomASCIIdevice::BuildReadFrame(const std::string& code) { return AddressPrefix() + "?" + code + "\r"; }

std::string TCustomASCIIdevice::BuildAnswerPrefix(const std::string& code) {
  return AddressPrefix() + (code == "X$" ? std::string("!T") : "!" + code);
}

std::string TCustomASCIIdevice::BuildWriteFrame(const std::string& code, const std::string& value) {
  return AddressPrefix() + code + (value.empty() ? std::string() : "=" + value) + "\r";
}

std::string TCustomASCIIdevice::FrameToText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 32 || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "[%02X]", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string TCustomASCIIdevice::CutAtCrLf(const std::string& text) { return text.substr(0, text.find("\r\n")); }

bool TCustomASCIIdevice::IsFrameForDevice(const TFrameMsg& frame) { return frame.DevAddrNo == DevAddrNo(); }

int64_t TCustomASCIIdevice::GetFrameAddress(const TFrameMsg& frame) {
  const std::string text = frame.Str();
  const std::string_view head = std::string_view(text).substr(0, 3);
  return head.size() == 3 && allDigits(head) ? std::stoll(std::string(head)) : -2;
}

void TCustomASCIIdevice::ReadUnitID() {
  Log(4, "ReadUnitID");
  if (ComSocket()) ComSocket()->SendCommand(this, "XU", BuildAnswerPrefix("XU"), BuildReadFrame("XU"));
  Log(4, "ReadUnitID ready");
}

bool TCustomASCIIdevice::ProcessFrame(TFrameMsg& frame) {
  frame.Result = 2;
  Log(-1, "R:" + FrameToText(frame.Str()));
  std::string text = CutAtCrLf(frame.Str());
  if (!text.empty() && text.back() == '\r') text.pop_back();
  // A bare "*" is shorter than any answer but is an answer: the unit does
  // not acknowledge the identification.
  const bool notAck = text == "*";
  if (frame.Count < 5 && !notAck) {
    Log(-1, "Frame Length Error:" + std::to_string(frame.Count));
    frame.CommErrors = 0x100000;
    return true;
  }
  if (TakeCharError(frame, "ASCIIdevice: ")) return true;
  if (frame.Cmd == "XU") {
    std::string model;
    const size_t xu = text.find("XU");
    if (xu != std::string::npos) {
      model = text.substr(xu + 2);
    } else if (notAck) {
      const int tries = ++triesNotAck_;
      Log(-1, "TriesNotAck:" + std::to_string(tries));
      if (tries < 2) return true;  // the scan asks again
      model = "YW1x";
    } else {
      return true;
    }
    if (const auto entry = RecognizeFamily(model); entry && entry->DeviceClass && ComSocket()) {
      ComSocket()->ChangeDevice(this, entry->DeviceClass);
      frame.Result = 0;
    }
  }
  Log(7, "Leave ProcessFrame");
  return true;
}

// ---------------------------------------------------------------- simulation

void TCustomASCIIdevice::SplitSentFrame(const std::string& written, int64_t& address, std::string& command) {
  command = written;
  if (!command.empty() && command.back() == '\n') command.pop_back();
  if (!command.empty() && command.back() == '\r') command.pop_back();
  if (command.size() >= 3 && allDigits(std::string_view(command).substr(0, 3))) {
    address = std::stoll(command.substr(0, 3));
    command.erase(0, 3);
  } else {
    address = -1;  // no address
  }
}

int TCustomASCIIdevice::SimulateAnswer(const std::string& written, std::string& answer, int baud, int&) {
  answer.clear();
  int64_t address;
  std::string command;
  SplitSentFrame(written, address, command);
  if (address < 0 ? DevAddrNo() != 0 : address != DevAddrNo()) return 0;
  if (baud != static_cast<int>(BaudrateValue(static_cast<TBaudrate>(DevBaudRate()))) || command != "?XU") return 1;
  const std::string only = ComSocket() ? ComSocket()->SimulatedFamily : std::string();
  std::vector<TDeviceRegistryEntry> ascii;
  for (const auto& e : DeviceRegistry())
    if (e.Enabled && IsAsciiEntry(e) && (only.empty() || e.FamilyCode == only)) ascii.push_back(e);
  if (ascii.empty()) return 1;
  const TDeviceRegistryEntry& e = ascii[static_cast<size_t>(DevAddrNo()) % ascii.size()];
  if (static_cast<int>(BaudrateValue(static_cast<TBaudrate>(e.DefaultBaudRate))) != baud) return 1;
  std::string echo = written;
  while (!echo.empty() && (echo.back() == '\r' || echo.back() == '\n')) echo.pop_back();
  echo[echo.find('?')] = '!';
  answer = echo + e.DefaultTypeText + "\r\n";
  return 1;
}
