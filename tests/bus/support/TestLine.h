#pragma once
// Lines for the bus tests: a scripted instrument on the master side of a
// pseudo-terminal (the bus master opens the slave through the port map), a
// temporary folder, and a UI-thread wait that keeps serving calls.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Waits on the UI thread until pred holds or timeoutMs passed, serving the
// calls workers queue meanwhile. The result of pred at the end.
bool WaitUntil(const std::function<bool()>& pred, uint32_t timeoutMs = 10000);

// A fresh folder (with trailing '/') removed with its contents at the end.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// Reads a whole text file ("" when it is missing).
std::string ReadTextFile(const std::string& fileName);
std::vector<std::string> ReadLines(const std::string& fileName);

// An instrument on the master side of a pseudo-terminal. Requests end with
// EndChar; the script gives the answer to each (empty: silence). The answer
// is written AnswerDelayMs after the request.
class TPtyInstrument {
public:
  using TScript = std::function<std::string(const std::string& request)>;
  struct TRequest {
    std::string Text;  // without the end character
    std::chrono::steady_clock::time_point At;
    // When the instrument began to write its answer (none: not answered).
    std::optional<std::chrono::steady_clock::time_point> AnsweredAt;
  };

  TPtyInstrument();
  ~TPtyInstrument();
  TPtyInstrument(const TPtyInstrument&) = delete;
  TPtyInstrument& operator=(const TPtyInstrument&) = delete;

  // Maps the port number to the slave path for the serial layer.
  void AssignPort(int number);
  const std::string& SlavePath() const { return slavePath_; }

  void SetScript(TScript script);
  void SetEndChar(char c) { endChar_ = c; }
  // Requests framed otherwise than by EndChar: the length of the first
  // complete request at the start of the buffer (its bytes before it
  // included), or npos while it is not complete. The script gets it whole.
  using TFraming = std::function<size_t(const std::string& buffer)>;
  void SetFraming(TFraming framing);
  void SetAnswerDelayMs(uint32_t ms) { answerDelayMs_ = ms; }
  // Writes bytes to the line at once (unsolicited frames).
  void Write(const std::string& bytes);
  // Closes the master side, as an unplugged adapter would: the line hangs
  // up and the instrument answers no more.
  void HangUp();

  std::vector<TRequest> Requests() const;
  size_t RequestCount() const;
  bool WaitForRequests(size_t n, uint32_t timeoutMs = 10000) const;

private:
  void Run();
  void Stop();

  int master_ = -1;
  int slave_ = -1;  // kept open so the line does not hang up between opens
  int stopFd_ = -1;
  std::string slavePath_;
  std::atomic<char> endChar_{'\r'};
  std::atomic<uint32_t> answerDelayMs_{5};
  mutable std::mutex mutex_;
  TScript script_;
  TFraming framing_;
  std::vector<TRequest> requests_;
  std::thread thread_;
};
