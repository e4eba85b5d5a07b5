#include "app/HistoryDelete.h"

#include "app/Folders.h"
#include "bus/DeviceSetupFile.h"
#include "recording/IniFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool IsDeviceSetupFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size < SetupHeaderSize) return false;
  std::ifstream in(file, std::ios::binary);
  std::array<uint8_t, SetupHeaderSize> bytes;
  if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
  TSetupFileHeader h;
  if (!TSetupFileHeader::Decode(bytes, h) || h.Version != 1) return false;
  // The family code stands before the common part of the identification.
  const std::string common = SetupFileIdent("");
  if (h.Ident.size() <= common.size() || !h.Ident.ends_with(common)) return false;
  for (size_t i = 0; i + common.size() < h.Ident.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(h.Ident[i]))) return false;
  // The rest of the identification field is zero in every file we write.
  for (size_t i = 1 + h.Ident.size(); i < SetupIdSize; ++i)
    if (bytes[i] != 0) return false;
  uintmax_t total = SetupHeaderSize;
  for (uint32_t block : h.BlockSize) total += block;
  return total <= size;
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
