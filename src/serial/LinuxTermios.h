#pragma once
// Line settings of a Linux terminal through termios2 (TCGETS2/TCSETS2), so
// that any rate can be set, not only the ones with a B-constant. Kept apart
// from <termios.h>, whose struct termios differs from the kernel's.

#include <cstdint>

struct TLineTermios {
  uint32_t BaudRate = 9600;
  uint8_t ByteSize = 8;   // 5..8
  uint8_t Parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
  bool TwoStopBits = false;
  bool RtsCts = false;      // CTS output flow control and RTS handshake
  bool XonXoffOut = false;  // IXON
  bool XonXoffIn = false;   // IXOFF
  bool ParityCheck = false; // INPCK
  char XonChar = 17;
  char XoffChar = 19;
};

// Each returns 0 or the errno of the failing call.
int ReadLineTermios(int fd, TLineTermios& settings);
// Writes the settings without waiting for pending output. A rate the driver
// cannot make within 3 %, or (with checkFrame) a byte size or parity it does
// not take, is refused with EINVAL. A pseudo-terminal has no frame on a wire
// and always reports 8 bits without parity: it is written without checkFrame.
int WriteLineTermios(int fd, const TLineTermios& settings, bool checkFrame);
// Raw bytes both ways, no software flow control, receiver on, modem control
// lines ignored for the hang-up (CLOCAL) and kept when the port is closed (no
// HUPCL). Hardware flow control and the rate stay as they are.
int MakeRawLine(int fd);
