#pragma once
// Drives a TReceiveFraming as the receive thread does, over a port queue of
// its own: outside time-out mode the bytes wait in the queue until the frame
// is completed; in time-out mode they are read as they arrive (without a
// complete check only at the frame's start, the rest at its end). A frame
// that ends is completed before the next step, as the thread's loop does.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bus/ReceiveFraming.h"

class TFramingDriver : private TFramingSink {
  TFrameMsg records_[2];  // the one being received and the next

public:
  struct TFrame {
    std::string Bytes;
    std::string Errors;  // error bits of each byte
    uint32_t CommErrors = 0;
    uint32_t SendCount = 0;
  };

  explicit TFramingDriver(const TFramingLine& line) : Framing(*this, &records_[0]) {
    Framing.Line = line;
    records_[0].Clear();
    records_[1].Clear();
    Framing.Line.CompleteCheck = &Check;
  }

  // Installed before the first step when a test wants one.
  TFrameCompleteCheck Check;
  TReceiveFraming Framing;
  std::vector<TFrame> Frames;      // completed, in order
  std::vector<std::string> Trace;  // what the sink was told, in order
  std::string Queue;               // bytes the port holds, not read yet
  bool Logging = false;            // log lines are built (and dropped) when set

  void Start(uint32_t now) { Framing.Start(now); }
  void Send(uint32_t now, uint32_t length) {
    if (!Framing.Line.FullDuplex) Queue.clear();
    Framing.Sent(now, length);
  }
  void TxEmpty(uint32_t now) { step(now, [&] { Framing.TxEmpty(); }); }
  void Chars(uint32_t now, std::string_view bytes) {
    step(now, [&] {
      Queue.append(bytes);
      const bool started = Framing.CharsArrived(now);
      if (Framing.Line.Mode != feTimeOut) return;
      if (started && !Check) Framing.Received(now, take(Framing.Room()));
      if (Check) Framing.Received(now, take(Framing.Room()));
    });
  }
  void EventChar(uint32_t now) { step(now, [&] { Framing.EventChar(now); }); }
  void Modem(uint32_t now, bool active) { step(now, [&] { Framing.ModemLine(now, active); }); }
  void Error(uint32_t now, uint32_t errors) {
    step(now, [&] { Framing.CommError(errors, static_cast<uint32_t>(Queue.size())); });
  }
  void Tick(uint32_t now) { step(now, [&] { Framing.Tick(now); }); }
  void Idle() { Framing.Idle(); }

private:
  template <class F>
  void step(uint32_t now, F&& body) {
    body();
    if (!ended_) return;
    ended_ = false;
    TFrameMsg* spare = Framing.Receiving() == &records_[0] ? &records_[1] : &records_[0];
    spare->Clear();
    TFrameMsg* frame = Framing.EndFrame(now, spare);
    if (!Framing.FinishFrame(*frame, take(static_cast<uint32_t>(FrameMsgSize - frame->Count)))) return;
    Frames.push_back({frame->Data(), std::string(reinterpret_cast<const char*>(frame->ErrorBytes), frame->Count),
                      frame->CommErrors, frame->SendCount});
  }
  // Reads up to room bytes from the queue.
  std::span<const uint8_t> take(uint32_t room) {
    const size_t n = std::min<size_t>(room, Queue.size());
    taken_ = Queue.substr(0, n);
    Queue.erase(0, n);
    return {reinterpret_cast<const uint8_t*>(taken_.data()), taken_.size()};
  }

  void BusTaken(uint32_t freeFrom) override { Trace.push_back("taken until " + std::to_string(freeFrom)); }
  void BusFreed(uint32_t now) override { Trace.push_back("free " + std::to_string(now)); }
  void FrameStarted(uint32_t now) override { Trace.push_back("started " + std::to_string(now)); }
  void SendingEnded() override { Trace.push_back("sent"); }
  void FrameEnded() override {
    Trace.push_back("ended");
    ended_ = true;
  }
  void ClearReceiveSide(bool abort) override {
    Trace.push_back(abort ? "abort" : "clear");
    Queue.clear();
  }
  uint32_t InQueue() override { return static_cast<uint32_t>(Queue.size()); }
  bool LogAbove(int) const override { return Logging; }
  void WriteLog(const std::string&) const override {}

  bool ended_ = false;
  std::string taken_;
};
