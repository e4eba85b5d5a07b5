#pragma once
// What the fuzz targets share: a private folder for the files they read,
// frames built as the receive thread builds them, and a check that stops
// the run with a message when an invariant does not hold.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bus/BusTypes.h"

namespace fuzz {

// A folder of this process, removed at exit.
inline const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string t = (std::filesystem::temp_directory_path() / "vindrel-fuzz-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return std::filesystem::path(t);
  }();
  return folder;
}

inline std::string WriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = (Folder() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The received bytes in a fresh frame (at most what a frame holds).
inline void FillFrame(TFrameMsg& f, std::string_view bytes) {
  f.Clear();
  const size_t n = std::min(bytes.size(), static_cast<size_t>(FrameMsgSize));
  for (size_t i = 0; i < n; ++i) f.Bytes()[i] = static_cast<uint8_t>(bytes[i]);
  f.Count = static_cast<int>(n);
  f.SetLengthByte();
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
}

}  // namespace fuzz
