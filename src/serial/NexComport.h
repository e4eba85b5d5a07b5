#pragma once
// The serial port component: one numbered port, its line settings, its modem
// control lines, and the event thread that hands line events to the UI
// thread. Every serial operation goes through CommOps, so the simulated line
// can stand in for a real port.

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/CommOps.h"
#include "serial/ThreadAccess.h"

// A failure of the port: the text is followed by " (Error: %d) " with the
// system error (-1 where none applies) and, where known, what it means.
class EComError : public std::runtime_error {
public:
  EComError(const std::string& text, int code, const std::string& detail = "");
  int ErrorCode;
};

// ---------------------------------------------------------------- baud rates

enum TBaudrate : uint8_t {
  br110, br300, br600, br1200, br2400, br4800, br9600, br14400,
  br19200, br38400, br56000, br57600, br115200, br128000, br230400, br256000,
};
constexpr int BaudrateCount = 16;

uint32_t BaudrateValue(TBaudrate rate);

// "Wrong Baudrate": a device's rate from a file that is not in the table.
class EWrongBaudRate : public std::runtime_error {
public:
  EWrongBaudRate() : std::runtime_error("Wrong Baudrate") {}
};
// A device's rate from a file; throws EWrongBaudRate when not in the table.
TBaudrate DeviceBaudrate(uint32_t bitsPerSecond);
// A line's rate from a file; a rate not in the table selects br256000.
TBaudrate LineBaudrate(uint32_t bitsPerSecond);

// ---------------------------------------------------------------- settings

enum TParity : uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : uint8_t { sb10, sb15, sb20 };
enum TDatabits : uint8_t { da4, da5, da6, da7, da8 };
enum TFlowControl : uint8_t { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
enum TComOption : uint8_t { coParityCheck, coDsrSensitivity, coIgnoreXOff, coErrorChar, coNullStrip };
enum TComEventType : uint8_t { evBreak, evCts, evDsr, evError, evRing, evRlsd, evRxChar, evRxFlag, evTxEmpty };

// A set of the members of a small enumeration.
template <class E>
class TSmallSet {
public:
  TSmallSet() = default;
  TSmallSet(std::initializer_list<E> members) {
    for (E e : members) Include(e);
  }
  bool Contains(E e) const { return bits_ & bit(e); }
  void Include(E e) { bits_ |= bit(e); }
  void Exclude(E e) { bits_ &= ~bit(e); }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const TSmallSet&) const = default;

private:
  static uint32_t bit(E e) { return 1u << static_cast<unsigned>(e); }
  uint32_t bits_ = 0;
};
using TComOptions = TSmallSet<TComOption>;
using TComEventTypes = TSmallSet<TComEventType>;

// The line-event bits of a set of events.
uint32_t ComEventMask(TComEventTypes events);

// Error bits of ClearCommError rendered for a failed transfer: each set bit
// of 0..15, lowest first, as its name followed by ",".
std::string ComErrorText(uint32_t errors);

class TNexComPort;

// The special characters of a port. Changing one applies the settings of
// its port again.
class TComEventChars {
public:
  explicit TComEventChars(TNexComPort* port) : port_(port) {}
  TComEventChars(const TComEventChars&) = delete;
  // Copies the five characters.
  TComEventChars& operator=(const TComEventChars& other);
  void Assign(const TComEventChars& other) { *this = other; }

  char XonChar() const { return xon_; }
  char XoffChar() const { return xoff_; }
  char ErrorChar() const { return error_; }
  char EofChar() const { return eof_; }
  char EvtChar() const { return evt_; }
  void SetXonChar(char c) { set(xon_, c); }
  void SetXoffChar(char c) { set(xoff_, c); }
  void SetErrorChar(char c) { set(error_, c); }
  void SetEofChar(char c) { set(eof_, c); }
  void SetEvtChar(char c) { set(evt_, c); }

private:
  void set(char& field, char c);
  TNexComPort* port_;
  char xon_ = 17;
  char xoff_ = 19;
  char error_ = 0;
  char eof_ = 0;
  char evt_ = 13;
};

// ---------------------------------------------------------------- event thread

class TComEventThread;
using TComEventCallback = std::function<void(TComEventThread* thread, uint32_t events)>;

// Waits for line events of the port and runs the callback with them on the
// UI thread. A lost line is reported once (EComError through
// HandleException) and ends the thread.
class TComEventThread : public TNexThread {
public:
  // Create with TNexThread::Spawn<TComEventThread>(true, port, callback).
  // Sets the port's event mask and purges both directions before it returns.
  TComEventThread(TNexComPort* port, TComEventCallback callback);

protected:
  void Execute() override;
  // Purges both directions, ignoring a line that is gone.
  void PurgeLine();
  // What the operator is told of a line that is gone (code: the error).
  EComError LostLineError(int code) const;

  TNexComPort* Port;
  THandle ComHandle;
  TWin32Event Event{"", true, false};
  TOverlapped Overlapped;
  TComEventCallback Callback;
  uint32_t EM;         // event mask copied from the port
  uint32_t EventBits;  // what the last wait reported
};

// ---------------------------------------------------------------- port

using TNotifyEvent = std::function<void(TNexComPort* sender)>;
using TComErrorEvent = std::function<void(TNexComPort* sender, int errors)>;
using TComRxCharEvent = std::function<void(TNexComPort* sender, int count)>;

class TNexComPort {
public:
  TNexComPort();
  // Closes the port. A subclass that overrides ClosePort closes itself in
  // its own destructor.
  virtual ~TNexComPort();
  TNexComPort(const TNexComPort&) = delete;
  TNexComPort& operator=(const TNexComPort&) = delete;

  int ComNumber() const { return comNumber_; }
  void SetComNumber(int value);
  TBaudrate BaudRate() const { return baudRate_; }
  virtual void SetBaudRate(TBaudrate value);
  TParity Parity() const { return parity_; }
  void SetParity(TParity value);
  TStopbits Stopbits() const { return stopbits_; }
  void SetStopbits(TStopbits value);
  TDatabits Databits() const { return databits_; }
  void SetDatabits(TDatabits value);
  TFlowControl FlowControl() const { return flowControl_; }
  void SetFlowControl(TFlowControl value);
  TComOptions Options() const { return options_; }
  void SetOptions(TComOptions value);
  TComEventTypes MonitorEvents() const { return monitorEvents_; }
  void SetMonitorEvents(TComEventTypes value);
  int ReadBufSize() const { return readBufSize_; }
  void SetReadBufSize(int value);
  int WriteBufSize() const { return writeBufSize_; }
  void SetWriteBufSize(int value);
  // Used by the bus master as its waits for the end of a response and of
  // sending, and by Read and Write here.
  int ReadTimeout = 2000;
  int WriteTimeout = 2000;
  TComEventChars& EventChars() { return eventChars_; }

  bool DTR() const { return dtr_; }
  void SetDTR(bool value);
  bool RTS() const { return rts_; }
  void SetRTS(bool value);
  bool LINEBREAK() const { return lineBreak_; }
  void SetLINEBREAK(bool value);
  bool XON() const { return xon_; }
  void SetXON(bool value);

  bool Open() const { return open_; }
  void SetOpen(bool value);
  THandle ComHandle() const { return handle_; }

  // Modem status; false when closed or when it cannot be read.
  bool CTS() { return modemBit(MS_CTS_ON); }
  bool DSR() { return modemBit(MS_DSR_ON); }
  bool RING() { return modemBit(MS_RING_ON); }
  bool RLSD() { return modemBit(MS_RLSD_ON); }
  // Transmit-hold status; false when closed.
  bool CtsHold() { return holdBit(0); }
  bool DsrHold() { return holdBit(1); }
  bool RlsdHold() { return holdBit(2); }
  bool XoffHold() { return holdBit(3); }
  bool XOffSent() { return holdBit(4); }

  // Every error bit the port has reported since it was created.
  uint32_t Errors() const { return errors_; }
  double BitsPerChar() const { return bitsPerChar_; }
  // Milliseconds needed to send one character.
  double CharTime() const { return charTime_; }

  // Writes the bytes, waiting up to WriteTimeout; returns how many went out.
  size_t Write(const void* data, size_t count);
  // Takes up to count bytes from the input queue; returns how many.
  size_t Read(void* data, size_t count);
  // Abort and clear the receive side.
  void PurgeInput();
  // The line-control step (EscapeCommFunction).
  void EscapeComm(uint32_t function);

  // The port lock, also the bus master's lock and that of its thread list.
  void Lock() { portLock_.lock(); }
  void Unlock() { portLock_.unlock(); }
  TPadlock& PortLock() { return portLock_; }

  // Line events; they run on the UI thread.
  TNotifyEvent OnBreak, OnCts, OnDsr, OnRing, OnRlsd, OnRxFlag, OnTxEmpty;
  TComErrorEvent OnError;
  TComRxCharEvent OnRxChar;

protected:
  virtual void SetTimeouts();
  virtual void OpenPort();
  virtual void ClosePort();
  virtual void CreateHandle();
  virtual void StartEventThread();
  virtual void StopEventThread();

  // Reads, changes and writes the control block (only when open); the
  // character timing follows only what the port took.
  void ApplySettings();
  // A setting the port refuses is not kept: the previous one stays, and the
  // next change to the same value tries again.
  template <class T>
  void ChangeSetting(T& field, T value) {
    if (value == field) return;
    const T previous = field;
    field = value;
    try {
      ApplySettings();
    } catch (...) {
      field = previous;
      throw;
    }
  }
  // Runs on the UI thread with the events the event thread received.
  void EventDispatcher(TComEventThread* thread, uint32_t events);
  // "Port already assigned (open)" when open and the value changes.
  void CheckClosedFor(bool changes) const;
  uint32_t EventMask() const { return eventMask_; }
  bool Closing() const { return closing_; }
  const TDCB& Dcb() const { return dcb_; }

  std::shared_ptr<TComEventThread> EventThread;

private:
  friend class TComEventChars;
  friend class TComEventThread;
  bool modemBit(uint32_t bit);
  bool holdBit(int bit);
  // Waits up to timeoutMs for a request of this port to complete; after a
  // time-out the request is aborted. Returns the byte count; throws when the
  // request failed.
  uint32_t await(TOverlapped& ov, uint32_t timeoutMs, uint32_t abortFlag, const char* failure);
  std::string errorDetail(int code) const;

  int comNumber_ = 1;
  TBaudrate baudRate_ = br19200;
  TParity parity_ = paNone;
  TStopbits stopbits_ = sb10;
  TDatabits databits_ = da8;
  TFlowControl flowControl_ = fcDefault;
  TComOptions options_;
  TComEventTypes monitorEvents_;
  int readBufSize_ = 1024;
  int writeBufSize_ = 1024;
  TComEventChars eventChars_{this};
  bool dtr_ = false;
  bool rts_ = false;
  bool lineBreak_ = false;
  bool xon_ = false;

  std::atomic<bool> open_{false};
  std::atomic<THandle> handle_{INVALID_HANDLE};
  TDCB dcb_;
  std::atomic<uint32_t> errors_{0};
  TPadlock portLock_;
  uint32_t eventMask_ = 0;
  std::atomic<bool> closing_{false};
  std::atomic<double> bitsPerChar_{10};
  std::atomic<double> charTime_{10000.0 / 19200};
  // Read and Write keep their requests and the read buffer here: a request
  // completed late after a time-out still finds them.
  std::mutex readMutex_, writeMutex_;
  TWin32Event readEvent_{"", true, false};
  TWin32Event writeEvent_{"", true, false};
  TOverlapped readOv_, writeOv_;
  uint8_t readBuf_[4096];
};

// The start-up scan: every mapped port number that can be opened now,
// ascending; "found COM" + number goes to the log for each. The devices found
// on the system get their numbers first:
//   TSerialPortMap::AddFoundDevices(TSerialPortMap::FindDevices()).
// A device is only opened and closed; its settings stay as they are.
std::vector<int> ScanComPorts(const std::function<void(const std::string&)>& log);
