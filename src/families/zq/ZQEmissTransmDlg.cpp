#include "families/zq/ZQEmissTransmDlg.h"

#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsetupRules.h"

namespace {

using R = TZQRecord;

constexpr const char* InstrumentError = "The instrument reads an error code.";

std::string Refused(const TIniFile*, bool instrumentError) {
  return instrumentError ? InstrumentError : "The object temperature must differ from the internal temperature!";
}

std::string Ended(const TIniFile*, const TApproximation& a) {
  if (a.End() == TApproximationEnd::Aborted) return ZQApproximationAbortedText(a.Limits().Min, a.Limits().Max);
  return a.StatusText({"Temperature in Tolerance!", "", "", "Maximum Tries are passed!", InstrumentError});
}

}  // namespace

const TAsciiEmissTransmFamily ZQEmissTransm{
    ZQEmissTransmDlgTexts, ZQEmissivityHelpTopic, ZQTransmissivityHelpTopic, {0.1, 1.15}, TransmissivityLimits,
    R::TempIntern, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Transmissivity, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime, [](TAsciiTableDevice& d) { dynamic_cast<TZQdevice&>(d).ReadDynamic(); },
    &Refused, &Ended};
