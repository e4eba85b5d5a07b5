#pragma once
// A pooled worker that runs one command transfer at a time for whichever
// thread called SendCommand: bus-free wait, gap, baud switch, send, answer
// wait, recognition, processing, retries.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "bus/BusTypes.h"
#include "serial/ThreadAccess.h"

class TNexComSocket;
class TNexCustomDevice;

class TTransferThread : public TNexThread {
public:
  explicit TTransferThread(TNexComSocket* socket);
  ~TTransferThread() override;

  // Registers the thread with its bus master and starts it.
  static std::shared_ptr<TTransferThread> Launch(TNexComSocket* socket);

  // Hands a transfer to the thread (called by the requesting thread).
  void StartTransfer(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                     const std::string& SendFrame);
  // Runs the transfer on the calling thread, a worker that may block: the
  // same transfer, without waking this thread for it and the caller again
  // at its end. An abort of the caller's transfers reaches it as before.
  void RunTransfer(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                   const std::string& SendFrame);
  void Kill() override;
  // Abandons the running transfer if requesterId started it (the requester
  // was stopped); the thread stays in the pool.
  void AbandonFor(uint32_t requesterId);

  // Called by the receive thread with the answer; false when the thread
  // has no use for it (the caller keeps the record).
  bool TakeFrameMsg(TFrameMsg* msg);
  std::string CheckStr() const;

  TNexComSocket* const Socket;
  std::atomic<uint32_t> RequesterID{0};
  TWin32Event StartTransferEvent{"", true, false};
  TWin32Event TransferReady{"", true, false};
  std::atomic<int> Try{0};
  std::atomic<int> FrameCount{0};
  std::atomic<uint32_t> ErrorCode{0};
  std::atomic<TTransferState> State{StateNone};
  std::atomic<bool> InUse{false};
  std::atomic<bool> Aborted{false};
  std::atomic<uint8_t> FrameResult{0};
  // The transfer holds AccessControl (taken in DoTransfer, released by the
  // requester once it has seen TransferReady).
  std::atomic<bool> GateTaken{false};

protected:
  void Execute() override;
  void DoTerminate() override;

private:
  // Takes a transfer's inputs for the requesting thread.
  void Prepare(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
               const std::string& SendFrame);
  void DoTransfer();
  void RunTries(int maxTries);
  void StateStep();
  // Waits for a stage's signal until deadline (a TimeGetTime value); may
  // sleep through to the end of the answer until sleepEnd.
  TWaitResult WaitStage(TWin32Event& signal, uint32_t deadline, uint32_t sleepEnd);
  // Sends the try's frame through the receive thread; false when it could
  // not be sent.
  bool SendTry();
  void ProcessAnswer();
  void AfterTransfer();
  void DoTransferResult();
  void DoMalFunctionOn();
  TFrameMsg* TakeHeldFrame();
  bool Stopped() const;

  // The transfer's inputs, set by StartTransfer under Lock.
  TNexCustomDevice* device_ = nullptr;
  std::shared_ptr<TNexCustomDevice> deviceRef_;
  std::string cmd_;
  std::string sendFrame_;
  std::string checkStr_;
  TFrameMsg* frameMsg_ = nullptr;  // guarded by Lock
  std::atomic<bool> abandon_{false};  // set with KillEvent by AbandonFor
  // Ends the idle wait when the thread is killed: an abort meant for a
  // transfer that a requester runs itself (KillEvent) must not wake it.
  TWin32Event quit_{"", true, false};
  bool finalAnswer_ = false;  // the device took the answer as final (transferring thread only)
  uint32_t sentAt_ = 0;       // when this try's frame was handed to the line (transferring thread only)
};
