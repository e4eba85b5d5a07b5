#include "families/qj/QJEmissTransmDlg.h"

#include "families/qj/QJdevice.h"
#include "families/qj/QJdialogTexts.h"

namespace {

using R = TQJRecord;

std::string Refused(const TIniFile* lng, bool instrumentError) {
  return DialogText(lng, QJMessageTexts, instrumentError ? "InstrumentErrorCode" : "RefIsHeadTemp");
}

std::string Ended(const TIniFile* lng, const TApproximation& approximation) {
  return approximation.StatusText(QJApproximationTexts(lng));
}

}  // namespace

const TAsciiEmissTransmFamily QJEmissTransm{
    QJEmissTransmDlgTexts, QJEmissivityHelpTopic, QJTransmissivityHelpTopic, EmissivityLimits, TransmissivityLimits,
    R::HeadAmbient, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Transmissivity, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime, [](TAsciiTableDevice& d) { dynamic_cast<TQJdevice&>(d).ReadDynamic(); },
    &Refused, &Ended};
