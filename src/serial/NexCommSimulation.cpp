#include "serial/NexCommSimulation.h"

#include <pthread.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "serial/UiDispatcher.h"

namespace {

// Failures report errno values, as the Linux operations do.
constexpr uint32_t ErrorFileNotFound = ENOENT;
constexpr uint32_t ErrorInvalidParameter = EINVAL;
constexpr uint32_t ErrorUnknownRecord = static_cast<uint32_t>(-1);

const char* const InvalidHandleText = "Invalid COM-Simulation Handle";

struct TSimSlot {
  std::mutex mutex;  // guards answer and obj
  TSimAnswerProvider answer;
  std::shared_ptr<TCommSimObj> obj;
  // Held while the sink runs, so that removing the sink waits for it.
  std::mutex logMutex;
  TSimLogSink log;
};

struct TSimRegistry {
  std::array<TSimSlot, CommSimPortCount + 1> slots;  // by port number; 0 unused
  std::atomic<bool> on{false};
};

// Never destroyed: a simulated port may still be ending on its own thread
// while static objects are torn down at exit.
TSimRegistry& registry() {
  static TSimRegistry* r = new TSimRegistry;
  return *r;
}

TSimSlot& slotOf(int port) {
  if (port < 1 || port > CommSimPortCount) throw ECommSimulationError(InvalidHandleText);
  return registry().slots[port];
}

std::chrono::steady_clock::duration durationOf(double ms) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// Like the platform's, the last error belongs to the calling thread.
thread_local uint32_t lastError = 0;

std::shared_ptr<TCommSimObj> simObj(THandle h) {
  if (h < 1 || h > CommSimPortCount) throw ECommSimulationError(InvalidHandleText);
  TSimSlot& s = registry().slots[h];
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.obj) throw ECommSimulationError(InvalidHandleText);
  return s.obj;
}

[[noreturn]] void notImplemented(const char* text) { throw ECommSimulationError(text); }

const TCommOperations& simulatedOps() {
  static const TCommOperations ops{
      // GetLastError
      [] { return lastError; },
      // CreateFileA: opens the port when its answer provider is there, else
      // fails as a missing device would; a port that is open is in use.
      [](const char* name) -> THandle {
        const int port = ComPortNumber(name);
        if (port == 0) {
          lastError = ErrorFileNotFound;
          return INVALID_HANDLE;
        }
        TSimSlot& s = registry().slots[port];
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.answer) {
          lastError = ErrorFileNotFound;
          return INVALID_HANDLE;
        }
        // One line per port, as on a real one; a port stopped at the
        // program's end is no longer in use.
        if (s.obj && !s.obj->Terminated()) {
          lastError = EBUSY;
          return INVALID_HANDLE;
        }
        s.obj = TNexThread::Spawn<TCommSimObj>(false, port);
        lastError = ERROR_SUCCESS_CODE;
        return port;
      },
      // CloseHandle
      [](THandle h) {
        std::shared_ptr<TCommSimObj> obj = simObj(h);
        {
          TSimSlot& s = registry().slots[h];
          std::lock_guard<std::mutex> lock(s.mutex);
          if (s.obj == obj) s.obj.reset();
        }
        obj->Kill();
        return true;
      },
      // GetFileType
      [](THandle h) {
        simObj(h);
        return FILE_TYPE_CHAR_CODE;
      },
      // GetOverlappedResult: never blocks; a pending request reports what it
      // has transferred so far (nothing) and completes later on its event.
      [](THandle h, TOverlapped* ov, uint32_t* transferred, bool) {
        return simObj(h)->GetOverlappedResult(ov, transferred);
      },
      // ReadFile
      [](THandle h, void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov) {
        return simObj(h)->ReadFile(buffer, count, read, ov);
      },
      // WriteFile
      [](THandle h, const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov) {
        return simObj(h)->WriteFile(buffer, count, written, ov);
      },
      // TransmitCommChar
      [](THandle h, char) {
        simObj(h);
        return true;
      },
      // WaitCommEvent
      [](THandle h, uint32_t* eventMask, TOverlapped* ov) { return simObj(h)->WaitCommEvent(eventMask, ov); },
      // SetupComm
      [](THandle h, uint32_t, uint32_t) {
        simObj(h);
        return true;
      },
      // EscapeCommFunction
      [](THandle h, uint32_t function) { return simObj(h)->EscapeCommFunction(function); },
      // PurgeComm
      [](THandle h, uint32_t flags) { return simObj(h)->PurgeComm(flags); },
      // SetCommBreak, ClearCommBreak
      [](THandle) -> bool { notImplemented("Not impllemented yet: SetCommBreak"); },
      [](THandle) -> bool { notImplemented("Not impllemented yet: ClearCommBreak"); },
      // ClearCommError
      [](THandle h, uint32_t* errors, TComStat* stat) { return simObj(h)->ClearCommError(errors, stat); },
      // GetCommConfig, SetCommConfig
      [](THandle, TCommConfig*, uint32_t*) -> bool { notImplemented("Not implemented yet: GetCommConfig"); },
      [](THandle, const TCommConfig*, uint32_t) -> bool { notImplemented("Not implemented yet: SetCommConfig"); },
      // GetCommMask
      [](THandle h, uint32_t* mask) {
        const uint32_t m = simObj(h)->GetCommMask();
        if (mask) *mask = m;
        return true;
      },
      // SetCommMask
      [](THandle h, uint32_t mask) { return simObj(h)->SetCommMask(mask); },
      // GetCommProperties
      [](THandle, TCommProp*) -> bool { notImplemented("Not implemented yet: GetCommProperties"); },
      // GetCommModemStatus
      [](THandle h, uint32_t* status) {
        const uint32_t s = simObj(h)->GetCommModemStatus();
        if (status) *status = s;
        return true;
      },
      // GetCommState
      [](THandle h, TDCB* dcb) {
        const TDCB d = simObj(h)->GetCommState();
        if (dcb) *dcb = d;
        return true;
      },
      // SetCommState
      [](THandle h, const TDCB* dcb) {
        std::shared_ptr<TCommSimObj> obj = simObj(h);
        if (!dcb) {
          lastError = ErrorInvalidParameter;
          return false;
        }
        return obj->SetCommState(*dcb);
      },
      // GetCommTimeouts
      [](THandle h, TCommTimeouts* timeouts) {
        const TCommTimeouts t = simObj(h)->GetCommTimeouts();
        if (timeouts) *timeouts = t;
        return true;
      },
      // SetCommTimeouts
      [](THandle h, const TCommTimeouts* timeouts) {
        std::shared_ptr<TCommSimObj> obj = simObj(h);
        if (!timeouts) {
          lastError = ErrorInvalidParameter;
          return false;
        }
        obj->SetCommTimeouts(*timeouts);
        return true;
      },
      // ServeInWaits: the port's own thread plays the line.
      [](THandle, bool) {
        lastError = ErrorInvalidParameter;
        return false;
      },
  };
  return ops;
}

TSimAnswerProvider answerProviderOf(int port) {
  TSimSlot& s = registry().slots[port];
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.answer;
}

}  // namespace

// ---------------------------------------------------------------- registry

void SelectCommSimulation(bool on) {
  registry().on = on;
  CommOps = on ? simulatedOps() : PlatformCommOps();
}

bool CommSimulationSelected() { return registry().on; }

void RegisterSimAnswer(int port, TSimAnswerProvider provider) {
  TSimSlot& s = slotOf(port);
  std::lock_guard<std::mutex> lock(s.mutex);
  s.answer = std::move(provider);
}

void RegisterSimLog(int port, TSimLogSink sink) {
  TSimSlot& s = slotOf(port);
  std::lock_guard<std::mutex> lock(s.logMutex);
  s.log = std::move(sink);
}

void KillCommSimulations() {
  for (int port = 1; port <= CommSimPortCount; ++port) {
    std::shared_ptr<TCommSimObj> obj;
    {
      TSimSlot& s = registry().slots[port];
      std::lock_guard<std::mutex> lock(s.mutex);
      obj = s.obj;  // kept, so that the line owning it still closes it
    }
    if (obj) obj->Kill();
  }
}

// ---------------------------------------------------------------- simulated port

TCommSimObj::TCommSimObj(int port) : port_(port), CharTime(10000.0 / dcb_.BaudRate) {}

TCommSimObj::~TCommSimObj() {
  Log("Simulation.Destroy");
  Log("Simulation.Destroy before finally");
  Log("Simulation.Destroy inherited Destroy");
  Log("Simulation.Destroy after inh. Destroy");
}

void TCommSimObj::Log(const std::string& text) const {
  TSimSlot& s = registry().slots[port_];
  std::lock_guard<std::mutex> lock(s.logMutex);
  if (s.log) s.log(text);
}

void TCommSimObj::Kill() {
  Log("Simulation.Kill");
  {
    std::lock_guard<TPadlock> lock(Lock);
    active_ = false;
    readOv_ = writeOv_ = eventOv_ = nullptr;
    readBuffer_ = nullptr;
    eventResult_ = nullptr;
    due_.reset();
  }
  // Waits for the thread to end; on the UI thread it keeps serving calls, so
  // an answer provider call in progress can finish.
  TNexThread::Kill();
}

void TCommSimObj::Execute() {
  // Named so that the simulated instruments' share of the load can be told
  // apart from the program's own (top -H, benchmarks).
  pthread_setname_np(pthread_self(), "comm-sim");
  // Its steps are a fast line's character times: the kernel may not add its
  // usual 50 µs of slack to them.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
  while (!Terminated()) {
    std::optional<Clock::time_point> wakeAt;
    {
      std::lock_guard<TPadlock> lock(Lock);
      wakeAt = WakeAt();
    }
    switch (WaitForAnyUntil({&reschedule_, &writeRequest_, &KillEvent}, wakeAt)) {
      case 0: break;
      case 1: OnWriteRequest(); break;
      case 2: Log("Simulation.Execute:KillEvent"); break;
      case -2: Terminate(); break;  // the wait itself failed: stop rather than spin
      default: break;               // time-out: the next state is due
    }
    std::lock_guard<TPadlock> lock(Lock);
    RunDueStates();
  }
  Log("Simulation.Execute:Leave");
}

// ---- requests, as the thread sees them

void TCommSimObj::OnWriteRequest() {
  uint64_t seq;
  // One reference for the UI call, so that it needs no allocation.
  struct {
    TCommSimObj* self;
    int baud;
    int delay;
    int length;
  } call{this, 0, 0, 0};
  {
    std::lock_guard<TPadlock> lock(Lock);
    if (!active_ || !answerPending_) return;
    asked_.assign(write_.begin(), write_.begin() + writeCount_);
    seq = writeSeq_;
    call.baud = static_cast<int>(dcb_.BaudRate);
    call.delay = AnswerDelay;
  }
  // The provider runs on the UI thread without the port lock: the UI thread
  // may itself be calling this port's operations. Only this thread touches
  // asked_ and answer_, and it waits here until the provider is done.
  call.length = static_cast<int>(asked_.size());
  try {
    RunOnUiThread(this, [&call] {
      TCommSimObj& p = *call.self;
      const TSimAnswerProvider provider = answerProviderOf(p.port_);
      if (provider)
        provider(p.asked_.data(), p.answer_.data(), call.baud, call.delay, call.length);
      else
        call.length = 0;
    });
  } catch (...) {
    call.length = 0;
    HandleException(std::current_exception());
  }
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_ || seq != writeSeq_) return;  // a newer frame was written meanwhile
  answerLength_ = static_cast<uint32_t>(std::clamp(call.length, 0, CommSimBufferSize));
  AnswerDelay = std::max(call.delay, 0);
  answerPending_ = false;
  // Sent already: the instrument's turnaround runs from the end of the request.
  if (State == TCommSimState::ModemOn && !due_) {
    if (answerLength_ < 1) {
      State = TCommSimState::Idle;
    } else {
      due_ = sentAt_;
      ScheduleNext(TurnaroundMs());
    }
  }
}

// ---- the answer cycle

std::optional<TCommSimObj::Clock::time_point> TCommSimObj::WakeAt() const {
  if (!active_ || !due_ || (answerPending_ && State != TCommSimState::TxEmpty)) return std::nullopt;
  // The thread sleeps through a quiet step to the one after it.
  return QuietStep() ? *due_ + durationOf(CharWaitMs()) : *due_;
}

void TCommSimObj::Schedule(double ms) { due_ = Clock::now() + durationOf(ms); }

void TCommSimObj::ScheduleNext(double ms) {
  // The wire keeps its time however late this thread ran the step; only
  // a step far behind is given half its time, so that its events stay apart.
  const Clock::time_point now = Clock::now();
  const Clock::time_point onTime = due_ ? *due_ + durationOf(ms) : now + durationOf(ms);
  due_ = std::max(onTime, now + durationOf(ms / 2));
}

double TCommSimObj::CharWaitMs() const { return CharTime + 1; }

double TCommSimObj::TurnaroundMs() const { return (eventMask_ & (EV_DSR | EV_RLSD)) ? AnswerDelay : CharWaitMs(); }

bool TCommSimObj::Due() const {
  // The frame is sent whether or not its answer is known yet; nothing after
  // that runs before it is.
  return active_ && due_ && Clock::now() >= *due_ && (!answerPending_ || State == TCommSimState::TxEmpty);
}

void TCommSimObj::RunDueStates() {
  while (Due()) RunState();
}

bool TCommSimObj::QuietStep() const {
  return State == TCommSimState::ModemOn && (static_cast<uint32_t>(TCommSimState::ModemOn) & eventMask_) == 0;
}

void TCommSimObj::ModemOnTimingChanged() {
  if (State == TCommSimState::ModemOn && due_) reschedule_.Set();
}

void TCommSimObj::RunState() {
  switch (State) {
    case TCommSimState::TxEmpty:
      CompleteWrite(ERROR_SUCCESS_CODE);
      writeCount_ = 0;
      Signal(TCommSimState::TxEmpty);
      if (answerPending_) {
        // Timed when the answer is known.
        State = TCommSimState::ModemOn;
        sentAt_ = *due_;
        due_.reset();
      } else if (answerLength_ < 1) {
        State = TCommSimState::Idle;
        due_.reset();
      } else {
        State = TCommSimState::ModemOn;
        ScheduleNext(TurnaroundMs());
      }
      break;
    case TCommSimState::ModemOn:
      // A quiet step, run when the thread wakes for the bytes after it (or
      // when someone looks at the lines), times the bytes from when it was
      // due, so that they keep their time.
      if (QuietStep())
        due_ = *due_ + durationOf(CharWaitMs());
      else
        ScheduleNext(CharWaitMs());
      modemStatus_ = MS_DSR_ON | MS_RLSD_ON;
      Signal(TCommSimState::ModemOn);
      answerPos_ = 0;
      State = TCommSimState::RxChar;
      break;
    case TCommSimState::RxChar:
      if (CharTime >= 5) {
        Append(&answer_[answerPos_++], 1);
        Signal(TCommSimState::RxChar);
        ScheduleNext(CharWaitMs());
        if (answerPos_ >= answerLength_) State = TCommSimState::FrameEnd;
      } else {
        // From answerPos_: the rate may have been raised in the middle.
        const uint32_t rest = answerLength_ - answerPos_;
        Append(answer_.data() + answerPos_, rest);
        answerPos_ = answerLength_;
        Signal(TCommSimState::RxChar);
        State = TCommSimState::FrameEnd;
        // The answer ends when its last byte is in.
        ScheduleNext(rest * CharTime);
      }
      break;
    case TCommSimState::FrameEnd:
      modemStatus_ = 0;
      Signal(TCommSimState::FrameEnd);
      // A read still pending wants more than the answer brought.
      if (readOv_) {
        State = TCommSimState::ReadDone;
        Schedule(timeouts_.ReadIntervalTimeout);
      } else {
        State = TCommSimState::Idle;
        due_.reset();
      }
      break;
    case TCommSimState::ReadDone:
      State = TCommSimState::Idle;
      due_.reset();
      if (readOv_) CompleteRead(inCount_, ERROR_SUCCESS_CODE);
      break;
    case TCommSimState::Idle:
      due_.reset();
      break;
  }
}

void TCommSimObj::Signal(TCommSimState state) {
  const uint32_t bits = static_cast<uint32_t>(state) & eventMask_;
  if (bits == 0) return;
  // A real port remembers events until the next wait; so does this one.
  eventHistory_ |= bits;
  if (eventOv_) CompleteEventWait();
}

void TCommSimObj::Append(const uint8_t* bytes, uint32_t count) {
  const uint32_t room = CommSimBufferSize - inCount_;
  if (count > room) {
    errors_ |= CE_RXOVER;
    count = room;
  }
  std::memcpy(input_.data() + inCount_, bytes, count);
  inCount_ += count;
  if (readOv_ && inCount_ >= readCount_) CompleteRead(readCount_, ERROR_SUCCESS_CODE);
}

uint32_t TCommSimObj::Take(uint8_t* to, uint32_t count) {
  count = std::min(count, inCount_);
  if (count > 0) std::memcpy(to, input_.data(), count);
  std::memmove(input_.data(), input_.data() + count, inCount_ - count);
  inCount_ -= count;
  return count;
}

void TCommSimObj::CompleteRead(uint32_t count, uint32_t status) {
  TOverlapped* ov = readOv_;
  readOv_ = nullptr;
  ov->Transferred = status == ERROR_SUCCESS_CODE ? Take(readBuffer_, std::min(count, readCount_)) : 0;
  ov->Status = status;
  readBuffer_ = nullptr;
  if (ov->Event) ov->Event->Set();
}

void TCommSimObj::CompleteWrite(uint32_t status) {
  if (!writeOv_) return;
  TOverlapped* ov = writeOv_;
  writeOv_ = nullptr;
  ov->Transferred = status == ERROR_SUCCESS_CODE ? writeCount_ : 0;
  ov->Status = status;
  if (ov->Event) ov->Event->Set();
}

void TCommSimObj::CompleteEventWait() {
  TOverlapped* ov = eventOv_;
  if (eventResult_) *eventResult_ = eventHistory_;
  eventHistory_ = 0;
  eventOv_ = nullptr;
  eventResult_ = nullptr;
  ov->Status = ERROR_SUCCESS_CODE;
  if (ov->Event) ov->Event->Set();
}

// ---- operations

void TCommSimObj::CheckActive() const {
  if (!active_) throw ECommSimulationError(InvalidHandleText);
}

bool TCommSimObj::Gone() const {
  lastError = EIO;
  return false;
}

bool TCommSimObj::WriteFile(const void* buffer, uint32_t count, uint32_t* written, TOverlapped* ov) {
  if (!ov) throw ECommSimulationError("POverlapped=nil in WriteFile");
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  if (written) *written = 0;
  // A frame still being sent counts as sent when the next one starts.
  CompleteWrite(ERROR_SUCCESS_CODE);
  if (ov->Event) ov->Event->Reset();
  writeCount_ = std::min<uint32_t>(count, CommSimBufferSize);
  if (writeCount_ > 0) std::memcpy(write_.data(), buffer, writeCount_);
  writeOv_ = lastWriteOv_ = ov;
  ov->Transferred = 0;
  ov->Status = ERROR_IO_PENDING_CODE;
  // The cycle starts over for the new frame; its answer is asked for by the
  // thread, and no state runs before it is known.
  ++writeSeq_;
  answerPending_ = true;
  answerLength_ = 0;
  State = TCommSimState::TxEmpty;
  // Sent when its last byte has left.
  Schedule(writeCount_ * CharTime);
  writeRequest_.Set();
  lastError = ERROR_IO_PENDING_CODE;
  return false;
}

bool TCommSimObj::ReadFile(void* buffer, uint32_t count, uint32_t* read, TOverlapped* ov) {
  if (!ov) throw ECommSimulationError("POverlapped=nil in ReadFile");
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  if (read) *read = 0;
  if (ov->Event) ov->Event->Reset();
  lastReadOv_ = ov;
  // Interval "maximum" with no total time-outs: return at once with what is
  // there, as a real port does.
  const bool returnAtOnce = timeouts_.ReadIntervalTimeout == MAXDWORD_VALUE &&
                            timeouts_.ReadTotalTimeoutMultiplier == 0 && timeouts_.ReadTotalTimeoutConstant == 0;
  if (count <= inCount_ || returnAtOnce) {
    readOv_ = nullptr;
    const uint32_t n = Take(static_cast<uint8_t*>(buffer), count);
    if (read) *read = n;
    ov->Transferred = n;
    ov->Status = ERROR_SUCCESS_CODE;
    if (ov->Event) ov->Event->Set();
    lastError = ERROR_SUCCESS_CODE;
    return true;
  }
  readBuffer_ = static_cast<uint8_t*>(buffer);
  readCount_ = count;
  readOv_ = ov;
  ov->Transferred = 0;
  ov->Status = ERROR_IO_PENDING_CODE;
  // A read for more than is there, with no answer coming: it completes with
  // what it has once the line has been silent for the read interval.
  if (State == TCommSimState::Idle && inCount_ > 0) {
    State = TCommSimState::ReadDone;
    Schedule(timeouts_.ReadIntervalTimeout);
    reschedule_.Set();
  }
  lastError = ERROR_IO_PENDING_CODE;
  return false;
}

bool TCommSimObj::GetOverlappedResult(TOverlapped* ov, uint32_t* transferred) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!ov || (ov != lastReadOv_ && ov != lastWriteOv_ && ov != lastEventOv_)) {
    lastError = ErrorUnknownRecord;
    return false;
  }
  if (transferred) *transferred = ov->Transferred;
  if (ov->Status != ERROR_SUCCESS_CODE && ov->Status != ERROR_IO_PENDING_CODE) {
    lastError = ov->Status;
    return false;
  }
  return true;
}

bool TCommSimObj::WaitCommEvent(uint32_t* eventMask, TOverlapped* ov) {
  if (!ov) throw ECommSimulationError("POverlapped=nil in WaitCommEvent");
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  if (ov->Event) ov->Event->Reset();
  eventResult_ = eventMask;
  eventOv_ = lastEventOv_ = ov;
  ov->Transferred = 0;
  ov->Status = ERROR_IO_PENDING_CODE;
  // Events that came while no wait was pending complete it at once; the
  // port's thread need not wake for that.
  if (eventHistory_) CompleteEventWait();
  lastError = ERROR_IO_PENDING_CODE;
  return false;
}

bool TCommSimObj::SetCommMask(uint32_t mask) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  eventMask_ = mask;
  // As on a real port, a new mask ends a pending wait with no events, so that
  // its owner can let go of the wait record.
  eventHistory_ = 0;
  if (eventOv_) CompleteEventWait();
  ModemOnTimingChanged();
  return true;
}

uint32_t TCommSimObj::GetCommMask() {
  std::lock_guard<TPadlock> lock(Lock);
  CheckActive();
  return eventMask_;
}

bool TCommSimObj::EscapeCommFunction(uint32_t function) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  switch (function) {
    case ESC_SETXOFF: xoff_ = true; break;
    case ESC_SETXON: xoff_ = false; break;
    case ESC_SETRTS: rts_ = true; break;
    case ESC_CLRRTS: rts_ = false; break;
    case ESC_SETDTR: dtr_ = true; break;
    case ESC_CLRDTR: dtr_ = false; break;
    case ESC_SETBREAK: break_ = true; break;
    case ESC_CLRBREAK: break_ = false; break;
    default:
      lastError = ErrorInvalidParameter;
      return false;
  }
  return true;
}

bool TCommSimObj::PurgeComm(uint32_t flags) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  // Aborting ends the pending request, so that its owner may free its buffer.
  if ((flags & PURGE_TXABORT) && writeOv_) CompleteWrite(ERROR_OPERATION_ABORTED_CODE);
  if (flags & (PURGE_TXABORT | PURGE_TXCLEAR)) writeCount_ = 0;
  if ((flags & PURGE_RXABORT) && readOv_) CompleteRead(0, ERROR_OPERATION_ABORTED_CODE);
  if (flags & (PURGE_RXABORT | PURGE_RXCLEAR)) inCount_ = 0;
  return true;
}

bool TCommSimObj::ClearCommError(uint32_t* errors, TComStat* stat) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  if (errors) *errors = errors_;
  errors_ = 0;
  if (stat) *stat = TComStat{0, inCount_, writeCount_};
  return true;
}

uint32_t TCommSimObj::GetCommModemStatus() {
  std::lock_guard<TPadlock> lock(Lock);
  CheckActive();
  // The lines rise on time although the thread sleeps through a quiet step.
  if (QuietStep() && Due()) RunState();
  return modemStatus_;
}

TDCB TCommSimObj::GetCommState() {
  std::lock_guard<TPadlock> lock(Lock);
  CheckActive();
  return dcb_;
}

bool TCommSimObj::SetCommState(const TDCB& dcb) {
  std::lock_guard<TPadlock> lock(Lock);
  if (!active_) return Gone();
  if (dcb.BaudRate == 0) {
    lastError = ErrorInvalidParameter;
    return false;
  }
  dcb_ = dcb;
  CharTime = 10000.0 / dcb_.BaudRate;
  ModemOnTimingChanged();
  return true;
}

TCommTimeouts TCommSimObj::GetCommTimeouts() {
  std::lock_guard<TPadlock> lock(Lock);
  CheckActive();
  return timeouts_;
}

void TCommSimObj::SetCommTimeouts(const TCommTimeouts& timeouts) {
  std::lock_guard<TPadlock> lock(Lock);
  CheckActive();
  timeouts_ = timeouts;
}
