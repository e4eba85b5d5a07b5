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

fs::path OwnSetupFolder(const fs::path& cfgFile) {
  fs::path p = cfgFile;
  return p.replace_extension().string() + "_devices";
}

namespace {

std::vector<size_t> LastToFirst(std::vector<size_t> selected, size_t count) {
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  std::erase_if(selected, [count](size_t i) { return i >= count; });
  std::reverse(selected.begin(), selected.end());
  return selected;
}

// The setup folder a configuration file names, read as the program reads it
// (relative to the file's folder); empty when the file names none.
fs::path NamedSetupFolder(const fs::path& cfg) {
  std::error_code ec;
  if (!fs::is_regular_file(cfg, ec)) return {};
  std::string stored;
  try {
    TIniFile ini(cfg.string());
    if (ini.ReadString("Main", "IniID") == "Vindrel Cfg File") stored = ini.ReadString("ComSocket1", "DevSetupPath");
  } catch (const EIniFileError&) {
    return {};
  }
  if (stored.empty()) return {};
  const fs::path p = StoredPath(stored);
  return p.is_relative() ? fs::absolute(cfg, ec).parent_path() / p : p;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
  // A trailing "/" leaves an empty last part.
  return ca.lexically_normal() / "" == cb.lexically_normal() / "";
}

}  // namespace

THistoryDelete::THistoryDelete(std::vector<std::string> recent, std::vector<std::string> inUse)
    : entries_(std::move(recent)), inUse_(std::move(inUse)) {}

fs::path THistoryDelete::FolderToDelete(const std::vector<std::string>& entries, size_t i) const {
  const fs::path cfg = entries[i];
  const fs::path dir = OwnSetupFolder(cfg);
  std::error_code ec;
  // A link could lead anywhere.
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return {};
  for (const std::string& used : inUse_)
    if (SameFolder(StoredPath(used), dir)) return {};
  for (size_t k = 0; k < entries.size(); ++k)
    if (k != i) {
      const fs::path named = NamedSetupFolder(entries[k]);
      if (!named.empty() && SameFolder(named, dir)) return {};
    }
  return dir;
}

std::vector<std::string> THistoryDelete::WhatGoes(std::vector<size_t> selected) const {
  std::vector<std::string> entries = entries_;
  std::vector<std::string> goes;
  for (size_t i : LastToFirst(std::move(selected), entries.size())) {
    goes.push_back(entries[i]);
    const fs::path dir = FolderToDelete(entries, i);
    if (!dir.empty()) goes.push_back(dir.string());
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return goes;
}

void THistoryDelete::Delete(std::vector<size_t> selected) {
  for (size_t i : LastToFirst(std::move(selected), entries_.size())) {
    const fs::path cfg = entries_[i];
    // Decided while the file still tells which folder it names.
    const fs::path dir = FolderToDelete(entries_, i);
    std::error_code ec;
    fs::remove(cfg, ec);
    if (ec) {
      if (OnCantDelete) OnCantDelete(cfg.string());
      continue;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    if (dir.empty()) continue;
    std::vector<fs::path> setups;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (IsDeviceSetupFile(it->path())) setups.push_back(it->path());
    for (const fs::path& f : setups) fs::remove(f, ec);
    if (fs::is_empty(dir, ec) && !ec) fs::remove(dir, ec);
  }
}
