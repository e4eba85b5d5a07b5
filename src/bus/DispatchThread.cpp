#include "bus/DispatchThread.h"

#include <algorithm>
#include <chrono>

#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "bus/TransferThread.h"
#include "serial/NexCommSimulation.h"
#include "serial/UiDispatcher.h"

namespace {

uint32_t dispatchMask(TFrameEndMode mode) {
  switch (mode) {
    case feNone: return EV_TXEMPTY;
    case feEventChar: return EV_RXCHAR | EV_RXFLAG | EV_ERR | EV_TXEMPTY;
    case feDCD: return EV_RXCHAR | EV_RLSD | EV_ERR | EV_TXEMPTY;
    case feDSR: return EV_RXCHAR | EV_DSR | EV_ERR | EV_TXEMPTY;
    case feTimeOut: return EV_RXCHAR | EV_ERR | EV_TXEMPTY;
  }
  return EV_TXEMPTY;
}

uint32_t modemMask(TFrameEndMode mode) {
  if (mode == feDCD) return MS_RLSD_ON;
  return mode == feDSR ? uint32_t{MS_DSR_ON} : 0u;
}

}  // namespace

// ---------------------------------------------------------------- receive thread

TDispatchThread::TDispatchThread(TNexComSocket* socket, TComEventCallback callback)
    : TComEventThread(socket, std::move(callback)),
      Socket(socket),
      DM(dispatchMask(socket->FrameEndMode)),
      ModemMask(modemMask(socket->FrameEndMode)),
      framing_(*this, socket->GetFrameMsg()) {
  readOv_.Event = &ReadEvent;
  writeOv_.Event = &writeEvent_;
  Socket->SetDriverLine(false);
  SetTransmitOnly(true);
  Log(7, [&] { return "Disp.Create DM:" + HexDigits(DM, 4) + " EM:" + HexDigits(EM, 4); });
}

TDispatchThread::~TDispatchThread() = default;

std::shared_ptr<TDispatchThread> TDispatchThread::Launch(TNexComSocket* socket, TComEventCallback callback) {
  auto t = std::make_shared<TDispatchThread>(socket, std::move(callback));
  socket->ThreadList.AddItem("Dispatch ", t);
  return t;
}

void TDispatchThread::Log(int above, const char* text) const {
  if (LogAbove(above)) WriteLog(text);
}

bool TDispatchThread::LogAbove(int above) const { return Socket->LogAbove(above); }

void TDispatchThread::WriteLog(const std::string& text) const { Socket->WriteLog(text); }

void TDispatchThread::RefreshLine() {
  const TNexComSocket& s = *Socket;
  TFramingLine& line = framing_.Line;
  line.Mode = s.FrameEndMode;
  line.FullDuplex = s.FullDuplex;
  line.EvtChar = static_cast<uint8_t>(Socket->EventChars().EvtChar());
  line.MaxFrameSize = s.MaxFrameSize;
  line.MaxBusyTime = s.MaxBusyTime;
  line.CharTime = s.CharTime();
  line.CompleteCheck = &s.FrameCompleteCheck;
}

void TDispatchThread::SetBusFreeStart(uint32_t ms) {
  const int32_t ahead = std::max(static_cast<int32_t>(ms - TimeGetTime()), 0);
  const auto since = std::chrono::steady_clock::now() + std::chrono::milliseconds(ahead);
  Socket->BusFreeSinceNs = std::chrono::duration_cast<std::chrono::nanoseconds>(since.time_since_epoch()).count();
  Socket->BusFreeStartTime = ms;
}

void TDispatchThread::BusTaken(uint32_t freeFrom) {
  SetBusFreeStart(freeFrom);
  Socket->BusFree.Reset();
}

void TDispatchThread::BusFreed(uint32_t now) {
  SetBusFreeStart(now);
  Socket->BusFree.Set();
}

void TDispatchThread::FrameStarted(uint32_t now) {
  // The start time first: a transfer that sees FrameFinished reset takes
  // this frame's time, not the last one's.
  Socket->FrameStartTime = now;
  Socket->FrameFinished.Reset();
  Socket->FrameStarted.Set();
}

void TDispatchThread::SendingEnded() { SendComplete(); }

void TDispatchThread::FrameEnded() { ReadEvent.Set(); }

uint32_t TDispatchThread::InQueue() {
  ReadStatus();
  return stat_.InQue;
}

void TDispatchThread::ReadStatus() {
  uint32_t errors = 0;
  stat_ = TComStat{};
  CommOps.ClearCommError(ComHandle, &errors, &stat_);
  lastErrors_ = errors;
}

void TDispatchThread::ClearReceiveSide(bool abort) {
  CommOps.PurgeComm(ComHandle, abort ? (PURGE_RXABORT | PURGE_RXCLEAR) : PURGE_RXCLEAR);
}

void TDispatchThread::SetTransmitOnly(bool value) {
  std::lock_guard<TPadlock> lock(Lock);
  if (transmitOnly_ == value) return;
  Log(7, [&] { return std::string("SetTransmitOnly:") + (value ? "1" : "0"); });
  transmitOnly_ = value;
  CommOps.SetCommMask(ComHandle, value ? ((EM | DM) & EV_TXEMPTY) : (EM | DM));
  ClearReceiveSide(false);
  ReadStatus();
  framing_.Idle();
}

bool TDispatchThread::SendFrame(const std::string& bytes) {
  std::lock_guard<TPadlock> lock(Lock);
  TNexComSocket& s = *Socket;
  if (s.PollModeOnly) SetTransmitOnly(false);
  RefreshLine();
  if (!framing_.Line.FullDuplex) {
    ClearReceiveSide(true);
    ReadStatus();
    ReadEvent.Reset();
    s.FrameFinished.Reset();
    s.FrameChecked.Reset();
  }
  s.FrameStarted.Reset();
  s.TxEmpty.Reset();
  s.SetDriverLine(true);
  framing_.Sent(TimeGetTime(), static_cast<uint32_t>(bytes.size()));
  writeBuffer_ = bytes;
  writeEvent_.Reset();
  uint32_t written = 0;
  const bool done = CommOps.WriteFile(ComHandle, writeBuffer_.data(), static_cast<uint32_t>(writeBuffer_.size()),
                                      &written, &writeOv_);
  const bool ok = done || CommOps.GetLastError() == ERROR_IO_PENDING_CODE;
  // The loop recomputes its wait for the new transmit deadline.
  if (framing_.SendTimed()) wakeEvent_.Set();
  return ok;
}
void TDispatchThread::SendComplete() {
  std::lock_guard<TPadlock> lock(Lock);
  Socket->SetDriverLine(false);
  const uint32_t now = TimeGetTime();
  SetBusFreeStart(now);
  Socket->BusFree.Set();
  Log(7, "BusFree=true");
  Socket->TxEmptyTime = now;
  Socket->TxEmpty.Set();
}

void TDispatchThread::Kill() {
  Log(8, "Kill Dispatch");
  TNexThread::Kill();
}

void TDispatchThread::StartLineEventWait() {
  EventBits = 0;
  if (CommOps.WaitCommEvent(ComHandle, &EventBits, &Overlapped)) {
    Event.Set();
  } else if (const uint32_t err = CommOps.GetLastError(); err != ERROR_IO_PENDING_CODE) {
    // The line is gone or closing: stop watching it (never spin).
    lineWaitFailed_ = true;
    if (!Socket->Closing()) {
      Log(0, [&] { return "WaitCommEvent failed, Error:" + std::to_string(err); });
      LineGone(err);
    }
  }
}

bool TDispatchThread::LineEventDone() {
  uint32_t unused = 0;
  if (CommOps.GetOverlappedResult(ComHandle, &Overlapped, &unused, false)) return true;
  const uint32_t err = CommOps.GetLastError();
  Event.Reset();
  // Still pending: a stray wake-up. Otherwise the port failed the wait,
  // which it does when the line has gone.
  if (err != ERROR_IO_INCOMPLETE_CODE) {
    lineWaitFailed_ = true;
    if (!Socket->Closing()) {
      Log(0, [&] { return "Line event wait failed, Error:" + std::to_string(err); });
      LineGone(err);
    }
  }
  return false;
}

void TDispatchThread::LineGone(uint32_t err) {
  if (lostError_) return;
  lostError_ = err;
  // Before the loss is told: commands fail at once from here on.
  Socket->SetLineLost(LostLineError(static_cast<int>(err)).what());
}

void TDispatchThread::Execute() {
  {
    std::lock_guard<TPadlock> lock(Lock);
    Log(9, "Enter Execute");
    RefreshLine();
    framing_.Start(TimeGetTime());
    CommOps.PurgeComm(ComHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    ReadStatus();
    StartLineEventWait();
    CommOps.TransmitCommChar(ComHandle, 13);
    Terminate = false;
  }
  // This thread does the line's I/O in its own waits where the port lets it:
  // what arrives wakes it directly, not through the port's I/O thread.
  struct TServing {
    THandle handle;
    bool on;
    ~TServing() {
      if (on) CommOps.ServeInWaits(handle, false);
    }
  } serving{ComHandle, CommOps.ServeInWaits(ComHandle, true)};
  Ready.Set();
  while (!Terminate && !lostError_ && !Terminated()) {
    Log(7, "WaitForMultipleObjects");
    uint32_t timeout = INFINITE_WAIT;
    {
      std::lock_guard<TPadlock> lock(Lock);
      timeout = framing_.WaitMs(TimeGetTime()).value_or(INFINITE_WAIT);
    }
    const int r = WaitForAny({&Event, &ReadEvent, &KillEvent, &wakeEvent_}, timeout);
    switch (r) {
      case 0:
        if (LineEventDone()) OnLineEvent();
        break;
      case 1: CompleteFrame(); break;
      case 2:
        Log(8, "KillEvent");
        Terminate = true;
        break;
      case 3: wakeEvent_.Reset(); break;
      case -1: break;
      default:
        // The wait itself failed: nothing sensible is left to do.
        Terminate = true;
        break;
    }
    OnDispatchTimeout();
  }
  CommOps.SetCommMask(ComHandle, 0);
  ReadStatus();
  CommOps.PurgeComm(ComHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  Log(9, "Leave Execute");
  // Told once, through the worker's exception report; the thread ends.
  if (lostError_) throw LostLineError(static_cast<int>(lostError_));
}

void TDispatchThread::DoTerminate() {
  Log(7, "Disp.Destroy");
  {
    std::lock_guard<TPadlock> lock(Lock);
    Socket->ReleaseFrameMsg(FFrameMsg);
    TFrameMsg* receiving = framing_.Detach();
    Socket->ReleaseFrameMsg(receiving);
  }
  // The port lock is always the innermost one.
  std::lock_guard<TPadlock> portLock(Socket->CriticalSection);
  Socket->ForgetDispatchThread(this);
  Socket->ThreadList.DeleteID(ThreadID());
}

std::span<const uint8_t> TDispatchThread::ReadBytes(uint32_t count, uint32_t room, uint32_t timeoutMs) {
  count = std::min(count, room);
  if (count == 0) return {};
  uint32_t n = 0;
  if (CommOps.ReadFile(ComHandle, readBuffer_, count, &n, &readOv_)) return {readBuffer_, n};
  if (CommOps.GetLastError() != ERROR_IO_PENDING_CODE) {
    ClearReceiveSide(true);
    return {};
  }
  if (WaitForAny({&ReadEvent, &KillEvent}, timeoutMs) != 0) ClearReceiveSide(true);
  n = 0;
  if (!CommOps.GetOverlappedResult(ComHandle, &readOv_, &n, false)) n = 0;
  return {readBuffer_, std::min(n, count)};
}

void TDispatchThread::OnLineEvent() {
  TNexComSocket& s = *Socket;
  uint32_t callbackBits = 0;
  {
    std::lock_guard<TPadlock> lock(Lock);
    RefreshLine();
    const bool timeOutMode = framing_.Line.Mode == feTimeOut;
    const bool completeCheck = static_cast<bool>(*framing_.Line.CompleteCheck);
    const uint32_t ev = EventBits & DM;
    Log(9, [&] { return "DM:" + HexDigits(ev, 4); });
    if (ev & EV_TXEMPTY) framing_.TxEmpty();
    if (ev & EV_ERR) {
      ReadStatus();
      framing_.CommError(lastErrors_, stat_.InQue);
    }
    if (ev & EV_RXCHAR) {
      if (s.LogAbove(7)) {
        ReadStatus();
        s.WriteLog("RxChar, Bytes:" + std::to_string(framing_.Receiving()->Count) +
                   " InQue:" + std::to_string(stat_.InQue));
      }
      if (framing_.CharsArrived(TimeGetTime()) && timeOutMode && !completeCheck) {
        Log(9, [&] {
          return "feTimeOut, no CompleteCheck: ReadFile MaxFrameSize:" + std::to_string(s.MaxFrameSize.load());
        });
        const uint32_t wait = static_cast<uint32_t>(s.ReadTimeout) + s.CharsToMs(s.MaxFrameSize) * 2;
        framing_.Received(TimeGetTime(), ReadBytes(s.MaxFrameSize, framing_.Room(), wait));
        ReadEvent.Reset();
      }
      if (timeOutMode && completeCheck) {
        ReadStatus();
        const uint32_t inQue = stat_.InQue;
        const auto bytes = ReadBytes(inQue, framing_.Room(), static_cast<uint32_t>(s.ReadTimeout));
        ReadEvent.Reset();
        Log(9, [&] { return "Received:" + std::to_string(bytes.size()) + " of " + std::to_string(inQue) + " Bytes"; });
        framing_.Received(TimeGetTime(), bytes);
      }
    }
    if (ev & (EV_RXFLAG | EV_DSR | EV_RLSD)) {
      if (ModemMask == 0) {
        framing_.EventChar(TimeGetTime());
      } else {
        uint32_t status = 0;
        CommOps.GetCommModemStatus(ComHandle, &status);
        Log(7, [&] { return "ModemStatus: " + std::to_string(status); });
        framing_.ModemLine(TimeGetTime(), (status & ModemMask) != 0);
      }
    }
    callbackBits = ev & EM;
    Event.Reset();
    if (!lineWaitFailed_) StartLineEventWait();
  }
  if (callbackBits) {
    try {
      RunOnUiThread(this, [&] { Callback(this, callbackBits); });
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TDispatchThread::CompleteFrame() {
  TNexComSocket& s = *Socket;
  std::unique_lock<TPadlock> lock(Lock);
  RefreshLine();
  const bool timeOutMode = framing_.Line.Mode == feTimeOut;
  ReadEvent.Reset();
  Log(7, "ReadEvent");
  TFrameMsg* fresh = s.GetFrameMsg();
  FFrameMsg = framing_.EndFrame(TimeGetTime(), fresh);
  ReadStatus();
  if (timeOutMode) {
    // Every read was added to Count when it completed.
    Log(8, [&] {
      return "Bytes:" + std::to_string(FFrameMsg->Count) + "  cbInQue:" + std::to_string(stat_.InQue);
    });
  } else {
    Log(8, [&] { return "cbInQue:" + std::to_string(stat_.InQue) + " ComError:" + std::to_string(lastErrors_); });
  }
  std::span<const uint8_t> rest;
  if (stat_.InQue != 0) {
    rest = ReadBytes(stat_.InQue, static_cast<uint32_t>(FrameMsgSize - FFrameMsg->Count),
                     static_cast<uint32_t>(s.ReadTimeout));
    if (!timeOutMode) {
      Log(8, [&] { return "LastError nach ReadFile: " + std::to_string(CommOps.GetLastError()); });
      Log(8, [&] { return "GetOverlappedResult NumberOfBytesTransfered: " + std::to_string(rest.size()); });
    }
    ReadEvent.Reset();
  }
  // Only now that the frame has been read: switching to transmit-only
  // clears the receive side.
  if (s.PollModeOnly) SetTransmitOnly(true);
  if (!framing_.FinishFrame(*FFrameMsg, rest)) {
    s.ReleaseFrameMsg(FFrameMsg);
    Log(4, "Empty Frame released");
  } else {
    Log(7, [&] { return "Received:" + std::to_string(FFrameMsg->Count); });
    if (s.LogAbove(1)) {
      if (auto dev = s.DeviceRef(0)) {
        s.WriteLog("FFrameMsg^.s: " + dev->FrameToText(FFrameMsg->Str()));
        std::string err = "FFrameMsg_Err:";
        const int last = std::min(FFrameMsg->Count + 1, FrameMsgSize);
        for (int p = 0; p < last; ++p) err += HexDigits(FFrameMsg->ErrorBytes[p], 2) + " ";
        s.WriteLog(err);
        s.WriteLog("FNewFrame^.s: " + dev->FrameToText(framing_.Receiving()->Data()));
      }
    }
    HandOver();
  }
  Log(9, "FrameFinished.SetEvent");
  s.FrameFinished.Set();
}

void TDispatchThread::HandOver() {
  TNexComSocket& s = *Socket;
  // A frame that began before the running transfer's request was sent
  // answers an earlier one (a try that has timed out): never this one.
  auto t = FFrameMsg->SendCount == framing_.SendCount() ? s.CurrentTransfer() : nullptr;
  if (t) {
    const std::string text = FFrameMsg->Str();
    const std::string check = t->CheckStr();
    size_t pos = check.empty() ? 1 : text.find(check) + 1;  // npos + 1 == 0
    if (pos == 0 && !s.GeneralRecStr.empty()) pos = text.find(s.GeneralRecStr) + 1;
    Log(8, [&] { return "CheckStrPos:" + std::to_string(pos); });
    if (pos > 0) {
      FFrameMsg->CheckStrPos = static_cast<int>(pos);
      if (t->TakeFrameMsg(FFrameMsg)) {
        FFrameMsg = nullptr;
        s.FrameChecked.Set();
      }
    }
  }
  if (FFrameMsg) {
    if (auto burst = s.BurstThreadRef()) {
      TFrameMsg* m = FFrameMsg;
      FFrameMsg = nullptr;
      burst->SetFrameMsg(m);
    }
  }
  s.ReleaseFrameMsg(FFrameMsg);
}

void TDispatchThread::OnDispatchTimeout() {
  std::lock_guard<TPadlock> lock(Lock);
  RefreshLine();
  framing_.Tick(TimeGetTime());
}

// ---------------------------------------------------------------- burst thread

TBurstDispatchThread::TBurstDispatchThread(TNexComSocket* socket) : Socket(socket) {
  writeOv_.Event = &writeEvent_;
  if (Socket->LogAbove(7)) Socket->WriteLog("BurstDispatch Create");
}

TBurstDispatchThread::~TBurstDispatchThread() = default;

std::shared_ptr<TBurstDispatchThread> TBurstDispatchThread::Launch(TNexComSocket* socket) {
  auto t = std::make_shared<TBurstDispatchThread>(socket);
  t->OnRemoteFrame = socket->OnRemoteFrame;
  socket->ThreadList.AddItem("BurstDisp", t);
  t->Start();
  return t;
}

void TBurstDispatchThread::SetFrameMsg(TFrameMsg* msg) {
  if (Socket->LogAbove(6)) Socket->WriteLog("BurstDispatchThread.SetFrameMsg");
  std::lock_guard<TPadlock> lock(Lock);
  if (pending_) {
    Socket->ReleaseFrameMsg(msg);
    if (Socket->LogAbove(6)) Socket->WriteLog("BurstDispatchThread.SetFrameMsg throw away");
    return;
  }
  pending_ = msg;
  if (msg) NewFrame.Set();
}

void TBurstDispatchThread::Kill() {
  if (Socket->LogAbove(8)) Socket->WriteLog("Kill BurstDispatch");
  TNexThread::Kill();
}

void TBurstDispatchThread::Execute() {
  while (!Terminate && !Terminated()) {
    const int r = WaitForAny({&NewFrame, &KillEvent}, INFINITE_WAIT);
    if (r != 0) {
      if (Socket->LogAbove(8)) Socket->WriteLog("KillEvent");
      Terminate = true;
      continue;
    }
    ++Socket->BurstFrameCount;
    TFrameMsg* msg;
    {
      std::lock_guard<TPadlock> lock(Lock);
      NewFrame.Reset();
      // Taken out of the slot: a frame that arrives while this one is being
      // answered (a fast remote master asking again) waits as the next.
      msg = pending_;
      pending_ = nullptr;
    }
    if (Socket->LogAbove(7)) Socket->WriteLog("Dispatch New FrameMsg");
    if (msg) {
      try {
        if (Socket->RemoteSimulation)
          RemoteAnswer(msg);
        else
          Dispatch(msg);
      } catch (...) {
        HandleException(std::current_exception());
      }
    }
    Socket->ReleaseFrameMsg(msg);
  }
}

void TBurstDispatchThread::Dispatch(TFrameMsg* msg) {
  msg->DevAddrNo = -1;
  const auto devices = Socket->DeviceSnapshot();
  int by = -1;
  for (size_t i = 0; i < devices.size() && by < 0; ++i) {
    bool processed = false;
    try {
      processed = devices[i]->ProcessFrame(*msg);
    } catch (...) {
      processed = false;
    }
    if (processed) by = static_cast<int>(i);
  }
  if (by >= 0) {
    if (Socket->LogAbove(1)) Socket->WriteLog("Frame processed by Device " + std::to_string(by));
    if (msg->Result == 0 && msg->PostProcess) {
      if (Socket->LogAbove(6)) Socket->WriteLog("Synchronize PostProcess");
      RunOnUiThread(this, msg->PostProcess);
    }
  } else if (Socket->LogAbove(1)) {
    Socket->WriteLog("Frame not processed");
  }
  if (Socket->LogAbove(7)) Socket->WriteLog("FrameMsg destroyed");
}

void TBurstDispatchThread::RemoteAnswer(TFrameMsg* msg) {
  if (auto d = Socket->DispatchThreadRef()) d->SetTransmitOnly(false);
  answer_.assign(CommSimBufferSize, 0);
  uint8_t* answer = answer_.data();
  int delay = 0;
  int length = msg->Count;
  int device = -1;
  // The devices' simulated instruments live on the UI thread.
  RunOnUiThread(this, [&] { device = Socket->SimulateAnswer(msg->Bytes(), answer, 0, delay, length); });
  remoteDevice_ = device;
  if (device < 0 || length < 1) return;
  if (Socket->LogEnabled())
    if (auto dev = Socket->DeviceRef(device))
      Socket->WriteLog("Remote Answer:" +
                       dev->FrameToText(std::string(reinterpret_cast<const char*>(answer), length)));
  Socket->SetDriverLine(true);
  writeBuffer_.assign(reinterpret_cast<const char*>(answer), static_cast<size_t>(length));
  writeEvent_.Reset();
  uint32_t written = 0;
  CommOps.WriteFile(Socket->ComHandle(), writeBuffer_.data(), static_cast<uint32_t>(writeBuffer_.size()), &written,
                    &writeOv_);
  if (OnRemoteFrame) {
    try {
      RunOnUiThread(this, [&] { OnRemoteFrame(Socket, device); });
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

void TBurstDispatchThread::DoTerminate() {
  if (Socket->LogAbove(7)) Socket->WriteLog("BurstDispatch Destroy");
  {
    std::lock_guard<TPadlock> lock(Lock);
    Socket->ReleaseFrameMsg(pending_);
  }
  std::lock_guard<TPadlock> portLock(Socket->CriticalSection);
  Socket->ForgetBurstThread(this);
  Socket->ThreadList.DeleteID(ThreadID());
}
