#include "serial/NexComport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "serial/LinuxCommOps.h"
#include "serial/SerialPortMap.h"
#include "serial/UiDispatcher.h"

namespace {

constexpr uint32_t baudValues[BaudrateCount] = {110,   300,   600,   1200,  2400,   4800,   9600,   14400,
                                                19200, 38400, 56000, 57600, 115200, 128000, 230400, 256000};

constexpr const char* errorBitNames[16] = {
    "Input Buffer Overrun", "Character Overrun", "Parity Error", "Frame Error", "Break", "", "", "",
    "Output Buffer Full", "LPT Timeout", "I/O Error", "LPT not Sel.", "Out of Paper", "", "", "Mode Error",
};

constexpr uint32_t DtrControlMask = 0x0030;
constexpr uint32_t RtsControlMask = 0x3000;
constexpr uint32_t FlowControlBits = DCB_OUTX_CTS | DCB_OUTX_DSR | DtrControlMask | DCB_OUTX | DCB_INX | RtsControlMask;
constexpr uint32_t PurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;

std::string errorMessage(const std::string& text, int code, const std::string& detail) {
  return text + " (Error: " + std::to_string(code) + ") " + detail;
}

// The Linux table is in use (not the simulated line): error codes are errnos.
bool platformOps() { return CommOps.CreateFileA == PlatformCommOps().CreateFileA; }

int lastError() { return static_cast<int>(CommOps.GetLastError()); }

}  // namespace

EComError::EComError(const std::string& text, int code, const std::string& detail)
    : std::runtime_error(errorMessage(text, code, detail)), ErrorCode(code) {}

uint32_t BaudrateValue(TBaudrate rate) { return baudValues[std::min<int>(rate, BaudrateCount - 1)]; }

TBaudrate DeviceBaudrate(uint32_t bitsPerSecond) {
  for (int i = 0; i < BaudrateCount; ++i)
    if (baudValues[i] == bitsPerSecond) return static_cast<TBaudrate>(i);
  throw EWrongBaudRate();
}

TBaudrate LineBaudrate(uint32_t bitsPerSecond) {
  try {
    return DeviceBaudrate(bitsPerSecond);
  } catch (const EWrongBaudRate&) {
    return br256000;
  }
}

uint32_t ComEventMask(TComEventTypes events) {
  static constexpr uint32_t bits[] = {EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY};
  uint32_t mask = 0;
  for (int e = evBreak; e <= evTxEmpty; ++e)
    if (events.Contains(static_cast<TComEventType>(e))) mask |= bits[e];
  return mask;
}

std::string ComErrorText(uint32_t errors) {
  std::string text;
  for (int bit = 0; bit < 16; ++bit)
    if (errors & (1u << bit)) text += std::string(errorBitNames[bit]) + ",";
  return text;
}

// ---------------------------------------------------------------- event chars

TComEventChars& TComEventChars::operator=(const TComEventChars& other) {
  if (this == &other) return *this;
  const char previous[] = {xon_, xoff_, error_, eof_, evt_};
  auto assign = [this](const char* c) {
    xon_ = c[0];
    xoff_ = c[1];
    error_ = c[2];
    eof_ = c[3];
    evt_ = c[4];
  };
  const char wanted[] = {other.xon_, other.xoff_, other.error_, other.eof_, other.evt_};
  assign(wanted);
  try {
    port_->ApplySettings();
  } catch (...) {
    assign(previous);
    throw;
  }
  return *this;
}

void TComEventChars::set(char& field, char c) { port_->ChangeSetting(field, c); }

// ---------------------------------------------------------------- event thread

TComEventThread::TComEventThread(TNexComPort* port, TComEventCallback callback)
    : Port(port), ComHandle(port->ComHandle()), Callback(std::move(callback)), EM(port->EventMask()), EventBits(0) {
  Overlapped.Event = &Event;
  CommOps.SetCommMask(ComHandle, EM);
  // Here rather than in Execute: once the port's open has returned, what is
  // written must not be purged by a thread that starts late.
  PurgeLine();
}

void TComEventThread::PurgeLine() { CommOps.PurgeComm(ComHandle, PurgeAll); }

EComError TComEventThread::LostLineError(int code) const {
  return EComError("Connection to the serial port lost", code, Port->errorDetail(code));
}

void TComEventThread::Execute() {
  int lost = 0;
  while (!Terminated()) {
    EventBits = 0;
    // Without events to watch there is nothing to wait for but the end.
    if (EM == 0) {
      WaitFor(KillEvent, INFINITE_WAIT);
      break;
    }
    if (!CommOps.WaitCommEvent(ComHandle, &EventBits, &Overlapped)) {
      if (CommOps.GetLastError() != ERROR_IO_PENDING_CODE) {
        lost = lastError();
        break;
      }
      if (WaitFor(Event, INFINITE_WAIT) != TWaitResult::Signaled) break;
      uint32_t unused = 0;
      if (!CommOps.GetOverlappedResult(ComHandle, &Overlapped, &unused, false)) {
        lost = lastError();
        break;
      }
    }
    Event.Reset();
    if (EventBits && Callback) {
      // A handler's exception is reported; the thread goes on.
      try {
        RunOnUiThread(this, [this] { Callback(this, EventBits); });
      } catch (...) {
        HandleException(std::current_exception());
      }
    }
  }
  // Ends a wait still pending, so that no request refers to this thread.
  CommOps.SetCommMask(ComHandle, 0);
  PurgeLine();
  if (lost) throw LostLineError(lost);
}

// ---------------------------------------------------------------- port

TNexComPort::TNexComPort() {
  readOv_.Event = &readEvent_;
  writeOv_.Event = &writeEvent_;
}

TNexComPort::~TNexComPort() {
  try {
    TNexComPort::ClosePort();
  } catch (...) {
  }
}

void TNexComPort::CheckClosedFor(bool changes) const {
  if (changes && open_) throw EComError("Port already assigned (open)", -1);
}

void TNexComPort::SetComNumber(int value) {
  CheckClosedFor(value != comNumber_);
  comNumber_ = value;
}

void TNexComPort::SetMonitorEvents(TComEventTypes value) {
  CheckClosedFor(!(value == monitorEvents_));
  monitorEvents_ = value;
}

void TNexComPort::SetReadBufSize(int value) {
  CheckClosedFor(value != readBufSize_);
  readBufSize_ = value;
}

void TNexComPort::SetWriteBufSize(int value) {
  CheckClosedFor(value != writeBufSize_);
  writeBufSize_ = value;
}

void TNexComPort::SetBaudRate(TBaudrate value) { ChangeSetting(baudRate_, value); }

void TNexComPort::SetParity(TParity value) { ChangeSetting(parity_, value); }

void TNexComPort::SetStopbits(TStopbits value) { ChangeSetting(stopbits_, value); }

void TNexComPort::SetDatabits(TDatabits value) { ChangeSetting(databits_, value); }

void TNexComPort::SetFlowControl(TFlowControl value) { ChangeSetting(flowControl_, value); }

void TNexComPort::SetOptions(TComOptions value) { ChangeSetting(options_, value); }

void TNexComPort::SetDTR(bool value) {
  dtr_ = value;
  if (open_) EscapeComm(value ? ESC_SETDTR : ESC_CLRDTR);
}

void TNexComPort::SetRTS(bool value) {
  rts_ = value;
  if (open_) EscapeComm(value ? ESC_SETRTS : ESC_CLRRTS);
}

void TNexComPort::SetLINEBREAK(bool value) {
  if (!open_) return;
  EscapeComm(value ? ESC_SETBREAK : ESC_CLRBREAK);
  lineBreak_ = value;
  CommOps.PurgeComm(handle_, PurgeAll);
}

void TNexComPort::SetXON(bool value) {
  if (!open_) return;
  EscapeComm(value ? ESC_SETXON : ESC_SETXOFF);
  xon_ = value;
}

void TNexComPort::SetOpen(bool value) {
  if (value == open_) return;
  value ? OpenPort() : ClosePort();
}

void TNexComPort::EscapeComm(uint32_t function) {
  if (!open_) throw EComError("Port not open, unable to complete operation", -1);
  if (!CommOps.EscapeCommFunction(handle_, function)) {
    const int code = lastError();
    throw EComError("EscapeComFunction failure", code, errorDetail(code));
  }
}

void TNexComPort::OpenPort() {
  if (open_) throw EComError("Port already assigned (open)", -1);
  CreateHandle();
  if (!open_) return;
  CommOps.SetupComm(handle_, static_cast<uint32_t>(readBufSize_), static_cast<uint32_t>(writeBufSize_));
  eventMask_ = ComEventMask(monitorEvents_);
  ApplySettings();
  EscapeComm(dtr_ ? ESC_SETDTR : ESC_CLRDTR);
  EscapeComm(rts_ ? ESC_SETRTS : ESC_CLRRTS);
  SetTimeouts();
  StartEventThread();
}

void TNexComPort::CreateHandle() {
  const THandle h = CommOps.CreateFileA(ComPortName(comNumber_).c_str());
  if (h == INVALID_HANDLE) {
    const int code = lastError();
    std::string reason;
    if (platformOps())
      reason = OpenErrorReason(comNumber_, code);
    else if (code == EBUSY)
      reason = "COM" + std::to_string(comNumber_) + ": the port is in use by another line.";
    throw EComError("Error accessing specified device", code, reason);
  }
  if (CommOps.GetFileType(h) != FILE_TYPE_CHAR_CODE) {
    CommOps.CloseHandle(h);
    throw EComError("Invalid device handle, access denied", -1);
  }
  handle_ = h;
  open_ = true;
}

void TNexComPort::ClosePort() {
  if (!open_) return;
  closing_ = true;
  struct Finish {
    TNexComPort* port;
    ~Finish() {
      // A port already gone (the simulation ended first) has nothing to close.
      try {
        CommOps.CloseHandle(port->handle_);
      } catch (...) {
      }
      port->handle_ = INVALID_HANDLE;
      port->open_ = false;
      port->lineBreak_ = false;  // the break ends with the handle
      port->closing_ = false;
    }
  } finish{this};
  StopEventThread();
}

void TNexComPort::SetTimeouts() {
  TCommTimeouts t;
  t.ReadIntervalTimeout = MAXDWORD_VALUE;
  if (!CommOps.SetCommTimeouts(handle_, &t)) {
    const int code = lastError();
    throw EComError("Error updating ComTimeouts", code, errorDetail(code));
  }
}

void TNexComPort::StartEventThread() {
  EventThread = TNexThread::Spawn<TComEventThread>(
      true, this, [this](TComEventThread* thread, uint32_t events) { EventDispatcher(thread, events); });
  EventThread->Start();
}

void TNexComPort::StopEventThread() {
  if (!EventThread) return;
  EventThread->Kill();
  EventThread.reset();
}

void TNexComPort::ApplySettings() {
  if (!open_) return;
  const THandle h = handle_;
  TDCB dcb;
  if (!CommOps.GetCommState(h, &dcb)) {
    const int code = lastError();
    throw EComError("Error updating DataControlBlock", code, errorDetail(code));
  }
  dcb.BaudRate = BaudrateValue(baudRate_);
  dcb.Parity = parity_;
  dcb.StopBits = stopbits_;
  dcb.ByteSize = static_cast<uint8_t>(4 + databits_);
  dcb.XonChar = eventChars_.XonChar();
  dcb.XoffChar = eventChars_.XoffChar();
  dcb.ErrorChar = eventChars_.ErrorChar();
  dcb.EofChar = eventChars_.EofChar();
  dcb.EvtChar = eventChars_.EvtChar();
  dcb.XonLim = dcb.XoffLim = static_cast<uint16_t>(readBufSize_ / 4);
  // One kind of flow control at a time; each sets its two-bit DTR or RTS
  // control field to handshake rather than adding to what was there.
  switch (flowControl_) {
    case fcNone: dcb.Flags = 0; break;
    case fcCTS: dcb.Flags = (dcb.Flags & ~FlowControlBits) | DCB_OUTX_CTS | DCB_RTS_HANDSHAKE; break;
    case fcDTR: dcb.Flags = (dcb.Flags & ~FlowControlBits) | DCB_OUTX_DSR | DCB_DTR_HANDSHAKE; break;
    case fcSoftware: dcb.Flags = (dcb.Flags & ~FlowControlBits) | DCB_OUTX | DCB_INX; break;
    case fcDefault: break;
  }
  static constexpr uint32_t optionBits[] = {DCB_PARITY, DCB_DSR_SENSITIVITY, DCB_TX_CONTINUE_ON_XOFF, DCB_ERROR_CHAR,
                                            DCB_NULL};
  for (int o = coParityCheck; o <= coNullStrip; ++o)
    dcb.Flags = options_.Contains(static_cast<TComOption>(o)) ? dcb.Flags | optionBits[o] : dcb.Flags & ~optionBits[o];
  if (!CommOps.SetCommState(h, &dcb)) {
    const int code = lastError();
    throw EComError("Error updating DataControlBlock", code, errorDetail(code));
  }
  dcb_ = dcb;
  const double stopBits = stopbits_ == sb10 ? 1 : stopbits_ == sb15 ? 1.5 : 2;
  bitsPerChar_ = dcb.ByteSize + stopBits + (dcb.Parity != 0 ? 1 : 0) + 1;
  charTime_ = bitsPerChar_ * 1000.0 / dcb.BaudRate;
}

void TNexComPort::EventDispatcher(TComEventThread*, uint32_t events) {
  uint32_t errs = 0;
  TComStat stat;
  if (CommOps.ClearCommError(handle_, &errs, &stat)) errors_ |= errs;
  if ((events & EV_BREAK) && OnBreak) OnBreak(this);
  if ((events & EV_CTS) && OnCts) OnCts(this);
  if ((events & EV_DSR) && OnDsr) OnDsr(this);
  if ((events & EV_ERR) && OnError) OnError(this, static_cast<int>(errs));
  if ((events & EV_RING) && OnRing) OnRing(this);
  if ((events & EV_RLSD) && OnRlsd) OnRlsd(this);
  if ((events & EV_RXCHAR) && stat.InQue > 0 && OnRxChar) OnRxChar(this, static_cast<int>(stat.InQue));
  if ((events & EV_RXFLAG) && OnRxFlag) OnRxFlag(this);
  if ((events & EV_TXEMPTY) && OnTxEmpty) OnTxEmpty(this);
}

bool TNexComPort::modemBit(uint32_t bit) {
  uint32_t status = 0;
  return open_ && CommOps.GetCommModemStatus(handle_, &status) && (status & bit);
}

bool TNexComPort::holdBit(int bit) {
  if (!open_) return false;
  uint32_t errs = 0;
  TComStat stat;
  if (!CommOps.ClearCommError(handle_, &errs, &stat)) return false;
  errors_ |= errs;
  return (stat.HoldFlags >> bit) & 1;
}

void TNexComPort::PurgeInput() {
  if (open_) CommOps.PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
}

uint32_t TNexComPort::await(TOverlapped& ov, uint32_t timeoutMs, uint32_t abortFlag, const char* failure) {
  if (WaitForAny({ov.Event}, timeoutMs) != 0) CommOps.PurgeComm(handle_, abortFlag);
  uint32_t count = 0;
  if (!CommOps.GetOverlappedResult(handle_, &ov, &count, true) && lastError() != ERROR_OPERATION_ABORTED_CODE) {
    const int code = lastError();
    throw EComError(failure, code, errorDetail(code));
  }
  return count;
}

size_t TNexComPort::Write(const void* data, size_t count) {
  if (!open_) throw EComError("Port not open, unable to complete operation", -1);
  std::lock_guard<std::mutex> lock(writeMutex_);
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t total = 0;
  while (total < count) {
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(count - total, 1u << 20));
    uint32_t written = 0;
    if (!CommOps.WriteFile(handle_, bytes + total, chunk, &written, &writeOv_)) {
      const int code = lastError();
      if (code != static_cast<int>(ERROR_IO_PENDING_CODE))
        throw EComError("Error writing to the port", code, errorDetail(code));
      written = await(writeOv_, static_cast<uint32_t>(WriteTimeout), PURGE_TXABORT, "Error writing to the port");
    }
    total += written;
    if (written < chunk) break;
  }
  return total;
}

size_t TNexComPort::Read(void* data, size_t count) {
  if (!open_) throw EComError("Port not open, unable to complete operation", -1);
  std::lock_guard<std::mutex> lock(readMutex_);
  auto* bytes = static_cast<uint8_t*>(data);
  size_t total = 0;
  while (total < count) {
    const uint32_t chunk = static_cast<uint32_t>(std::min(count - total, sizeof readBuf_));
    uint32_t got = 0;
    if (!CommOps.ReadFile(handle_, readBuf_, chunk, &got, &readOv_)) {
      const int code = lastError();
      if (code != static_cast<int>(ERROR_IO_PENDING_CODE))
        throw EComError("Error reading from the port", code, errorDetail(code));
      got = await(readOv_, static_cast<uint32_t>(ReadTimeout), PURGE_RXABORT, "Error reading from the port");
    }
    std::copy_n(readBuf_, got, bytes + total);
    total += got;
    if (got < chunk) break;
  }
  return total;
}

std::string TNexComPort::errorDetail(int code) const {
  if (!platformOps() || code <= 0 || code >= static_cast<int>(ERROR_OPERATION_ABORTED_CODE)) return "";
  const std::string path = TSerialPortMap::DevicePath(comNumber_);
  std::string text = "COM" + std::to_string(comNumber_) + (path.empty() ? "" : " (" + path + ")") + ": " +
                     std::strerror(code);
  if (code == EIO || code == ENODEV || code == ENXIO)
    text += "; the connection to the device is lost (unplugged, or its other end closed)";
  return text + ".";
}

std::vector<int> ScanComPorts(const std::function<void(const std::string&)>& log) {
  std::vector<int> found;
  for (const auto& [number, path] : TSerialPortMap::Save()) {
    if (ProbeSerialDevice(path) != 0) continue;
    found.push_back(number);
    if (log) log("found COM" + std::to_string(number));
  }
  return found;
}
