#pragma once
// The receive side of a bus line: TDispatchThread sends what a transfer
// hands it, sees sending end, cuts the received bytes into frames (through
// TReceiveFraming) and hands each frame to the waiting transfer or to
// TBurstDispatchThread, which offers unsolicited frames to the devices (or,
// in remote simulation, answers them).

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bus/BusTypes.h"
#include "bus/ReceiveFraming.h"
#include "serial/CommOps.h"
#include "serial/NexComport.h"
#include "serial/ThreadAccess.h"

class TNexComSocket;

// The line-event wait of the event thread (Event, Overlapped, EventBits)
// is the receive thread's; the callback gets the line's own events (EM).
// The thread does the port's I/O and drives the framing with what it sees.
class TDispatchThread : public TComEventThread, private TFramingSink {
public:
  TDispatchThread(TNexComSocket* socket, TComEventCallback callback);
  ~TDispatchThread() override;

  // Registers the thread with its bus master; the bus master starts it.
  static std::shared_ptr<TDispatchThread> Launch(TNexComSocket* socket, TComEventCallback callback);

  void SetTransmitOnly(bool value);
  bool TransmitOnly() const { return transmitOnly_; }
  // Starts sending bytes; false when the write could not be started.
  bool SendFrame(const std::string& bytes);
  void Kill() override;

  TNexComSocket* const Socket;
  // Set once the thread has purged the line and waits for its events: what
  // is sent or received before would be lost to that purge.
  TWin32Event Ready{"", true, false};
  const uint32_t DM;         // line events needed for the frame end mode
  const uint32_t ModemMask;  // modem line that marks a frame (feDCD, feDSR)

protected:
  void Execute() override;
  void DoTerminate() override;

private:
  // The framing's outputs.
  void BusTaken(uint32_t freeFrom) override;
  void BusFreed(uint32_t now) override;
  void FrameStarted(uint32_t now) override;
  void SendingEnded() override;
  void FrameEnded() override;
  void ClearReceiveSide(bool abort) override;
  uint32_t InQueue() override;
  bool LogAbove(int above) const override;
  void WriteLog(const std::string& text) const override;

  // The framing gets the line's settings as they stand now.
  void RefreshLine();
  // BusFreeStartTime := ms (which lies ahead while a frame is received),
  // with its finer twin.
  void SetBusFreeStart(uint32_t ms);
  void SendComplete();
  void OnLineEvent();
  void CompleteFrame();
  void OnDispatchTimeout();
  void StartLineEventWait();
  // Whether the line-event wait really completed; a failed wait means the
  // line has gone.
  bool LineEventDone();
  // The line has gone (unplugged, other end closed): the bus master learns
  // it at once; the loop ends and the loss is told when the thread ends.
  void LineGone(uint32_t err);
  // Reads up to count bytes (at most room) and waits for them; the bytes read.
  std::span<const uint8_t> ReadBytes(uint32_t count, uint32_t room, uint32_t timeoutMs);
  void ReadStatus();
  void HandOver();
  // Writes a log line when the line's log level is above `above`. A line that
  // has to be put together is given as a function, built only then.
  void Log(int above, const char* text) const;
  template <std::invocable F>
  void Log(int above, F&& text) const {
    if (LogAbove(above)) WriteLog(text());
  }

  // Set by SendFrame so that the loop recomputes its wait.
  TWin32Event wakeEvent_{"", true, false};
  bool lineWaitFailed_ = false;
  uint32_t lostError_ = 0;  // the error that lost the line (receive thread only)
  TWin32Event ReadEvent{"", true, false};
  TOverlapped readOv_;
  TWin32Event writeEvent_{"", true, false};
  TOverlapped writeOv_;
  std::string writeBuffer_;
  uint8_t readBuffer_[FrameMsgSize];

  // All below under Lock.
  TReceiveFraming framing_;
  TFrameMsg* FFrameMsg = nullptr;
  bool Terminate = false;
  std::atomic<bool> transmitOnly_{false};
  uint32_t lastErrors_ = 0;
  TComStat stat_;
};

class TBurstDispatchThread : public TNexThread {
public:
  explicit TBurstDispatchThread(TNexComSocket* socket);
  ~TBurstDispatchThread() override;

  static std::shared_ptr<TBurstDispatchThread> Launch(TNexComSocket* socket);

  // Takes an unsolicited frame; a frame arriving while another still waits
  // to be taken up is released at once.
  void SetFrameMsg(TFrameMsg* msg);
  void Kill() override;

  TNexComSocket* const Socket;
  TOnRemoteFrame OnRemoteFrame;

protected:
  void Execute() override;
  void DoTerminate() override;

private:
  void Dispatch(TFrameMsg* msg);
  void RemoteAnswer(TFrameMsg* msg);

  TWin32Event NewFrame{"", true, false};
  TFrameMsg* pending_ = nullptr;  // under Lock
  bool Terminate = false;
  int remoteDevice_ = -1;
  TWin32Event writeEvent_{"", true, false};
  TOverlapped writeOv_;
  std::string writeBuffer_;
  std::vector<uint8_t> answer_;
};
