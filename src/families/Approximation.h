#pragma once
// The emissivity (or transmissivity) approximation of every family: the
// operator gives the true temperature of the object; the value is scaled by
// how far the instrument's reading lies from it, both taken from the head
// temperature, until two readings in a row lie in tolerance. How finely the
// readings are compared and how long the instrument settles after a write
// is the family's (TApproximationRules).
//
// TApproximation is the rule alone; TApproximationThread runs it on a block
// worker of the line ("Approxim."), reading and writing through the
// family's functions and telling the dialog after every step.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bus/BusThreads.h"

struct TApproximationLimits {
  double Min = 0, Max = 0;
};
constexpr TApproximationLimits EmissivityLimits{0.1, 1.1};
constexpr TApproximationLimits TransmissivityLimits{0.1, 1.0};

enum class TApproximationEnd {
  Running,
  InTolerance,  // the last reading was in tolerance
  Aborted,      // the value reached a limit
  MaxTries,     // MaxWrites values written
  InstrumentError,  // the instrument read an error code: nothing written
  Failed,       // a transfer failed
};

// «Aborted ! (Limits: 0.10 to 1.15)», the fixed text of a value at its limit.
std::string FixedApproximationAbortedText(double minimum, double maximum);
inline constexpr const char* FixedInstrumentErrorText = "The instrument reads an error code.";

// How a family steps. The defaults are those of the instruments that need
// time to settle and read in tenths of a degree.
struct TApproximationRules {
  // The least tolerance in °C and in °F (the tolerance is |reference| x 0.001).
  double ToleranceFloorC = 0.1, ToleranceFloorF = 0.2;
  // Readings are rounded to 1/ReadingSteps of a degree before they are
  // compared (10: tenths, 1: whole degrees).
  double ReadingSteps = 10;
  // Steps beyond this many end the run (MaxTries).
  int MaxWrites = 24;
  // The wait after each write before the next reading.
  uint32_t SettleMs = 1500;
};

// The status texts of an ended approximation, in the dialog's language.
struct TApproximationTexts {
  std::string InTolerance;      // "Temperature in Tolerance!"
  std::string Aborted, Limits;  // "Aborted", "Limits": "Aborted ! (Limits: 0.10 ... 1.10)"
  std::string MaxTries;         // "Maximum Tries are passed!"
  std::string InstrumentError;
};

class TApproximation {
public:
  static constexpr int MaxWrites = TApproximationRules{}.MaxWrites;
  static constexpr uint32_t SettleMs = TApproximationRules{}.SettleMs;

  // |reference| x 0.001, at least the rules' floor of the unit.
  static double Tolerance(double reference, bool fahrenheit, const TApproximationRules& rules = {});
  // False when no ratio can be formed: the reference is the head
  // temperature (within the tolerance), or either is no temperature (an
  // instrument error code).
  static bool CanStart(double reference, double head, bool fahrenheit, const TApproximationRules& rules = {});

  TApproximation(double reference, double head, bool fahrenheit, double value, TApproximationLimits limits,
                 const TApproximationRules& rules = {});

  // One reading of the object temperature. True when Value() is to be
  // written now (and the instrument given the rules' SettleMs); Done() tells whether
  // the approximation has ended (after that write, if any: a value put back
  // to a limit is still written).
  bool Step(double reading);
  void Fail() { end_ = TApproximationEnd::Failed; }

  bool Done() const { return end_ != TApproximationEnd::Running; }
  TApproximationEnd End() const { return end_; }
  double Value() const { return value_; }
  int Writes() const { return writes_; }
  const TApproximationLimits& Limits() const { return limits_; }
  const TApproximationRules& Rules() const { return rules_; }
  // What the status line shows once it ended; empty while it runs and for
  // a failed transfer (whose error text is shown instead).
  std::string StatusText(const TApproximationTexts& texts) const;
  // The same in the fixed English texts of the families whose dialogs do
  // not take them from the language file.
  std::string FixedStatusText() const;

private:
  double reference_, head_, tolerance_, value_;
  TApproximationLimits limits_;
  TApproximationRules rules_;
  int steps_ = 0, writes_ = 0, inTolerance_ = 0;
  bool lastInTolerance_ = false;
  TApproximationEnd end_ = TApproximationEnd::Running;
};

// What the worker does with the instrument.
struct TApproximationIo {
  std::function<double()> ReadTemperature;     // the object temperature now
  std::function<void(double)> WriteValue;      // the emissivity or transmissivity
};

class TApproximationThread : public TBlockThread {
public:
  // settleMs: the wait after each write, when not the rules' own (tests
  // shorten it).
  TApproximationThread(TNexComSocket* socket, TApproximation approximation, TApproximationIo io,
                       std::optional<uint32_t> settleMs = std::nullopt);

  // Starts a worker; onStep runs on the user-interface thread after every
  // step (the worker waits meanwhile, so the state can be read there).
  static std::shared_ptr<TApproximationThread> Launch(TNexComSocket* socket, TApproximation approximation,
                                                     TApproximationIo io,
                                                     std::function<void(TApproximationThread&)> onStep,
                                                     std::optional<uint32_t> settleMs = std::nullopt);

  const TApproximation& State() const { return state_; }
  // The transfer error that ended it (End() is Failed).
  const std::string& Error() const { return error_; }

private:
  bool RunStep();

  TApproximation state_;
  TApproximationIo io_;
  const uint32_t settleMs_;
  std::string error_;
};
