#pragma once
// The serial operations table. Every serial operation of the program goes
// through CommOps, which holds either the Linux implementation (termios and
// ioctl, LinuxCommOps.cpp) or the in-memory simulated line
// (NexCommSimulation.cpp). The logic above cannot tell them apart.
//
// The operations keep the contract the port logic was designed around:
// numbered ports, overlapped reads, writes and line-event waits that may
// complete later (last error ERROR_IO_PENDING, completion signalled on the
// request's event), a device control block, five time-out values, error bits
// and modem status bits.

#include <cstdint>
#include <string>

class TWin32Event;

using THandle = intptr_t;
constexpr THandle INVALID_HANDLE = -1;

constexpr uint32_t ERROR_SUCCESS_CODE = 0;
// A request cancelled by PurgeComm or CloseHandle.
constexpr uint32_t ERROR_OPERATION_ABORTED_CODE = 995;
// GetOverlappedResult without waiting on a request still in progress.
constexpr uint32_t ERROR_IO_INCOMPLETE_CODE = 996;
constexpr uint32_t ERROR_IO_PENDING_CODE = 997;
constexpr uint32_t FILE_TYPE_CHAR_CODE = 2;
// Other failures report the errno of the failing system call.

// ReadIntervalTimeout of this value with the read total time-outs 0: a read
// returns at once with what the input queue holds.
constexpr uint32_t MAXDWORD_VALUE = 0xFFFFFFFFu;

// Line-event bits (WaitCommEvent, SetCommMask).
enum : uint32_t {
  EV_RXCHAR = 0x0001,
  EV_RXFLAG = 0x0002,
  EV_TXEMPTY = 0x0004,
  EV_CTS = 0x0008,
  EV_DSR = 0x0010,
  EV_RLSD = 0x0020,
  EV_BREAK = 0x0040,
  EV_ERR = 0x0080,
  EV_RING = 0x0100,
};

// Error bits (ClearCommError).
enum : uint32_t {
  CE_RXOVER = 0x0001,
  CE_OVERRUN = 0x0002,
  CE_RXPARITY = 0x0004,
  CE_FRAME = 0x0008,
  CE_BREAK = 0x0010,
  CE_TXFULL = 0x0100,
  CE_IOE = 0x0400,
  CE_MODE = 0x8000,
};

// Modem status bits (GetCommModemStatus).
enum : uint32_t { MS_CTS_ON = 0x10, MS_DSR_ON = 0x20, MS_RING_ON = 0x40, MS_RLSD_ON = 0x80 };

// PurgeComm flags.
enum : uint32_t { PURGE_TXABORT = 1, PURGE_RXABORT = 2, PURGE_TXCLEAR = 4, PURGE_RXCLEAR = 8 };

// EscapeCommFunction codes.
enum : uint32_t {
  ESC_SETXOFF = 1, ESC_SETXON = 2, ESC_SETRTS = 3, ESC_CLRRTS = 4,
  ESC_SETDTR = 5, ESC_CLRDTR = 6, ESC_SETBREAK = 8, ESC_CLRBREAK = 9,
};

// Flag bits of the device control block.
enum : uint32_t {
  DCB_BINARY = 0x0001,
  DCB_PARITY = 0x0002,        // parity checking
  DCB_OUTX_CTS = 0x0004,      // CTS output flow control
  DCB_OUTX_DSR = 0x0008,      // DSR output flow control
  DCB_DTR_ENABLE = 0x0010,
  DCB_DTR_HANDSHAKE = 0x0020,
  DCB_DSR_SENSITIVITY = 0x0040,
  DCB_TX_CONTINUE_ON_XOFF = 0x0080,
  DCB_OUTX = 0x0100,          // XON/XOFF output control
  DCB_INX = 0x0200,           // XON/XOFF input control
  DCB_ERROR_CHAR = 0x0400,    // replace bytes with parity errors by ErrorChar
  DCB_NULL = 0x0800,          // discard null bytes
  DCB_RTS_ENABLE = 0x1000,
  DCB_RTS_HANDSHAKE = 0x2000,
  DCB_ABORT_ON_ERROR = 0x4000,
};

// Device control block: the line settings of a port.
struct TDCB {
  uint32_t BaudRate = 9600;  // bits per second
  uint32_t Flags = DCB_BINARY;
  uint16_t XonLim = 0;
  uint16_t XoffLim = 0;
  uint8_t ByteSize = 8;      // 4..8
  uint8_t Parity = 0;        // 0 none, 1 odd, 2 even, 3 mark, 4 space
  uint8_t StopBits = 0;      // 0 one, 1 one and a half, 2 two
  char XonChar = 17;
  char XoffChar = 19;
  char ErrorChar = 0;
  char EofChar = 0;
  char EvtChar = 13;
};

struct TCommTimeouts {
  uint32_t ReadIntervalTimeout = 0;
  uint32_t ReadTotalTimeoutMultiplier = 0;
  uint32_t ReadTotalTimeoutConstant = 0;
  uint32_t WriteTotalTimeoutMultiplier = 0;
  uint32_t WriteTotalTimeoutConstant = 0;
};

// Status block of ClearCommError. HoldFlags bits 0..4: CTS hold, DSR hold,
// RLSD hold, XOFF hold, XOFF sent.
struct TComStat {
  uint32_t HoldFlags = 0;
  uint32_t InQue = 0;
  uint32_t OutQue = 0;
};

// An asynchronous request. The caller owns it and its event (manual reset);
// the implementation signals the event when the request completes and keeps
// the result for GetOverlappedResult.
struct TOverlapped {
  TWin32Event* Event = nullptr;
  uint32_t Transferred = 0;  // filled in on completion
  uint32_t Status = 0;       // 0 done, ERROR_IO_PENDING_CODE in progress, else error
};

struct TCommConfig {
  uint32_t Size = 0;
  TDCB Dcb;
};

struct TCommProp {
  uint32_t MaxBaud = 0;
  uint32_t CurrentRxQueue = 0;
  uint32_t CurrentTxQueue = 0;
};

// One entry per operation, in the order the table has always had.
struct TCommOperations {
  uint32_t (*GetLastError)();
  // name is "\\.\COM" + port number; the port map gives the device path.
  THandle (*CreateFileA)(const char* name);
  bool (*CloseHandle)(THandle h);
  uint32_t (*GetFileType)(THandle h);
  bool (*GetOverlappedResult)(THandle h, TOverlapped* ov, uint32_t* transferred, bool wait);
  bool (*ReadFile)(THandle h, void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov);
  bool (*WriteFile)(THandle h, const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov);
  bool (*TransmitCommChar)(THandle h, char c);
  bool (*WaitCommEvent)(THandle h, uint32_t* eventMask, TOverlapped* ov);
  bool (*SetupComm)(THandle h, uint32_t inQueue, uint32_t outQueue);
  bool (*EscapeCommFunction)(THandle h, uint32_t function);
  bool (*PurgeComm)(THandle h, uint32_t flags);
  bool (*SetCommBreak)(THandle h);
  bool (*ClearCommBreak)(THandle h);
  bool (*ClearCommError)(THandle h, uint32_t* errors, TComStat* stat);
  bool (*GetCommConfig)(THandle h, TCommConfig* config, uint32_t* size);
  bool (*SetCommConfig)(THandle h, const TCommConfig* config, uint32_t size);
  bool (*GetCommMask)(THandle h, uint32_t* mask);
  // Ends a pending WaitCommEvent, which then reports no events: a thread
  // that stops waiting leaves no request behind that refers to it.
  bool (*SetCommMask)(THandle h, uint32_t mask);
  bool (*GetCommProperties)(THandle h, TCommProp* prop);
  bool (*GetCommModemStatus)(THandle h, uint32_t* status);
  bool (*GetCommState)(THandle h, TDCB* dcb);
  bool (*SetCommState)(THandle h, const TDCB* dcb);
  bool (*GetCommTimeouts)(THandle h, TCommTimeouts* timeouts);
  bool (*SetCommTimeouts)(THandle h, const TCommTimeouts* timeouts);
  // The calling thread does the port's I/O inside its own waits from now on
  // (on) or no longer: what arrives on the line then wakes it directly. One
  // thread at a time. False where the port has no such service (the
  // simulated line times its own events), which changes nothing.
  bool (*ServeInWaits)(THandle h, bool on);
};

// The process-wide table the port logic calls through.
extern TCommOperations CommOps;

// The Linux implementation (LinuxCommOps.cpp).
const TCommOperations& PlatformCommOps();

// "\\.\COM" + number.
std::string ComPortName(int number);
// The number after the 7-character prefix, or 0 when the name has none.
int ComPortNumber(const char* name);
