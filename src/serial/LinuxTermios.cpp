// Only kernel headers here: <asm/termbits.h> defines its own struct termios,
// which clashes with the one of <termios.h>.
#include "serial/LinuxTermios.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace {

struct RateCode {
  uint32_t rate;
  unsigned code;
};

constexpr RateCode rateCodes[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

int getTermios(int fd, termios2& t) { return ioctl(fd, TCGETS2, &t) == 0 ? 0 : errno; }
int setTermios(int fd, const termios2& t) { return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno; }

uint32_t outputRate(const termios2& t) {
  const unsigned code = t.c_cflag & CBAUD;
  if (code != BOTHER)
    for (const RateCode& r : rateCodes)
      if (r.code == code) return r.rate;
  return t.c_ospeed;
}

}  // namespace

int ReadLineTermios(int fd, TLineTermios& s) {
  termios2 t{};
  if (const int err = getTermios(fd, t)) return err;
  s.BaudRate = outputRate(t);
  switch (t.c_cflag & CSIZE) {
    case CS5: s.ByteSize = 5; break;
    case CS6: s.ByteSize = 6; break;
    case CS7: s.ByteSize = 7; break;
    default: s.ByteSize = 8; break;
  }
  if (!(t.c_cflag & PARENB))
    s.Parity = 0;
  else if (t.c_cflag & CMSPAR)
    s.Parity = (t.c_cflag & PARODD) ? 3 : 4;
  else
    s.Parity = (t.c_cflag & PARODD) ? 1 : 2;
  s.TwoStopBits = t.c_cflag & CSTOPB;
  s.RtsCts = t.c_cflag & CRTSCTS;
  s.XonXoffOut = t.c_iflag & IXON;
  s.XonXoffIn = t.c_iflag & IXOFF;
  s.ParityCheck = t.c_iflag & INPCK;
  s.XonChar = static_cast<char>(t.c_cc[VSTART]);
  s.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
  return 0;
}

int WriteLineTermios(int fd, const TLineTermios& s, bool checkFrame) {
  if (s.BaudRate == 0 || s.ByteSize < 5 || s.ByteSize > 8 || s.Parity > 4) return EINVAL;
  termios2 t{};
  if (const int err = getTermios(fd, t)) return err;

  // Input rate 0 in CIBAUD: the same as the output rate.
  t.c_cflag &= ~(CBAUD | CIBAUD);
  t.c_cflag |= BOTHER;
  for (const RateCode& r : rateCodes)
    if (r.rate == s.BaudRate) {
      t.c_cflag = (t.c_cflag & ~CBAUD) | r.code;
      break;
    }
  t.c_ispeed = t.c_ospeed = s.BaudRate;

  static constexpr unsigned sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag = (t.c_cflag & ~CSIZE) | sizes[s.ByteSize - 5];
  t.c_cflag &= ~(PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  switch (s.Parity) {
    case 1: t.c_cflag |= PARENB | PARODD; break;
    case 2: t.c_cflag |= PARENB; break;
    case 3: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.TwoStopBits) t.c_cflag |= CSTOPB;
  if (s.RtsCts) t.c_cflag |= CRTSCTS;

  t.c_iflag &= ~(IXON | IXOFF | INPCK);
  if (s.XonXoffOut) t.c_iflag |= IXON;
  if (s.XonXoffIn) t.c_iflag |= IXOFF;
  if (s.ParityCheck) t.c_iflag |= INPCK;
  t.c_cc[VSTART] = static_cast<cc_t>(s.XonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(s.XoffChar);

  if (const int err = setTermios(fd, t)) return err;

  // The driver reports what it really does; a line at a rate far from the
  // asked one, or with another frame, would only produce garbage.
  termios2 back{};
  if (const int err = getTermios(fd, back)) return err;
  const uint32_t actual = outputRate(back);
  if (static_cast<uint64_t>(std::abs(static_cast<int64_t>(actual) - s.BaudRate)) * 100 > uint64_t{s.BaudRate} * 3)
    return EINVAL;
  constexpr unsigned frameBits = CSIZE | PARENB | PARODD | CMSPAR;
  if (checkFrame && (back.c_cflag & frameBits) != (t.c_cflag & frameBits)) return EINVAL;
  return 0;
}

int MakeRawLine(int fd) {
  termios2 t{};
  if (const int err = getTermios(fd, t)) return err;
  // A fresh terminal has IXON on, which would eat XON/XOFF bytes of binary
  // frames: software flow control is off until the settings ask for it.
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF | IXANY | IMAXBEL |
                 IGNPAR);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN | TOSTOP);
  t.c_cflag &= ~(CSIZE | PARENB | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return setTermios(fd, t);
}
