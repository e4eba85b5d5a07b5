#pragma once
// The Linux serial operations (termios and ioctl). The table itself is
// PlatformCommOps() in CommOps.h; these are the helpers the port logic needs
// besides it.

#include <string>

// Tries a device the way CreateFileA opens it (open, lock, exclusive check)
// without changing its settings. 0 when it could be opened, else the errno.
int ProbeSerialDevice(const std::string& path);

// Which device port `number` is and why opening it failed with `err`, in
// plain words with what the operator can do about it.
std::string OpenErrorReason(int number, int err);
