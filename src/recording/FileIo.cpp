#include "recording/FileIo.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Calls transfer(data + done, size - done, done) until all size bytes are done.
template <class Byte, class Transfer>
bool TransferAll(Byte* data, size_t size, Transfer transfer) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = transfer(data + done, size - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const void* data, size_t size) {
  return TransferAll(static_cast<const char*>(data), size,
                     [fd](const char* p, size_t n, size_t) { return ::write(fd, p, n); });
}

bool PreadAll(int fd, void* data, size_t size, off_t offset) {
  return TransferAll(static_cast<char*>(data), size, [fd, offset](char* p, size_t n, size_t done) {
    return ::pread(fd, p, n, offset + static_cast<off_t>(done));
  });
}

bool PwriteAll(int fd, const void* data, size_t size, off_t offset) {
  return TransferAll(static_cast<const char*>(data), size, [fd, offset](const char* p, size_t n, size_t done) {
    return ::pwrite(fd, p, n, offset + static_cast<off_t>(done));
  });
}
