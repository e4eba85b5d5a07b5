#include "bus/ReceiveFraming.h"

#include <algorithm>
#include <cstdio>

namespace {

// Deadlines are kept as signed distances so that the clock may wrap.
bool passed(uint32_t deadline, uint32_t now) { return static_cast<int32_t>(now - deadline) >= 0; }

// Adds bytes to a frame, as many as it holds.
uint32_t append(TFrameMsg& frame, std::span<const uint8_t> bytes) {
  const size_t n = std::min(bytes.size(), static_cast<size_t>(FrameMsgSize - frame.Count));
  std::copy_n(bytes.begin(), n, frame.Bytes() + frame.Count);
  frame.Count += static_cast<int>(n);
  return static_cast<uint32_t>(n);
}

}  // namespace

std::string HexDigits(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

void TReceiveFraming::Start(uint32_t now) {
  dispatchTime_ = charsToMs(1);
  inFrame_ = false;
  sink_.BusFreed(now);
  log(7, "BusFree=true");
  receiveDeadline_.reset();
  transmitDeadline_.reset();
}

void TReceiveFraming::Sent(uint32_t now, uint32_t length) {
  if (!Line.FullDuplex) {
    receiving_->Clear();
    inFrame_ = false;
    receiveDeadline_.reset();
  }
  uint32_t transmitTime = 0;
  if (timeOutMode()) {
    dispatchTime_ = charsToMs(1);
    transmitTime = charsToMs(length + 1);
    transmitDeadline_ = now + transmitTime;
  } else {
    dispatchTime_ = charsToMs(Line.MaxFrameSize);
    transmitDeadline_.reset();
  }
  logWith(9, [&] {
    return "SendFrame, DispatchTime:" + std::to_string(dispatchTime_) + " TransmitTime:" + std::to_string(transmitTime);
  });
  ++sendCount_;
}

void TReceiveFraming::Idle() { inFrame_ = false; }

void TReceiveFraming::TxEmpty() {
  log(7, "TxEmpty");
  if (!timeOutMode()) sink_.SendingEnded();
}

void TReceiveFraming::CommError(uint32_t errors, uint32_t inQueue) {
  if (!inFrame_) {
    logWith(7, [&] {
      return "Out of Frame CommError:" + HexDigits(errors, 4) + " n:0 cbInQueue:" + std::to_string(inQueue) +
             " not in Frame!";
    });
    sink_.ClearReceiveSide(false);
    return;
  }
  const uint32_t low = errors & 0xFF;
  const int64_t pos = static_cast<int64_t>(receiving_->Count) + inQueue + 1;
  if (pos > FrameMsgSize) {
    sink_.ClearReceiveSide(true);
    logWith(7, [&] {
      return "Out of Frame CommError:" + HexDigits(errors, 4) + " n:0 cbInQueue:" + std::to_string(inQueue) +
             " Pos:" + std::to_string(pos);
    });
    return;
  }
  receiving_->ErrorBytes[pos - 1] = static_cast<uint8_t>(low);
  receiving_->CommErrors |= low;
  logWith(7, [&] {
    return "CommError:" + HexDigits(errors, 4) + " n:0 cbInQueue:" + std::to_string(inQueue) +
           " Pos:" + std::to_string(pos);
  });
}

bool TReceiveFraming::CharsArrived(uint32_t now) {
  if (inFrame_) return false;
  receiving_->CommErrors = 0;
  receiving_->SendCount = sendCount_;
  if (!Line.FullDuplex) {
    sink_.BusTaken(now + Line.MaxBusyTime);
    const uint32_t receiveTime = charsToMs(Line.MaxFrameSize) + 1;
    receiveDeadline_ = now + receiveTime;
    logWith(7, [&] { return "BusFree=false  ReceiveTime:" + std::to_string(receiveTime); });
  }
  log(9, "FrameStarted.SetEvent");
  sink_.FrameStarted(now);
  inFrame_ = true;
  return true;
}

void TReceiveFraming::Received(uint32_t now, std::span<const uint8_t> bytes) {
  append(*receiving_, bytes);
  receiving_->SetLengthByte();
  if (!timeOutMode() || !hasCheck()) return;
  bool complete = false;
  try {
    complete = (*Line.CompleteCheck)(receiving_);
  } catch (...) {
    complete = false;
  }
  log(7, complete ? "FrameCompleteCheck=true" : "FrameCompleteCheck=false");
  receiveDeadline_ = now + (complete ? dispatchTime_ : 20 * dispatchTime_);
}

void TReceiveFraming::EventChar(uint32_t now) { frameEnd(now); }

void TReceiveFraming::ModemLine(uint32_t now, bool active) {
  inFrame_ = active;
  if (!active) {
    frameEnd(now);
    return;
  }
  log(7, "Frame Start");
  if (!Line.FullDuplex) {
    sink_.BusTaken(now + Line.MaxBusyTime);
    log(7, "BusFree=false");
  }
  receiving_->CommErrors = 0;
  receiving_->SendCount = sendCount_;
  sink_.FrameStarted(now);
  inFrame_ = true;
}

void TReceiveFraming::frameEnd(uint32_t now) {
  log(7, "Frame End");
  if (!Line.FullDuplex) {
    sink_.BusFreed(now);
    log(7, "BusFree=true");
  }
  if (receiving_->Count + sink_.InQueue() == 0) {
    log(1, "No received Bytes");
    receiveDeadline_.reset();
  } else if (!timeOutMode()) {
    sink_.FrameEnded();
  }
}

std::optional<uint32_t> TReceiveFraming::WaitMs(uint32_t now) const {
  std::optional<uint32_t> wait;
  for (const auto& d : {receiveDeadline_, transmitDeadline_})
    if (d) wait = std::min(wait.value_or(UINT32_MAX), passed(*d, now) ? 0u : *d - now);
  return wait;
}

void TReceiveFraming::Tick(uint32_t now) {
  const bool transmitDue = transmitDeadline_ && passed(*transmitDeadline_, now);
  const bool receiveDue = receiveDeadline_ && passed(*receiveDeadline_, now);
  if (!transmitDue && !receiveDue) return;
  logWith(9, [&] {
    return std::string("DispatchTimeOut:  TransmitTime:") + (transmitDue ? "0" : "1") +
           "  ReceiveTime:" + (receiveDue ? "0" : "1");
  });
  if (transmitDue) {
    transmitDeadline_.reset();
    log(7, "Transmit TimeOut");
    if (timeOutMode()) sink_.SendingEnded();
  }
  if (receiveDue) {
    log(7, "Receive TimeOut");
    receiveDeadline_.reset();
    inFrame_ = false;
    sink_.BusFreed(now);
    log(7, "BusFree=true");
    sink_.FrameEnded();  // completed with what has arrived
  }
}

TFrameMsg* TReceiveFraming::EndFrame(uint32_t now, TFrameMsg* fresh) {
  receiveDeadline_.reset();
  inFrame_ = false;
  TFrameMsg* frame = receiving_;
  receiving_ = fresh;
  if (timeOutMode()) {
    sink_.BusFreed(now);
    log(7, "BusFree=true");
  }
  return frame;
}

bool TReceiveFraming::FinishFrame(TFrameMsg& frame, std::span<const uint8_t> rest) {
  append(frame, rest);
  if (frame.Count == 0) return false;
  if (Line.Mode == feEventChar) {
    // The frame ends with its first event character; what follows the
    // last one starts the next frame; what lies between is dropped.
    const uint8_t evt = Line.EvtChar;
    const int count = frame.Count;
    const uint8_t* b = frame.Bytes();
    const uint8_t* first = std::find(b, b + count, evt);
    if (first != b + count && first - b + 1 < count) {
      const int i = static_cast<int>(first - b) + 1;
      int j = count;
      while (b[j - 1] != evt) --j;
      const int beyond = count - j;
      std::copy(b + j, b + count, receiving_->Bytes());
      std::copy(frame.ErrorBytes + j, frame.ErrorBytes + count, receiving_->ErrorBytes);
      receiving_->Count = beyond;
      receiving_->SendCount = frame.SendCount;
      frame.Count = i;
      logWith(7, [&] { return "Beyond EvtChar:" + std::to_string(beyond); });
      if (j > i) logWith(7, [&] { return "Thrown away:" + std::to_string(j - i); });
    }
  }
  frame.SetLengthByte();
  if (hasCheck()) {
    try {
      (*Line.CompleteCheck)(&frame);
    } catch (...) {
    }
  }
  return true;
}

TFrameMsg* TReceiveFraming::Detach() {
  TFrameMsg* r = receiving_;
  receiving_ = nullptr;
  return r;
}
