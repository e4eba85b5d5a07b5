#include "app/HistoryDelete.h"

#include "app/Folders.h"
#include "recording/IniFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr size_t HeaderSize = 48;
constexpr std::string_view IdSuffix("-Device Structure File\x1a\0", 24);

uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

bool IsDeviceSetupFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size < HeaderSize) return false;
  std::ifstream in(file, std::ios::binary);
  unsigned char h[HeaderSize];
  if (!in.read(reinterpret_cast<char*>(h), HeaderSize)) return false;

  const size_t len = h[0];
  if (len < IdSuffix.size() + 1 || len > 27) return false;
  std::string_view id(reinterpret_cast<const char*>(h + 1), len);
  if (id.substr(len - IdSuffix.size()) != IdSuffix) return false;
  std::string_view family = id.substr(0, len - IdSuffix.size());
  for (char c : family)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '?') return false;
  for (size_t i = 1 + len; i < 28; ++i)
    if (h[i] != 0) return false;
  if (Le32(h + 28) != 1) return false;
  uintmax_t total = HeaderSize;
  for (size_t off = 32; off < HeaderSize; off += 4) total += Le32(h + off);
  return total == size;
}

THistoryDelete::THistoryDelete(std::vector<std::string> recent, fs::path dataPath)
    : entries_(std::move(recent)), dataPath_(std::move(dataPath)) {}

void THistoryDelete::Delete(std::vector<size_t> selected) {
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it >= entries_.size()) continue;
    const fs::path cfg = entries_[*it];
    std::string devSetupPath;
    std::error_code ec;
    if (fs::is_regular_file(cfg, ec)) {
      try {
        TIniFile ini(cfg.string());
        if (ini.ReadString("Main", "IniID") == "Vindrel Cfg File")
          devSetupPath = ini.ReadString("ComSocket1", "DevSetupPath");
      } catch (const EIniFileError&) {
        // Unreadable: the file can still go, its device folder is unknown.
      }
    }
    fs::remove(cfg, ec);
    if (ec) {
      if (OnCantDelete) OnCantDelete(cfg.string());
      continue;
    }
    if (!devSetupPath.empty()) DeleteDeviceSetups(cfg, devSetupPath);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

void THistoryDelete::DeleteDeviceSetups(const fs::path& cfgFile, const std::string& devSetupPath) {
  fs::path dir = StoredPath(devSetupPath);
  std::error_code ec;
  const fs::path cfgFolder = fs::absolute(cfgFile, ec).parent_path();
  if (dir.is_relative()) dir = cfgFolder / dir;
  if (!IsInsideFolder(dir, cfgFolder) && (dataPath_.empty() || !IsInsideFolder(dir, dataPath_)))
    return;
  // Never the folder of the configurations itself, nor one that holds it.
  if (fs::equivalent(dir, cfgFolder, ec) || IsInsideFolder(cfgFolder, dir)) return;
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return;

  std::vector<fs::path> setups;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (IsDeviceSetupFile(it->path())) setups.push_back(it->path());
  for (const fs::path& f : setups) fs::remove(f, ec);
  if (fs::is_empty(dir, ec) && !ec) fs::remove(dir, ec);
}
