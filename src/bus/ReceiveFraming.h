#pragma once
// Receive framing as a state machine without threads or a clock: the receive
// thread feeds it line events, received bytes and clock readings, and it
// tells its sink what follows for the bus master's events and the port.
// Frames are cut by the line's frame end mode; the record being received is
// the machine's, records to continue with come from its driver.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "bus/BusTypes.h"

// n characters in ms: n x charTime rounded (halves to even) + 1.
inline uint32_t CharsToMs(uint32_t n, double charTime) {
  return static_cast<uint32_t>(std::nearbyint(n * charTime)) + 1;
}

// v in `digits` upper-case hex digits, for the log.
std::string HexDigits(uint32_t v, int digits);

// The line's settings as they stand at each step.
struct TFramingLine {
  TFrameEndMode Mode = feEventChar;
  bool FullDuplex = false;
  uint8_t EvtChar = 13;
  uint32_t MaxFrameSize = 255;
  uint32_t MaxBusyTime = 2000;
  double CharTime = 1;  // ms per character
  // The family's check, if it installed one (time-out mode).
  const TFrameCompleteCheck* CompleteCheck = nullptr;
};

// What the machine's steps lead to outside it.
class TFramingSink {
public:
  // A frame holds the bus: it counts as free again from freeFrom at the latest.
  virtual void BusTaken(uint32_t freeFrom) = 0;
  virtual void BusFreed(uint32_t now) = 0;
  virtual void FrameStarted(uint32_t now) = 0;
  // Sending has finished (transmit-empty, or its time has run out).
  virtual void SendingEnded() = 0;
  // The running frame has ended: EndFrame and FinishFrame complete it.
  virtual void FrameEnded() = 0;
  virtual void ClearReceiveSide(bool abort) = 0;
  // Bytes the port holds that have not been read.
  virtual uint32_t InQueue() = 0;
  virtual bool LogAbove(int above) const = 0;
  virtual void WriteLog(const std::string& text) const = 0;

protected:
  ~TFramingSink() = default;
};

class TReceiveFraming {
public:
  TReceiveFraming(TFramingSink& sink, TFrameMsg* receiving) : sink_(sink), receiving_(receiving) {}

  TFramingLine Line;

  // The line starts being watched: the bus is free, nothing runs.
  void Start(uint32_t now);
  // A request of `length` bytes goes out. On a half-duplex line this drops
  // whatever was being received.
  void Sent(uint32_t now, uint32_t length);
  // No frame runs any longer (the receive side was switched or cleared);
  // bytes already taken stay.
  void Idle();

  // Line events.
  void TxEmpty();
  void CommError(uint32_t errors, uint32_t inQueue);
  // Characters arrived; true when they start a frame.
  bool CharsArrived(uint32_t now);
  // The event character arrived (feEventChar): the frame ends.
  void EventChar(uint32_t now);
  // The modem line that marks a frame changed (feDCD, feDSR).
  void ModemLine(uint32_t now, bool active);
  // Bytes read while a frame runs (the receive thread reads so only in
  // time-out mode); what the record cannot hold is cut.
  void Received(uint32_t now, std::span<const uint8_t> bytes);

  // The clock: ms until the next deadline (nullopt: none armed), and the
  // step that runs those that have passed.
  std::optional<uint32_t> WaitMs(uint32_t now) const;
  void Tick(uint32_t now);

  // Completing a frame, in two steps around reading what the port still
  // holds: EndFrame takes the running frame out (fresh becomes the record
  // being received) and returns it; FinishFrame adds the rest and, with an
  // event character, cuts the frame after its first one, carrying what
  // follows the last into the record being received. False when the frame
  // holds no byte.
  TFrameMsg* EndFrame(uint32_t now, TFrameMsg* fresh);
  bool FinishFrame(TFrameMsg& frame, std::span<const uint8_t> rest);

  TFrameMsg* Receiving() const { return receiving_; }
  // The record being received, given up (the line ends).
  TFrameMsg* Detach();
  uint32_t Room() const { return static_cast<uint32_t>(FrameMsgSize - receiving_->Count); }
  bool InFrame() const { return inFrame_; }
  // Whether the end of sending waits for its time (time-out mode).
  bool SendTimed() const { return transmitDeadline_.has_value(); }
  uint32_t SendCount() const { return sendCount_; }

private:
  bool timeOutMode() const { return Line.Mode == feTimeOut; }
  uint32_t charsToMs(uint32_t n) const { return CharsToMs(n, Line.CharTime); }
  void frameEnd(uint32_t now);
  bool hasCheck() const { return Line.CompleteCheck && *Line.CompleteCheck; }
  void log(int above, const char* text) const {
    if (sink_.LogAbove(above)) sink_.WriteLog(text);
  }
  template <class F>
  void logWith(int above, F&& text) const {
    if (sink_.LogAbove(above)) sink_.WriteLog(text());
  }

  TFramingSink& sink_;
  TFrameMsg* receiving_;
  bool inFrame_ = false;
  uint32_t dispatchTime_ = 1;
  uint32_t sendCount_ = 0;  // requests sent
  // When sending counts as finished (time-out mode) and when the running
  // frame is completed by time-out; none while not armed.
  std::optional<uint32_t> transmitDeadline_;
  std::optional<uint32_t> receiveDeadline_;
};
