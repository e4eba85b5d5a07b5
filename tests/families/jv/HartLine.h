#pragma once
// A recording of every request the program puts on a simulated HART line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../FamilyTestSupport.h"
#include "HartBytes.h"
#include "bus/NexComSocket.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVsimulation.h"
#include "serial/NexCommSimulation.h"

// Puts v at data byte `at` of an answer frame (after its two status bytes)
// and makes its check byte fit again.
inline void SetAnswerFloat(std::string& answer, size_t at, float v) {
  size_t i = 0;
  while (i < answer.size() && static_cast<uint8_t>(answer[i]) == 0xFF) ++i;
  const bool isLong = (static_cast<uint8_t>(answer[i]) & 0x80) != 0;
  const size_t data = i + (isLong ? 6 : 2) + 4;  // command, count, two status bytes
  if (data + at + 4 >= answer.size()) return;
  answer.replace(data + at, 4, F(v));
  answer.back() = static_cast<char>(JVCheckByte(std::string_view(answer).substr(i, answer.size() - 1 - i)));
}

// Every request written to a simulated line. The devices' own simulated
// instruments answer, or instead the instruments given to UseInstruments.
// Used on the UI thread only.
class THartWire {
public:
  // Call before the line is opened: the recording starts with the first
  // frame the opening sends.
  void Attach(TNexComSocket& line) {
    line_ = &line;
    auto original = std::make_shared<TNotifyEvent>(line.OnOpenCom);
    line.OnOpenCom = [this, original](TNexComPort* port) {
      auto keep = original;  // the handler may end itself
      Install();
      if (*keep) (*keep)(port);
    };
  }
  // Records from now on (an open line).
  void Install() {
    RegisterSimAnswer(line_->ComNumber(), [this](const uint8_t* written, uint8_t* answer, int baud, int& delay,
                                                 int& length) {
      const THartRequest request = THartRequest::Of(std::string(reinterpret_cast<const char*>(written),
                                                                static_cast<size_t>(length)));
      requests_.push_back(request);
      if (Drop && Drop(request)) {
        length = 0;
        return -1;
      }
      if (instruments_.empty()) {
        const int result = line_->SimulateAnswer(written, answer, baud, delay, length);
        if (Rewrite && length > 0) {
          std::string a(reinterpret_cast<const char*>(answer), static_cast<size_t>(length));
          Rewrite(request, a);
          std::copy(a.begin(), a.end(), answer);
          length = static_cast<int>(a.size());
        }
        return result;
      }
      for (TJVSimulation* sim : instruments_) {
        if (auto a = sim->Answer(request.Bytes)) {
          if (Rewrite) Rewrite(request, *a);
          std::copy(a->begin(), a->end(), answer);
          length = static_cast<int>(a->size());
          delay = TJVSimulation::AnswerDelay;
          return 0;
        }
      }
      length = 0;
      return -1;
    });
  }
  void UseInstruments(std::vector<TJVSimulation*> instruments) { instruments_ = std::move(instruments); }

  size_t Count() const { return requests_.size(); }
  const THartRequest& operator[](size_t i) const { return requests_.at(i); }
  std::vector<int> Commands(size_t from = 0) const {
    std::vector<int> c;
    for (size_t i = from; i < requests_.size(); ++i) c.push_back(requests_[i].Cmd);
    return c;
  }
  // Requests that get no answer.
  std::function<bool(const THartRequest&)> Drop;
  // Changes an answer before it goes back (see SetAnswerFloat).
  std::function<void(const THartRequest&, std::string& answer)> Rewrite;

private:
  TNexComSocket* line_ = nullptr;
  std::vector<THartRequest> requests_;
  std::vector<TJVSimulation*> instruments_;
};
