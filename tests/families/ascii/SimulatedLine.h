#pragma once
// A recording of every frame the program puts on a simulated ASCII line.

#include <memory>
#include <string>
#include <vector>

#include "../FamilyTestSupport.h"
#include "bus/NexComSocket.h"
#include "serial/NexCommSimulation.h"

// Every frame written to a simulated line, with the rate it went out at.
// The line's instruments still answer. Used on the UI thread only.
class TWireRecorder {
public:
  struct TFrame {
    int Baud;
    std::string Text;  // without its line end
    int AnswerTimeOut = 0;  // the line's, for this frame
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
      frames_.push_back({baud, text, line->AnswerTimeOut.load()});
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
