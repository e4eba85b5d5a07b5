// A short run on the simulated line: one small instrument on port 1 answers
// a few requests; the program prints what the line reports and when.
//
// The instrument answers "?I" with its identity and "?T" with its target
// temperature; a request with an address in front ("07?T") is for another
// instrument, so nobody answers it; anything else gets "*".

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "serial/CommOps.h"
#include "serial/NexCommSimulation.h"
#include "serial/ThreadAccess.h"

namespace {

constexpr int Port = 1;
constexpr uint32_t AnswerTimeoutMs = 500;

// The simulated instrument. Runs on the UI thread (here: the main thread,
// which serves the line's calls while it waits for line events).
class TDemoInstrument {
public:
  int Answer(const uint8_t* written, uint8_t* answer, int& answerDelay, int& length) {
    std::string request(written, written + length);
    while (!request.empty() && (request.back() == '\r' || request.back() == '\n')) request.pop_back();
    std::string reply;
    if (request == "?I") {
      reply = "!I DEMO-PYRO 1.0";
    } else if (request == "?T") {
      // A bounded random walk around 230 °C.
      temperature_ += step_(random_);
      temperature_ = std::min(std::max(temperature_, 200.0), 260.0);
      char text[32];
      std::snprintf(text, sizeof text, "!T%6.1f", temperature_);
      reply = text;
    } else if (request.size() >= 2 && std::isdigit(static_cast<unsigned char>(request[0]))) {
      length = 0;  // addressed to another instrument
      return -1;
    } else {
      reply = "*";
    }
    reply += "\r\n";
    answerDelay = 15;  // the instrument thinks for a moment before it answers
    length = static_cast<int>(reply.size());
    std::copy(reply.begin(), reply.end(), answer);
    return 0;
  }

private:
  double temperature_ = 230.0;
  std::mt19937 random_{std::random_device{}()};
  std::uniform_real_distribution<double> step_{-1.5, 1.5};
};

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c < 32 || c > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out;
}

class TDemoLine {
public:
  explicit TDemoLine(THandle h) : h_(h) {}

  bool SetBaud(uint32_t baud) {
    TDCB dcb;
    if (!CommOps.GetCommState(h_, &dcb)) return false;
    dcb.BaudRate = baud;
    baud_ = baud;
    return CommOps.SetCommState(h_, &dcb);
  }

  // Sends one request and prints how the answer came back.
  void Request(const std::string& request) {
    std::printf(">> \"%s\" at %u baud\n", printable(request).c_str(), baud_);
    const std::string frame = request + "\r\n";
    const uint32_t start = TimeGetTime();
    ArmWait();
    CommOps.WriteFile(h_, frame.data(), static_cast<uint32_t>(frame.size()), nullptr, &writeOv_);

    int rxEvents = 0;
    uint32_t firstRx = 0, lastRx = 0;
    for (;;) {
      if (WaitForAny({&eventDone_}, AnswerTimeoutMs) != 0) {
        std::printf("   +%4u ms  no answer within %u ms\n", TimeGetTime() - start, AnswerTimeoutMs);
        break;
      }
      const uint32_t at = TimeGetTime() - start;
      const uint32_t bits = eventBits_;
      ArmWait();
      if (bits & EV_TXEMPTY) std::printf("   +%4u ms  request sent\n", at);
      if ((bits & (EV_DSR | EV_RLSD)) && !(bits & EV_RXFLAG))
        std::printf("   +%4u ms  instrument raises DSR and RLSD\n", at);
      if (bits & EV_RXCHAR) {
        if (rxEvents++ == 0) firstRx = at;
        lastRx = at;
      }
      if (bits & EV_RXFLAG) {
        if (rxEvents == 1)
          std::printf("   +%4u ms  answer arrived in one piece\n", firstRx);
        else
          std::printf("   +%4u ms  answer arrived byte by byte: %d line events until +%u ms\n", firstRx, rxEvents,
                      lastRx);
        std::printf("   +%4u ms  end of answer, modem lines down\n", at);
        PrintAnswer();
        break;
      }
    }
  }

private:
  void ArmWait() { CommOps.WaitCommEvent(h_, &eventBits_, &eventOv_); }

  void PrintAnswer() {
    TComStat stat;
    CommOps.ClearCommError(h_, nullptr, &stat);
    std::vector<uint8_t> bytes(stat.InQue);
    uint32_t read = 0;
    CommOps.ReadFile(h_, bytes.data(), stat.InQue, &read, &readOv_);
    std::printf("   << \"%s\" (%u bytes)\n", printable(std::string(bytes.begin(), bytes.begin() + read)).c_str(),
                read);
  }

  THandle h_;
  uint32_t baud_ = 9600;
  TWin32Event eventDone_{"", true, false}, readDone_{"", true, false}, writeDone_{"", true, false};
  TOverlapped eventOv_{&eventDone_}, readOv_{&readDone_}, writeOv_{&writeDone_};
  uint32_t eventBits_ = 0;
};

int run() {
  SelectCommSimulation(true);
  TDemoInstrument instrument;
  RegisterSimAnswer(Port, [&](const uint8_t* written, uint8_t* answer, int, int& answerDelay, int& length) {
    return instrument.Answer(written, answer, answerDelay, length);
  });

  const THandle h = CommOps.CreateFileA(ComPortName(Port).c_str());
  if (h == INVALID_HANDLE) {
    std::fprintf(stderr, "vindrel-demo: cannot open the simulated port %d (error %u)\n", Port, CommOps.GetLastError());
    return 1;
  }
  std::printf("Simulated line on port %d, one instrument.\n\n", Port);
  CommOps.SetCommMask(h, EV_TXEMPTY | EV_DSR | EV_RLSD | EV_RXCHAR | EV_RXFLAG);
  {
    TDemoLine line(h);
    line.SetBaud(9600);
    for (const char* request : {"?I", "?T", "?T", "?X", "07?T"}) {
      line.Request(request);
      std::printf("\n");
    }
    // Slow lines deliver the answer one character at a time.
    line.SetBaud(1200);
    line.Request("?T");
  }
  CommOps.CloseHandle(h);
  RegisterSimAnswer(Port, nullptr);
  KillCommSimulations();
  SelectCommSimulation(false);
  return 0;
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vindrel-demo: %s\n", e.what());
    return 1;
  }
}
