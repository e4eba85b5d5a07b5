#include "views/LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "recording/FileIo.h"

std::string DatedFileName(const std::string& fileName, double date, const TFormatProfile& fp) {
  TFormatProfile underscored = fp;
  underscored.DateSeparator.assign(1, '_');
  const std::string text = FormatDateTime(fp.ShortDateFormat, date, underscored);
  const std::filesystem::path path(fileName);
  if (!path.has_extension())
    return fileName + text;
  const std::string ext = path.extension().string();
  return fileName.substr(0, fileName.size() - ext.size()) + text + ext;
}

std::string NameInFolder(const std::string& fileName, const std::string& folder) {
  if (fileName.empty() || folder.empty() || fileName.find('/') != std::string::npos)
    return fileName;
  return (std::filesystem::path(folder) / fileName).string();
}

namespace {

// Asks for the type alone: a query of the file's times (as fstat makes)
// obliges the next write to take a fine-grained time stamp, which costs a
// journal update of the inode per line on file systems that keep such
// stamps.
bool IsRegularFile(int fd) {
  struct statx sx;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE, &sx) == 0 && (sx.stx_mask & STATX_TYPE))
    return S_ISREG(sx.stx_mode);
  struct stat st{};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteFile(const std::string& fileName, const std::string& bytes, int flags, std::string& error) {
  // Non-blocking open: a pipe without a reader must not hang the window.
  const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | flags, 0644);
  if (fd < 0) {
    error = fileName + ": " + std::strerror(errno);
    return false;
  }
  bool ok = IsRegularFile(fd);
  if (!ok)
    error = fileName + ": not a regular file";
  else if (!WriteAll(fd, bytes.data(), bytes.size())) {
    error = fileName + ": " + std::strerror(errno);
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = fileName + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace

bool CreateLineFile(const std::string& fileName, const std::string& bytes, std::string& error) {
  return WriteFile(fileName, bytes, O_TRUNC, error);
}

bool AppendToLineFile(const std::string& fileName, const std::string& bytes, std::string& error) {
  return WriteFile(fileName, bytes, O_APPEND, error);
}
