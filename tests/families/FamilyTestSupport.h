#pragma once
// What the family tests share: waiting on the UI thread (the test's main
// thread) while workers call into it, and a temporary folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

// Waits until pred holds or timeoutMs passed, serving the calls workers
// queue for the UI thread meanwhile.
inline bool WaitUntil(const std::function<bool()>& pred, uint32_t timeoutMs = 30000) {
  TWin32Event never("", true, false);
  const uint32_t start = TimeGetTime();
  while (!pred()) {
    if (TimeGetTime() - start >= timeoutMs) return pred();
    WaitForAny({&never}, 2);
  }
  return true;
}

// Lets the UI thread serve the line for ms.
inline void Serve(uint32_t ms) {
  TWin32Event never("", true, false);
  WaitForAny({&never}, ms);
}

// A fresh folder (with trailing '/') removed with its contents at the end.
class TTempFolder {
public:
  TTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vindrel-families-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};
