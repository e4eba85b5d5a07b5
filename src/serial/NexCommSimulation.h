#pragma once
// The simulated serial line: the whole bus engine runs without hardware.
//
// SelectCommSimulation(true) fills CommOps with operations that emulate the
// ports 1..255 in memory. What is written to a port is handed to the answer
// provider registered for its number (on the UI thread); the answer comes back
// with the timing of a real line: the frame is "sent" (TXEMPTY), the
// instrument raises DSR and RLSD after AnswerDelay, the answer bytes arrive
// (at 2000 baud and below byte by byte, one RXCHAR each; faster in one piece),
// and the end of the answer drops the modem lines again (RXFLAG, DSR, RLSD).
// The handle of a simulated port is its number.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "serial/CommOps.h"
#include "serial/ThreadAccess.h"

constexpr int CommSimPortCount = 255;
// Size of each buffer of a simulated port (input, last write, answer).
constexpr int CommSimBufferSize = 16384;

class ECommSimulationError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Produces the answer of the instruments on a simulated port; runs on the UI
// thread. On entry length is the number of bytes written; on return it is the
// answer length (0 = nobody answers, at most CommSimBufferSize), and
// answerDelay (ms before the instrument raises its modem lines) may have been
// changed. The result is the provider's own (the bus master returns the
// index of the answering device) and is not used by the line.
using TSimAnswerProvider =
    std::function<int(const uint8_t* written, uint8_t* answer, int baud, int& answerDelay, int& length)>;
// Receives the simulated port's diagnostic lines; called from the line's own
// threads, so it must be thread-safe and must not wait for the UI thread.
using TSimLogSink = std::function<void(const std::string& text)>;

// Switches CommOps between the simulated and the platform operations. Only
// while no port is open.
void SelectCommSimulation(bool on);
bool CommSimulationSelected();

// Store (empty function: remove) the answer provider / log sink of a port.
// A port can only be opened while it has an answer provider. Removing the
// log sink waits for a line it is writing.
void RegisterSimAnswer(int port, TSimAnswerProvider provider);
void RegisterSimLog(int port, TSimLogSink sink);

// Stops every simulated port still open (program end). A line on one of
// them still closes normally; its port answers no more.
void KillCommSimulations();

// The states of a port's answer cycle. The values double as line-event bits,
// so a state is reported to a waiting WaitCommEvent through the event mask.
enum class TCommSimState : uint32_t {
  Idle = 0,
  TxEmpty = EV_TXEMPTY,                       // the written frame has been sent
  ModemOn = 0x80000000u | EV_DSR | EV_RLSD,   // the instrument raises DSR and RLSD
  RxChar = EV_RXCHAR,                         // answer bytes arriving
  FrameEnd = EV_RXFLAG | EV_DSR | EV_RLSD,    // end of answer, modem lines drop
  ReadDone = 0x80000000u,                     // complete a pending read
};

// One simulated port: records the requests of the port's users and runs the
// answer cycle on its own thread. Created by the simulated CreateFileA,
// stopped by CloseHandle.
class TCommSimObj : public TNexThread {
public:
  explicit TCommSimObj(int port);
  ~TCommSimObj() override;

  // Stops the cycle: later requests are ignored, pending ones forgotten (their
  // owners may free them once the port is closed).
  void Kill() override;

  int Port() const { return port_; }

  // The operations of the table, for this port; see NexCommSimulation.cpp.
  bool WriteFile(const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov);
  bool ReadFile(void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov);
  bool GetOverlappedResult(TOverlapped* ov, uint32_t* transferred);
  bool WaitCommEvent(uint32_t* eventMask, TOverlapped* ov);
  bool SetCommMask(uint32_t mask);
  uint32_t GetCommMask();
  bool EscapeCommFunction(uint32_t function);
  bool PurgeComm(uint32_t flags);
  bool ClearCommError(uint32_t* errors, TComStat* stat);
  uint32_t GetCommModemStatus();
  TDCB GetCommState();
  bool SetCommState(const TDCB& dcb);
  TCommTimeouts GetCommTimeouts();
  void SetCommTimeouts(const TCommTimeouts& timeouts);

protected:
  void Execute() override;

private:
  using Clock = std::chrono::steady_clock;

  // All below run under Lock. Stages are timed to the wire on a clock finer
  // than a millisecond: a fast line's stages last fractions of one.
  std::optional<Clock::time_point> WakeAt() const;
  void Schedule(double ms);
  // The step after the one that was due, ms after it.
  void ScheduleNext(double ms);
  bool Due() const;
  void RunDueStates();
  // The modem lines rising while the mask leaves out their line events: the
  // step signals nothing, so the thread need not wake for it.
  bool QuietStep() const;
  // The mask and the rate decide whether and when the thread wakes for a
  // pending ModemOn: it computes its wait again.
  void ModemOnTimingChanged();
  void RunState();
  void Signal(TCommSimState state);
  void Append(const uint8_t* bytes, uint32_t count);
  uint32_t Take(uint8_t* to, uint32_t count);
  void CompleteRead(uint32_t count, uint32_t status);
  void CompleteWrite(uint32_t status);
  void CompleteEventWait();
  // The instrument's wait before the modem lines and before the first byte.
  double CharWaitMs() const;
  // From the end of the request to the modem lines rising.
  double TurnaroundMs() const;
  void CheckActive() const;
  // A request to a port stopped by KillCommSimulations fails as on a device
  // that has gone (EIO), so that its line still closes.
  bool Gone() const;

  void OnWriteRequest();
  void Log(const std::string& text) const;

  const int port_;
  TCommSimState State = TCommSimState::Idle;
  uint32_t eventMask_ = 0;
  // Line events that happened while no wait was pending, for the next wait.
  uint32_t eventHistory_ = 0;
  uint32_t errors_ = 0;

  // The pending read, write and line-event wait (null: none). The last
  // record of each stays known to GetOverlappedResult after completion.
  uint8_t* readBuffer_ = nullptr;
  uint32_t readCount_ = 0;
  TOverlapped* readOv_ = nullptr;
  TOverlapped* lastReadOv_ = nullptr;
  TOverlapped* writeOv_ = nullptr;
  TOverlapped* lastWriteOv_ = nullptr;
  uint32_t* eventResult_ = nullptr;
  TOverlapped* eventOv_ = nullptr;
  TOverlapped* lastEventOv_ = nullptr;

  std::array<uint8_t, CommSimBufferSize> input_{};
  std::array<uint8_t, CommSimBufferSize> write_{};
  std::array<uint8_t, CommSimBufferSize> answer_{};
  // The written frame as handed to the answer provider.
  std::vector<uint8_t> asked_;
  uint32_t inCount_ = 0;
  uint32_t writeCount_ = 0;
  uint32_t answerLength_ = 0;
  uint32_t answerPos_ = 0;

  // Line states asked for through EscapeCommFunction; they do not change
  // what the instrument does.
  bool rts_ = false;
  bool dtr_ = false;
  bool xoff_ = false;
  bool break_ = false;
  uint32_t modemStatus_ = 0;

  TDCB dcb_;
  double CharTime;  // ms per character, ten bits each
  int AnswerDelay = 20;
  TCommTimeouts timeouts_;

  // When the next state of the cycle runs; none while idle.
  std::optional<Clock::time_point> due_;
  // The frame last written still waits for its answer; counts the frames so
  // that an answer to an older one is dropped.
  bool answerPending_ = false;
  // When the frame was sent, while its answer is still being asked for.
  Clock::time_point sentAt_;
  uint64_t writeSeq_ = 0;
  bool active_ = true;
  // Wakes the thread to compute its wait again (a read scheduled its
  // completion, the mask or the rate changed).
  TWin32Event reschedule_{"", false, false};
  TWin32Event writeRequest_{"", false, false};
};
