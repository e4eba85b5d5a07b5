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
      if (instruments_.empty()) return line_->SimulateAnswer(written, answer, baud, delay, length);
      for (TJVSimulation* sim : instruments_) {
        if (const auto a = sim->Answer(request.Bytes)) {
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

private:
  TNexComSocket* line_ = nullptr;
  std::vector<THartRequest> requests_;
  std::vector<TJVSimulation*> instruments_;
};
