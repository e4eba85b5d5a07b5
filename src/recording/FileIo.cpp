#include "recording/FileIo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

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

namespace {

std::filesystem::path folderOf(const std::filesystem::path& p) {
  return p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
}

// The process id in a temporary file's name, or 0 when it is none of ours.
pid_t tempOwner(std::string_view name) {
  if (name.size() < 8 || name[0] != '.' || !name.ends_with(".tmp")) return 0;
  name.remove_suffix(4);
  const size_t counterDot = name.rfind('.');
  if (counterDot == std::string_view::npos || counterDot == 0) return 0;
  const std::string_view counter = name.substr(counterDot + 1);
  const size_t pidDot = name.rfind('.', counterDot - 1);
  if (pidDot == std::string_view::npos || pidDot == 0 || counter.empty()) return 0;
  const std::string_view pidText = name.substr(pidDot + 1, counterDot - pidDot - 1);
  unsigned n = 0;
  pid_t pid = 0;
  const auto digits = [](std::string_view t, auto& v) {
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size();
  };
  return digits(counter, n) && digits(pidText, pid) && pid > 0 ? pid : 0;
}

}  // namespace

int CreateTempBeside(const std::string& target, mode_t mode, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path p = target;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = (folderOf(p) / ("." + p.filename().string() + "." + std::to_string(::getpid()) + "." +
                           std::to_string(counter++) + ".tmp"))
               .string();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool ReplaceByTemp(const std::string& temp, const std::string& target) {
  bool ok = false;
  if (const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  if (const int dfd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);  // the rename itself; failure here loses nothing already written
    ::close(dfd);
  }
  return true;
}

int RemoveStaleTemps(const std::string& folder) {
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = tempOwner(it->path().filename().string());
    if (owner == 0 || owner == ::getpid() || !it->is_regular_file(ec)) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // still saving (or not ours to ask)
    removed += std::filesystem::remove(it->path(), ec) ? 1 : 0;
  }
  return removed;
}

int OpenRegularFile(const std::string& path, unsigned long long maxSize) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = ENODEV;
  else if (static_cast<unsigned long long>(st.st_size) > maxSize)
    err = EFBIG;
  else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    err = errno;
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
}

std::string OpenErrorText(int err) { return err == ENODEV ? "not a regular file" : std::strerror(err); }
