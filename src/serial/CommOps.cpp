#include "serial/CommOps.h"

#include <cstdlib>
#include <cstring>

TCommOperations CommOps = PlatformCommOps();

std::string ComPortName(int number) { return "\\\\.\\COM" + std::to_string(number); }

int ComPortNumber(const char* name) {
  if (!name || std::strlen(name) <= 7) return 0;
  char* end = nullptr;
  const long n = std::strtol(name + 7, &end, 10);
  return (end && *end == '\0' && n > 0 && n <= 255) ? static_cast<int>(n) : 0;
}
