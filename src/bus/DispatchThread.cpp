#include "bus/DispatchThread.h"

#include <algorithm>
#include <cstdio>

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

std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Deadlines are kept as signed distances so that the clock may wrap.
bool passed(uint32_t deadline, uint32_t now) { return static_cast<int32_t>(now - deadline) >= 0; }

}  // namespace

// ---------------------------------------------------------------- receive thread

TDispatchThread::TDispatchThread(TNexComSocket* socket, TComEventCallback callback)
    : TComEventThread(socket, std::move(callback)),
      Socket(socket),
      DM(dispatchMask(socket->FrameEndMode)),
      ModemMask(modemMask(socket->FrameEndMode)) {
  readOv_.Event = &ReadEvent;
  writeOv_.Event = &writeEvent_;
  Socket->SetDriverLine(false);
  FNewFrame = Socket->GetFrameMsg();
  SetTransmitOnly(true);
  Log(7, [&] { return "Disp.Create DM:" + hex(DM, 4) + " EM:" + hex(EM, 4); });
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

bool TDispatchThread::TimeOutMode() const { return Socket->FrameEndMode == feTimeOut; }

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
  InFrame = false;
  BusBusy = false;
}

bool TDispatchThread::SendFrame(const std::string& bytes) {
  std::lock_guard<TPadlock> lock(Lock);
  TNexComSocket& s = *Socket;
  if (s.PollModeOnly) SetTransmitOnly(false);
  if (!s.FullDuplex) {
    ClearReceiveSide(true);
    ReadStatus();
    FNewFrame->Clear();
    ReadEvent.Reset();
    InFrame = false;
    BusBusy = false;
    receiveDeadline_.reset();
    s.FrameFinished.Reset();
    s.FrameChecked.Reset();
  }
  s.FrameStarted.Reset();
  s.TxEmpty.Reset();
  s.SetDriverLine(true);
  uint32_t transmitTime = 0;
  if (TimeOutMode()) {
    DispatchTime = s.CharsToMs(1);
    transmitTime = s.CharsToMs(static_cast<uint32_t>(bytes.size()) + 1);
    transmitDeadline_ = TimeGetTime() + transmitTime;
  } else {
    DispatchTime = s.CharsToMs(s.MaxFrameSize);
    transmitDeadline_.reset();
  }
  Log(9, [&] {
    return "SendFrame, DispatchTime:" + std::to_string(DispatchTime) + " TransmitTime:" + std::to_string(transmitTime);
  });
  ++sendCount_;
  writeBuffer_ = bytes;
  writeEvent_.Reset();
  uint32_t written = 0;
  const bool done = CommOps.WriteFile(ComHandle, writeBuffer_.data(), static_cast<uint32_t>(writeBuffer_.size()),
                                      &written, &writeOv_);
  const bool ok = done || CommOps.GetLastError() == ERROR_IO_PENDING_CODE;
  // The loop recomputes its wait for the new transmit deadline.
  if (transmitDeadline_) wakeEvent_.Set();
  return ok;
}

void TDispatchThread::SendComplete() {
  std::lock_guard<TPadlock> lock(Lock);
  Socket->SetDriverLine(false);
  const uint32_t now = TimeGetTime();
  Socket->BusFreeStartTime = now;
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
  TNexComSocket& s = *Socket;
  {
    std::lock_guard<TPadlock> lock(Lock);
    Log(9, "Enter Execute");
    DispatchTime = s.CharsToMs(1);
    InFrame = false;
    BusBusy = false;
    s.BusFree.Set();
    Log(7, "BusFree=true");
    s.BusFreeStartTime = TimeGetTime();
    receiveDeadline_.reset();
    transmitDeadline_.reset();
    CommOps.PurgeComm(ComHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    ReadStatus();
    StartLineEventWait();
    CommOps.TransmitCommChar(ComHandle, 13);
    Terminate = false;
  }
  Ready.Set();
  while (!Terminate && !lostError_ && !Terminated()) {
    Log(7, "WaitForMultipleObjects");
    uint32_t timeout = INFINITE_WAIT;
    {
      std::lock_guard<TPadlock> lock(Lock);
      const uint32_t now = TimeGetTime();
      for (const auto& d : {receiveDeadline_, transmitDeadline_})
        if (d) timeout = std::min(timeout, passed(*d, now) ? 0u : *d - now);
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
    Socket->ReleaseFrameMsg(FNewFrame);
  }
  // The port lock is always the innermost one.
  std::lock_guard<TPadlock> portLock(Socket->CriticalSection);
  Socket->ForgetDispatchThread(this);
  Socket->ThreadList.DeleteID(ThreadID());
}

uint32_t TDispatchThread::ReadInto(TFrameMsg* frame, uint32_t count, uint32_t timeoutMs) {
  count = std::min<uint32_t>(count, static_cast<uint32_t>(FrameMsgSize - frame->Count));
  if (count == 0) return 0;
  uint32_t n = 0;
  if (CommOps.ReadFile(ComHandle, frame->Bytes() + frame->Count, count, &n, &readOv_)) return n;
  if (CommOps.GetLastError() != ERROR_IO_PENDING_CODE) {
    ClearReceiveSide(true);
    return 0;
  }
  if (WaitForAny({&ReadEvent, &KillEvent}, timeoutMs) != 0) ClearReceiveSide(true);
  n = 0;
  if (!CommOps.GetOverlappedResult(ComHandle, &readOv_, &n, false)) n = 0;
  return std::min(n, count);
}

void TDispatchThread::OnLineEvent() {
  TNexComSocket& s = *Socket;
  uint32_t callbackBits = 0;
  {
    std::lock_guard<TPadlock> lock(Lock);
    const uint32_t ev = EventBits & DM;
    Log(9, [&] { return "DM:" + hex(ev, 4); });
    if (ev & EV_TXEMPTY) {
      Log(7, "TxEmpty");
      if (!TimeOutMode()) SendComplete();
    }
    if (ev & EV_ERR) {
      ReadStatus();
      const uint32_t errors = lastErrors_;
      // No read is ever left pending here, so nothing is in flight.
      const uint32_t n = 0;
      if (!InFrame) {
        Log(7, [&] {
          return "Out of Frame CommError:" + hex(errors, 4) + " n:" + std::to_string(n) +
                 " cbInQueue:" + std::to_string(stat_.InQue) + " not in Frame!";
        });
        ClearReceiveSide(false);
      } else {
        const uint32_t low = errors & 0xFF;
        const int64_t pos = static_cast<int64_t>(FNewFrame->Count) + stat_.InQue + n + 1;
        if (pos <= 0 || pos > FrameMsgSize) {
          ClearReceiveSide(true);
          Log(7, [&] {
            return "Out of Frame CommError:" + hex(errors, 4) + " n:" + std::to_string(n) +
                   " cbInQueue:" + std::to_string(stat_.InQue) + " Pos:" + std::to_string(pos);
          });
        } else {
          FNewFrame->ErrorBytes[pos - 1] = static_cast<uint8_t>(low);
          FNewFrame->CommErrors |= low;
          Log(7, [&] {
            return "CommError:" + hex(errors, 4) + " n:" + std::to_string(n) +
                   " cbInQueue:" + std::to_string(stat_.InQue) + " Pos:" + std::to_string(pos);
          });
        }
      }
    }
    if (ev & EV_RXCHAR) {
      if (s.LogAbove(7)) {
        ReadStatus();
        s.WriteLog("RxChar, Bytes:" + std::to_string(FNewFrame->Count) + " InQue:" + std::to_string(stat_.InQue));
      }
      if (!InFrame) {
        BusBusy = true;
        FNewFrame->CommErrors = 0;
        FNewFrame->SendCount = sendCount_;
        if (!s.FullDuplex) {
          s.BusFreeStartTime = TimeGetTime() + s.MaxBusyTime;
          s.BusFree.Reset();
          const uint32_t receiveTime = s.CharsToMs(s.MaxFrameSize) + 1;
          receiveDeadline_ = TimeGetTime() + receiveTime;
          Log(7, [&] { return "BusFree=false  ReceiveTime:" + std::to_string(receiveTime); });
        }
        // The start time first: a transfer that sees FrameFinished reset
        // takes this frame's time, not the last one's.
        s.FrameStartTime = TimeGetTime();
        s.FrameFinished.Reset();
        Log(9, "FrameStarted.SetEvent");
        s.FrameStarted.Set();
        InFrame = true;
        if (TimeOutMode() && !s.FrameCompleteCheck) {
          Log(9, [&] {
            return "feTimeOut, no CompleteCheck: ReadFile MaxFrameSize:" + std::to_string(s.MaxFrameSize.load());
          });
          const uint32_t wait = static_cast<uint32_t>(s.ReadTimeout) + s.CharsToMs(s.MaxFrameSize) * 2;
          const uint32_t n = ReadInto(FNewFrame, s.MaxFrameSize, wait);
          FNewFrame->Count += static_cast<int>(n);
          ReadEvent.Reset();
        }
      }
      if (TimeOutMode() && s.FrameCompleteCheck) {
        ReadStatus();
        const uint32_t inQue = stat_.InQue;
        const uint32_t n = ReadInto(FNewFrame, inQue, static_cast<uint32_t>(s.ReadTimeout));
        FNewFrame->Count += static_cast<int>(n);
        FNewFrame->SetLengthByte();
        ReadEvent.Reset();
        Log(9, [&] { return "Received:" + std::to_string(n) + " of " + std::to_string(inQue) + " Bytes"; });
        bool complete = false;
        try {
          complete = s.FrameCompleteCheck(FNewFrame);
        } catch (...) {
          complete = false;
        }
        Log(7, complete ? "FrameCompleteCheck=true" : "FrameCompleteCheck=false");
        receiveDeadline_ = TimeGetTime() + (complete ? DispatchTime : 20 * DispatchTime);
      }
    }
    if (ev & (EV_RXFLAG | EV_DSR | EV_RLSD)) {
      if (ModemMask == 0) {
        BusBusy = true;  // the event character ends the frame
      } else {
        uint32_t status = 0;
        CommOps.GetCommModemStatus(ComHandle, &status);
        BusBusy = (status & ModemMask) == 0;
        InFrame = !BusBusy;
        Log(7, [&] { return "ModemStatus: " + std::to_string(status); });
      }
      if (!BusBusy) {
        // The modem line has just gone active: a frame starts.
        Log(7, "Frame Start");
        if (!s.FullDuplex) {
          s.BusFreeStartTime = TimeGetTime() + s.MaxBusyTime;
          s.BusFree.Reset();
          Log(7, "BusFree=false");
        }
        BusBusy = true;
        FNewFrame->CommErrors = 0;
        FNewFrame->SendCount = sendCount_;
        s.FrameStartTime = TimeGetTime();
        s.FrameFinished.Reset();
        s.FrameStarted.Set();
        InFrame = true;
      } else {
        Log(7, "Frame End");
        if (!s.FullDuplex) {
          s.BusFreeStartTime = TimeGetTime();
          s.BusFree.Set();
          Log(7, "BusFree=true");
        }
        ReadStatus();
        if (FNewFrame->Count + stat_.InQue == 0) {
          Log(1, "No received Bytes");
          receiveDeadline_.reset();
        } else if (!TimeOutMode()) {
          ReadEvent.Set();  // completed below
        }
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
  receiveDeadline_.reset();
  ReadEvent.Reset();
  Log(7, "ReadEvent");
  InFrame = false;
  BusBusy = false;
  FFrameMsg = FNewFrame;
  FNewFrame = s.GetFrameMsg();
  if (TimeOutMode()) {
    s.BusFreeStartTime = TimeGetTime();
    s.BusFree.Set();
    Log(7, "BusFree=true");
    // Every read was added to Count when it completed.
    ReadStatus();
    Log(8, [&] {
      return "Bytes:" + std::to_string(FFrameMsg->Count) + "  cbInQue:" + std::to_string(stat_.InQue);
    });
  } else {
    ReadStatus();
    Log(8, [&] { return "cbInQue:" + std::to_string(stat_.InQue) + " ComError:" + std::to_string(lastErrors_); });
  }
  if (stat_.InQue != 0) {
    const uint32_t n = ReadInto(FFrameMsg, stat_.InQue, static_cast<uint32_t>(s.ReadTimeout));
    if (!TimeOutMode()) {
      Log(8, [&] { return "LastError nach ReadFile: " + std::to_string(CommOps.GetLastError()); });
      Log(8, [&] { return "GetOverlappedResult NumberOfBytesTransfered: " + std::to_string(n); });
    }
    FFrameMsg->Count += static_cast<int>(n);
    ReadEvent.Reset();
  }
  // Only now that the frame has been read: switching to transmit-only
  // clears the receive side.
  if (s.PollModeOnly) SetTransmitOnly(true);
  if (FFrameMsg->Count == 0) {
    s.ReleaseFrameMsg(FFrameMsg);
    Log(4, "Empty Frame released");
  } else {
    if (s.FrameEndMode == feEventChar) {
      // The frame ends with its first event character; what follows the
      // last one starts the next frame; what lies between is dropped.
      const uint8_t evt = static_cast<uint8_t>(s.EventChars().EvtChar());
      const int count = FFrameMsg->Count;
      const uint8_t* b = FFrameMsg->Bytes();
      const uint8_t* first = std::find(b, b + count, evt);
      if (first != b + count && first - b + 1 < count) {
        const int i = static_cast<int>(first - b) + 1;
        int j = count;
        while (b[j - 1] != evt) --j;
        const int beyond = count - j;
        std::copy(b + j, b + count, FNewFrame->Bytes());
        std::copy(FFrameMsg->ErrorBytes + j, FFrameMsg->ErrorBytes + count, FNewFrame->ErrorBytes);
        FNewFrame->Count = beyond;
        FNewFrame->SendCount = FFrameMsg->SendCount;
        FFrameMsg->Count = i;
        Log(7, [&] { return "Beyond EvtChar:" + std::to_string(beyond); });
        if (j > i) Log(7, [&] { return "Thrown away:" + std::to_string(j - i); });
      }
    }
    FFrameMsg->SetLengthByte();
    if (s.FrameCompleteCheck) {
      try {
        s.FrameCompleteCheck(FFrameMsg);
      } catch (...) {
      }
    }
    Log(7, [&] { return "Received:" + std::to_string(FFrameMsg->Count); });
    if (s.LogAbove(1)) {
      if (auto dev = s.DeviceRef(0)) {
        s.WriteLog("FFrameMsg^.s: " + dev->FrameToText(FFrameMsg->Str()));
        std::string err = "FFrameMsg_Err:";
        const int last = std::min(FFrameMsg->Count + 1, FrameMsgSize);
        for (int p = 0; p < last; ++p) err += hex(FFrameMsg->ErrorBytes[p], 2) + " ";
        s.WriteLog(err);
        s.WriteLog("FNewFrame^.s: " + dev->FrameToText(FNewFrame->Data()));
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
  auto t = FFrameMsg->SendCount == sendCount_ ? s.CurrentTransfer() : nullptr;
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
  TNexComSocket& s = *Socket;
  std::lock_guard<TPadlock> lock(Lock);
  const uint32_t now = TimeGetTime();
  const bool transmitDue = transmitDeadline_ && passed(*transmitDeadline_, now);
  const bool receiveDue = receiveDeadline_ && passed(*receiveDeadline_, now);
  if (!transmitDue && !receiveDue) return;
  Log(9, [&] {
    return std::string("DispatchTimeOut:  TransmitTime:") + (transmitDue ? "0" : "1") +
           "  ReceiveTime:" + (receiveDue ? "0" : "1");
  });
  if (transmitDue) {
    transmitDeadline_.reset();
    Log(7, "Transmit TimeOut");
    if (TimeOutMode()) SendComplete();
  }
  if (receiveDue) {
    Log(7, "Receive TimeOut");
    receiveDeadline_.reset();
    InFrame = false;
    BusBusy = false;
    s.BusFreeStartTime = TimeGetTime();
    s.BusFree.Set();
    Log(7, "BusFree=true");
    ReadEvent.Set();  // completed with what has arrived
  }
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
