#include "families/Approximation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "recording/ValueToStr.h"
#include "serial/ThreadAccess.h"

namespace {

bool isTemperature(double v) { return std::isfinite(v) && !IsInstrumentErrorCode(v); }

}  // namespace

// ---------------------------------------------------------------- the rule

double TApproximation::Tolerance(double reference, bool fahrenheit, const TApproximationRules& rules) {
  return std::max(std::fabs(reference) * 0.001, fahrenheit ? rules.ToleranceFloorF : rules.ToleranceFloorC);
}

bool TApproximation::CanStart(double reference, double head, bool fahrenheit, const TApproximationRules& rules) {
  return isTemperature(reference) && isTemperature(head) &&
         std::fabs(reference - head) >= Tolerance(reference, fahrenheit, rules);
}

TApproximation::TApproximation(double reference, double head, bool fahrenheit, double value,
                               TApproximationLimits limits, const TApproximationRules& rules)
    : reference_(reference),
      head_(head),
      tolerance_(Tolerance(reference, fahrenheit, rules)),
      value_(value),
      limits_(limits),
      rules_(rules) {
  if (!CanStart(reference, head, fahrenheit, rules)) end_ = TApproximationEnd::InstrumentError;
}

bool TApproximation::Step(double reading) {
  if (Done()) return false;
  ++steps_;
  if (!isTemperature(reading)) {
    end_ = TApproximationEnd::InstrumentError;
    return false;
  }
  const double steps = rules_.ReadingSteps;
  lastInTolerance_ = std::fabs(reference_ - std::round(reading * steps) / steps) < tolerance_;
  inTolerance_ = lastInTolerance_ ? inTolerance_ + 1 : 0;
  if (inTolerance_ > 1 || steps_ > rules_.MaxWrites) {
    end_ = lastInTolerance_ ? TApproximationEnd::InTolerance : TApproximationEnd::MaxTries;
    return false;
  }
  double v = value_ * std::fabs((reading - head_) / (reference_ - head_));
  if (!std::isfinite(v)) {
    // Nothing sensible to write: the run ends where it stands.
    end_ = TApproximationEnd::Aborted;
    return false;
  }
  if (v > limits_.Max || v < limits_.Min) {
    v = std::clamp(v, limits_.Min, limits_.Max);
    end_ = lastInTolerance_ ? TApproximationEnd::InTolerance : TApproximationEnd::Aborted;
  }
  value_ = v;
  ++writes_;
  return true;
}

std::string TApproximation::StatusText(const TApproximationTexts& texts) const {
  switch (end_) {
    case TApproximationEnd::InTolerance: return texts.InTolerance;
    case TApproximationEnd::Aborted: {
      char limits[64];
      std::snprintf(limits, sizeof limits, ": %1.2f ... %1.2f)", limits_.Min, limits_.Max);
      return texts.Aborted + " ! (" + texts.Limits + limits;
    }
    case TApproximationEnd::MaxTries: return texts.MaxTries;
    case TApproximationEnd::InstrumentError: return texts.InstrumentError;
    default: return {};
  }
}

std::string TApproximation::FixedStatusText() const {
  if (end_ == TApproximationEnd::Aborted) return FixedApproximationAbortedText(limits_.Min, limits_.Max);
  return StatusText({"Temperature in Tolerance!", "", "", "Maximum Tries are passed!", FixedInstrumentErrorText});
}

std::string FixedApproximationAbortedText(double minimum, double maximum) {
  char text[64];
  std::snprintf(text, sizeof text, "Aborted ! (Limits: %1.2f to %1.2f)", minimum, maximum);
  return text;
}

// ---------------------------------------------------------------- the worker

TApproximationThread::TApproximationThread(TNexComSocket* socket, TApproximation approximation, TApproximationIo io,
                                           std::optional<uint32_t> settleMs)
    : TBlockThread(socket, [this] { return RunStep(); }, "Approxim."),
      state_(approximation),
      io_(std::move(io)),
      settleMs_(settleMs.value_or(approximation.Rules().SettleMs)) {}

std::shared_ptr<TApproximationThread> TApproximationThread::Launch(
    TNexComSocket* socket, TApproximation approximation, TApproximationIo io,
    std::function<void(TApproximationThread&)> onStep, std::optional<uint32_t> settleMs) {
  auto t = TBlockThread::Create<TApproximationThread>(true, socket, approximation, std::move(io), settleMs);
  t->OnFinished = [onStep = std::move(onStep)](TBlockThread* b) { onStep(*static_cast<TApproximationThread*>(b)); };
  t->Start();
  return t;
}

bool TApproximationThread::RunStep() {
  try {
    if (state_.Step(io_.ReadTemperature())) {
      io_.WriteValue(state_.Value());
      if (settleMs_ > 0) WaitForAny({&KillEvent}, settleMs_);
    }
  } catch (const std::exception& e) {
    // Repeating the step would fail again: the run ends with this error.
    error_ = e.what();
    state_.Fail();
  }
  return state_.Done() || Killed;
}
