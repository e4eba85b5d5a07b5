#include "families/yd/YDEmissTransmDlg.h"

#include "families/yd/YDdevice.h"
#include "families/yd/YDdialogTexts.h"

namespace {

using R = TYDRecord;

}  // namespace

const TAsciiEmissTransmFamily YDEmissTransm{
    YDEmissTransmDlgTexts, YDEmissivityHelpTopic, YDTransmissivityHelpTopic, EmissivityLimits, TransmissivityLimits,
    R::TempIntern, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Transmissivity, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime, [](TAsciiTableDevice& d) { dynamic_cast<TYDdevice&>(d).ReadDynamic(); },
    &FixedRefusedByInternal, &FixedApproximationEnded};
