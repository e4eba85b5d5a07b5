#pragma once
// Helpers of the family tests on the simulated line: waiting on the UI
// thread (the test's main thread) while workers call into it, and a
// recording of every frame the program puts on the line.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"
#include "serial/ThreadAccess.h"
#include "serial/UiDispatcher.h"

// Waits until pred holds or timeoutMs passed, serving the calls workers
// queue for the UI thread meanwhile.
inline bool WaitUntil(const std::function<bool()>& pred, uint32_t timeoutMs = 20000) {
  TWin32Event never("", true, false);
  const uint32_t start = TimeGetTime();
  while (!pred()) {
    if (TimeGetTime() - start >= timeoutMs) return pred();
    WaitForAny({&never}, 2);
  }
  return true;
}

// Every frame written to a simulated line, with the rate it went out at.
// The line's instruments still answer. Used on the UI thread only.
class TWireRecorder {
public:
  struct TFrame {
    int Baud;
    std::string Text;  // without its line end
  };

  // Call before the line is opened: the recording starts with the first
  // frame the opening sends.
  void Attach(TNexComSocket& line) {
    line_ = &line;
    auto original = std::make_shared<TNotifyEvent>(line.OnOpenCom);
    line.OnOpenCom = [this, original](TNexComPort* port) {
      // The handler may end itself: keep it alive while it runs.
      auto keep = original;
      Install();
      if (*keep) (*keep)(port);
    };
  }

  // Records from now on (an open line).
  void Install() {
    TNexComSocket* line = line_;
    RegisterSimAnswer(line->ComNumber(), [this, line](const uint8_t* written, uint8_t* answer, int baud,
                                                      int& delay, int& length) {
      std::string text(reinterpret_cast<const char*>(written), static_cast<size_t>(length));
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
      frames_.push_back({baud, text});
      return line->SimulateAnswer(written, answer, baud, delay, length);
    });
  }

  const std::vector<TFrame>& Frames() const { return frames_; }
  size_t Count() const { return frames_.size(); }
  // The texts from frame `from` on.
  std::vector<std::string> Texts(size_t from = 0) const {
    std::vector<std::string> t;
    for (size_t i = from; i < frames_.size(); ++i) t.push_back(frames_[i].Text);
    return t;
  }

private:
  TNexComSocket* line_ = nullptr;
  std::vector<TFrame> frames_;
};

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
