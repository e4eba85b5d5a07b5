#include "bus/TransferThread.h"

#include <algorithm>
#include <chrono>

#include "bus/DispatchThread.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "serial/UiDispatcher.h"

using namespace std::chrono;

namespace {

// Times are TimeGetTime values, which wrap: compared by their difference.
uint32_t Earlier(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) <= 0 ? a : b; }

uint32_t MsUntil(uint32_t end) {
  const int32_t ms = static_cast<int32_t>(end - TimeGetTime());
  return ms > 0 ? static_cast<uint32_t>(ms) : 0;
}

}  // namespace

TTransferThread::TTransferThread(TNexComSocket* socket) : Socket(socket) {
  if (Socket->LogAbove(7)) Socket->WriteLog("Trans Create");
}

TTransferThread::~TTransferThread() = default;

std::shared_ptr<TTransferThread> TTransferThread::Launch(TNexComSocket* socket) {
  auto t = std::make_shared<TTransferThread>(socket);
  socket->ThreadList.AddItem("Transfer" + std::to_string(socket->TransferThreadCount()), t);
  t->Start();
  return t;
}

void TTransferThread::Prepare(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                              const std::string& SendFrame) {
  {
    std::lock_guard<TPadlock> lock(Lock);
    RequesterID = GetCurrentThreadId();
    InUse = true;
    TransferReady.Reset();
    device_ = Device;
    deviceRef_ = Device ? Device->weak_from_this().lock() : nullptr;
    cmd_ = Cmd;
    checkStr_ = CheckStr;
    sendFrame_ = SendFrame;
  }
  // A command without device is sent without listening.
  if (auto d = Socket->DispatchThreadRef()) d->SetTransmitOnly(Device == nullptr);
  if (Socket->LogEnabled()) {
    if (!Device) {
      Socket->WriteLog("BaudRate:" + std::to_string(Socket->BaudRateBps()));
      Socket->WriteLog("Cmd:" + Cmd);
      Socket->WriteLog("SendFr:" + SendFrame);
      Socket->WriteLog("Recogn:" + CheckStr);
    } else if (Socket->LogAbove(1)) {
      Socket->WriteLog("BaudRate:" + std::to_string(Socket->BaudRateBps()));
      Socket->WriteLog("Cmd:" + Device->FrameToText(Cmd));
      Socket->WriteLog("SendFr:" + Device->FrameToText(SendFrame));
      Socket->WriteLog("Recogn:" + Device->FrameToText(CheckStr));
    }
  }
}

void TTransferThread::StartTransfer(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                                    const std::string& SendFrame) {
  Prepare(Device, Cmd, CheckStr, SendFrame);
  StartTransferEvent.Set();
}

void TTransferThread::RunTransfer(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                                  const std::string& SendFrame) {
  Prepare(Device, Cmd, CheckStr, SendFrame);
  DoTransfer();
}

void TTransferThread::Kill() {
  if (Socket->LogAbove(8)) Socket->WriteLog("Kill Transfer");
  Terminate();
  quit_.Set();
  TNexThread::Kill();
}

bool TTransferThread::TakeFrameMsg(TFrameMsg* msg) {
  std::lock_guard<TPadlock> lock(Lock);
  if (frameMsg_) return false;
  frameMsg_ = msg;
  return true;
}

std::string TTransferThread::CheckStr() const {
  std::lock_guard<TPadlock> lock(const_cast<TPadlock&>(Lock));
  return checkStr_;
}

TFrameMsg* TTransferThread::TakeHeldFrame() {
  std::lock_guard<TPadlock> lock(Lock);
  TFrameMsg* m = frameMsg_;
  frameMsg_ = nullptr;
  return m;
}

void TTransferThread::AbandonFor(uint32_t requesterId) {
  std::lock_guard<TPadlock> lock(Lock);
  if (requesterId == 0 || RequesterID != requesterId) return;
  abandon_ = true;
  KillEvent.Set();
}

// Kill sets the terminated flag before the kill event, AbandonFor its own.
bool TTransferThread::Stopped() const { return abandon_ || Terminated(); }

void TTransferThread::Execute() {
  while (!Terminated()) {
    if (Socket->LogAbove(8)) Socket->WriteLog("StartTransfer.WaitFor");
    if (WaitForAny({&StartTransferEvent, &quit_}, INFINITE_WAIT) == 0 && !Terminated()) {
      StartTransferEvent.Reset();
      DoTransfer();
      if (Socket->LogAbove(8)) Socket->WriteLog("After DoTransfer");
    } else if (Socket->LogAbove(8)) {
      Socket->WriteLog("KillEvent");
    }
  }
}

void TTransferThread::DoTerminate() {
  if (Socket->LogAbove(7)) Socket->WriteLog("Trans Destroy");
  // A requester that still waits learns through FinishedEvent that nothing
  // more will come. Unregistering is the last use of the bus master.
  std::lock_guard<TPadlock> lock(Socket->CriticalSection);
  Socket->RemoveTransferThread(this);
  Socket->ThreadList.DeleteID(ThreadID());
}

void TTransferThread::DoTransfer() {
  TNexCustomDevice* dev = device_;
  Aborted = false;
  FrameResult = 0;
  finalAnswer_ = false;
  try {
    Socket->AccessControl.Access(true);
    GateTaken = true;
    Socket->SetCurrentTransfer(std::static_pointer_cast<TTransferThread>(shared_from_this()));
    ++Socket->TransferCount;
    if (dev) {
      if (Socket->LogAbove(5)) Socket->WriteLog("---DoTransfer " + std::to_string(dev->AnswerTimeOut.load()));
      Socket->AnswerTimeOut = dev->AnswerTimeOut.load();
      ++dev->TransferCount;
    }
    int maxTries;
    if (Socket->ScanRunning())
      maxTries = Socket->MaxScanRetries;
    else if ((dev && dev->CommMalfunction()) || Socket->NoRetries)
      maxTries = 1;
    else
      maxTries = Socket->MaxRetries;
    RunTries(maxTries);
    if (dev) AfterTransfer();
  } catch (...) {
    State = StateNone;
    WaitResult = TWaitResult::Error;
    HandleException(std::current_exception());
  }
  Socket->SetCurrentTransfer(nullptr);
  if (TFrameMsg* m = TakeHeldFrame()) {
    try {
      Socket->ReleaseFrameMsg(m);
    } catch (...) {
    }
  }
  if (Socket->LogAbove(8)) Socket->WriteLog("TransferReady");
  // Ready for the next requester: an abort applied to this transfer only.
  {
    std::lock_guard<TPadlock> lock(Lock);
    if (!Terminated() && abandon_.exchange(false)) KillEvent.Reset();
    RequesterID = 0;
  }
  deviceRef_.reset();
  TransferReady.Set();
}

void TTransferThread::RunTries(int maxTries) {
  TNexComSocket& s = *Socket;
  Try = 0;
  do {
    ++Try;
    if (Try > 1) {
      ++s.RetryCount;
      if (device_) ++device_->RetryCount;
    }
    if (s.LogAbove(1))
      s.WriteLog("Execute Try:" + std::to_string(Try.load()) + " Maxtries:" + std::to_string(maxTries));
    State = StateBusFree;
    ErrorCode = 0;
    FrameCount = 0;
    s.TxEmpty.Reset();
    s.FrameChecked.Reset();
    do {
      if (s.LogAbove(9)) s.WriteLog("State:" + TransferStateText(State));
      StateStep();
      if (s.LogAbove(8))
        s.WriteLog("State:" + TransferStateText(State) + " Result:" + WaitResultLngText(WaitResult));
      if (WaitResult == TWaitResult::Signaled) State = static_cast<TTransferState>(State + 1);
      Aborted = Stopped();
    } while (State != StateReady && WaitResult == TWaitResult::Signaled && !Aborted);
    // No try reaches a line that has gone.
  } while (State != StateReady && Try < maxTries && !Aborted && !finalAnswer_ && !s.LineLost());
}

void TTransferThread::StateStep() {
  TNexComSocket& s = *Socket;
  TNexCustomDevice* dev = device_;
  switch (State.load()) {
    case StateBusFree:
      if (s.FullDuplex) {
        // With the step after this one the state becomes StateStartSend.
        WaitResult = TWaitResult::Signaled;
        State = StateMinGap;
      } else {
        WaitFor(s.BusFree, s.MaxBusyTime);
      }
      break;
    case StateMinGap: {
      // The silence before sending, counted from the end of the last frame:
      // a frame that arrives meanwhile starts it again.
      const uint32_t minGap = std::max(s.EffectiveBusGap(), dev ? dev->MinBusFreeTime.load() : s.MinBusFreeTime.load());
      while (WaitFor(s.BusFree, s.MaxBusyTime) == TWaitResult::Signaled) {
        const uint32_t start = s.BusFreeStartTime;
        // Timed on the finer clock; the start lies ahead while a frame is
        // being received.
        const steady_clock::time_point freeSince{nanoseconds(s.BusFreeSinceNs.load())};
        const steady_clock::time_point until = freeSince + milliseconds(minGap);
        const steady_clock::time_point now = steady_clock::now();
        if (s.LogAbove(9))
          s.WriteLog("BusFreeStartTime:" + std::to_string(static_cast<int32_t>(start - s.LogStartTime())) +
                     " CurrentGap:" + std::to_string(static_cast<int32_t>(TimeGetTime() - start)) +
                     " MinBusFreeTime:" + std::to_string(minGap));
        if (now >= until) break;
        // A start ahead: wait a gap, then look again.
        const steady_clock::time_point wakeAt = freeSince > now ? now + milliseconds(std::max(minGap, 1u)) : until;
        if (WaitForAnyUntil({&KillEvent}, wakeAt) == 0) {
          WaitResult = TWaitResult::Abandoned;
          break;
        }
      }
      break;
    }
    case StateStartSend: {
      sentAt_ = TimeGetTime();
      if (dev && !s.BaudRateFixed && s.BaudRate() != dev->DevBaudRate()) {
        if (s.LogAbove(1))
          s.WriteLog("OldBaudRate:" + std::to_string(s.BaudRateBps()) +
                     "   NewBaudRate:" + std::to_string(BaudrateValue(static_cast<TBaudrate>(dev->DevBaudRate()))));
        s.SetBaudRate(static_cast<TBaudrate>(dev->DevBaudRate()));
      }
      WaitResult = SendTry() ? TWaitResult::Signaled : TWaitResult::Error;
      break;
    }
    case StateSendRdy:
      if (dev) {
        const uint32_t deadline = TimeGetTime() + static_cast<uint32_t>(s.WriteTimeout);
        // The answer can neither start nor end its stages before the send.
        const uint32_t later = sentAt_ + static_cast<uint32_t>(std::min(s.AnswerTimeOut.load(), s.ReadTimeout));
        WaitStage(s.TxEmpty, deadline, Earlier(deadline, later));
      } else
        WaitFor(s.TxEmpty, static_cast<uint32_t>(s.WriteTimeout));
      break;
    case StateRespStart:
      if (dev) {
        const int timeout = s.AnswerTimeOut;
        if (s.LogAbove(9)) s.WriteLog("Waiting AnswerTimeOut:" + std::to_string(timeout));
        // Timed from when sending ended (TxEmpty is reset at each send).
        const uint32_t deadline = s.TxEmptyTime + static_cast<uint32_t>(timeout);
        WaitStage(s.FrameStarted, deadline, Earlier(deadline, sentAt_ + static_cast<uint32_t>(s.ReadTimeout)));
        if (s.LogAbove(1)) s.WriteLog("FrameStarted result: " + WaitResultLngText(WaitResult));
      } else {
        // Nothing to wait for: done once sent.
        s.PurgeInput();
        WaitResult = TWaitResult::Signaled;
        State = StateProcessed;
      }
      break;
    case StateRespEnd:
      // Timed from the start of the answer (FrameStarted is reset at each
      // send); a frame that started since the time was taken has its own.
      for (;;) {
        const uint32_t started = s.FrameStartTime;
        WaitFor(s.FrameFinished, MsUntil(started + static_cast<uint32_t>(s.ReadTimeout)));
        if (WaitResult != TWaitResult::Timeout || s.FrameStartTime == started) break;
      }
      break;
    case StateRespCheck:
      if (WaitFor(s.FrameChecked, 100) != TWaitResult::Signaled && WaitResult != TWaitResult::Abandoned) {
        ++FrameCount;
        if (s.LogAbove(9)) s.WriteLog("No CheckStr!");
        if (FrameCount <= s.MaxFrameCount) {
          // Wait for the next frame without sending again: the send-ready
          // and frame-start signals are still set.
          State = StateStartSend;
          WaitResult = TWaitResult::Signaled;
        }
      }
      break;
    case StateProcessed:
      ProcessAnswer();
      break;
    default:
      WaitResult = TWaitResult::Error;
      break;
  }
}

TWaitResult TTransferThread::WaitStage(TWin32Event& signal, uint32_t deadline, uint32_t sleepEnd) {
  TNexComSocket& s = *Socket;
  // While the answer to this send is still to come (a half-duplex send
  // resets FrameFinished), sleep until it has been received instead of
  // waking at each signal on the way (sent, answer started): each wake-up
  // costs more than the rest of the transfer's work. The sleep ends before
  // any later stage's time could run out, and the stages after it find their
  // signals set.
  while (!signal.IsSet() && !s.FrameFinished.IsSet()) {
    const uint32_t ms = MsUntil(sleepEnd);
    if (ms == 0 || WaitForAny({&s.FrameFinished, &KillEvent}, ms) != 0) break;
  }
  return WaitFor(signal, MsUntil(deadline));
}

bool TTransferThread::SendTry() {
  auto dispatch = Socket->DispatchThreadRef();
  if (!dispatch) return false;
  // A frame taken before this try is sent (an answer to an earlier try that
  // came after its time-out) is no answer to it: taking it would leave this
  // try's answer on the line for the next command. It goes back to the pool
  // as the frame is sent, under the receive thread's lock, so that no frame
  // is handed over in between.
  TFrameMsg* stale = nullptr;
  bool sent = false;
  try {
    std::lock_guard<TPadlock> lock(dispatch->Lock);
    stale = TakeHeldFrame();
    if (stale) Socket->FrameChecked.Reset();
    sent = dispatch->SendFrame(sendFrame_);
  } catch (...) {
    Socket->ReleaseFrameMsg(stale);
    throw;
  }
  if (stale && Socket->LogAbove(1)) Socket->WriteLog("Late answer released");
  Socket->ReleaseFrameMsg(stale);
  return sent;
}

void TTransferThread::ProcessAnswer() {
  TFrameMsg* frame = TakeHeldFrame();
  if (!frame || !device_) {
    WaitResult = TWaitResult::Error;
    if (frame) Socket->ReleaseFrameMsg(frame);
    return;
  }
  frame->Device = device_;
  frame->Cmd = cmd_;
  bool processed = false;
  try {
    processed = device_->ProcessFrame(*frame);
  } catch (...) {
    processed = false;
  }
  if (processed) {
    FrameResult = frame->Result;
    finalAnswer_ = frame->Final;
    if (frame->Result == 2) {
      WaitResult = TWaitResult::Error;
      ErrorCode = frame->CommErrors;
    } else {
      WaitResult = TWaitResult::Signaled;
      if (frame->PostProcess) {
        try {
          RunOnUiThread(this, frame->PostProcess);
        } catch (...) {
          HandleException(std::current_exception());
        }
      }
    }
  } else {
    WaitResult = TWaitResult::Error;
  }
  Socket->ReleaseFrameMsg(frame);
}

void TTransferThread::AfterTransfer() {
  TNexComSocket& s = *Socket;
  TNexCustomDevice* dev = device_;
  s.MinBusFreeTime = dev->MinBusFreeTime.load();
  auto onUi = [this](void (TTransferThread::*fn)()) {
    try {
      RunOnUiThread(this, [this, fn] { (this->*fn)(); });
    } catch (...) {
      HandleException(std::current_exception());
    }
  };
  if (State == StateReady) {
    dev->CommErrorCount = 0;
    if (dev->CommMalfunction()) {
      dev->SetCommMalfunction(false);
      onUi(&TTransferThread::DoMalFunctionOn);
    }
  } else {
    s.SetDriverLine(false);
    // A line that has gone was told of once; its devices are not blamed.
    if (!Aborted && !s.LineLost()) {
      const int errors = ++dev->CommErrorCount;
      if (errors < s.MaxCommErrors) {
        onUi(&TTransferThread::DoTransferResult);
      } else {
        if (!dev->CommMalfunction()) {
          dev->SetCommMalfunction(true);
          onUi(&TTransferThread::DoMalFunctionOn);
        }
        // The views then show the substitute values.
        if (s.PollDynamicData()) {
          try {
            RunOnUiThread(this, [dev] { dev->NewDynamicData(); });
          } catch (...) {
            HandleException(std::current_exception());
          }
        }
      }
    }
  }
  if (const uint32_t pause = dev->PostTransferPause) {
    if (s.LogAbove(0)) s.WriteLog("PostTransferPause: " + std::to_string(pause));
    SleepMs(pause);
  }
}

void TTransferThread::DoTransferResult() {
  if (Socket->LogAbove(8)) Socket->WriteLog("Trans DoTransferResult");
  if (!device_) return;
  Socket->TransferError(device_, device_->GetErrorText(ErrorCode), State, WaitResult);
}

void TTransferThread::DoMalFunctionOn() {
  if (Socket->LogAbove(8)) Socket->WriteLog("Trans DoMalFunctionOn");
  if (!device_) return;
  Socket->TransferError(device_, BusText(device_->CommMalfunction() ? "CommMalFuncOn" : "CommMalFuncOff"), State,
                        WaitResult);
}
