#include "families/zq/ZQEmissTransmDlg.h"

#include "families/zq/ZQdevice.h"
#include "families/zq/ZQdialogTexts.h"
#include "families/zq/ZQsetupRules.h"

namespace {

using R = TZQRecord;

}  // namespace

const TAsciiEmissTransmFamily ZQEmissTransm{
    ZQEmissTransmDlgTexts, ZQEmissivityHelpTopic, ZQTransmissivityHelpTopic, {0.1, 1.15}, TransmissivityLimits,
    R::TempIntern, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Transmissivity, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime, [](TAsciiTableDevice& d) { dynamic_cast<TZQdevice&>(d).ReadDynamic(); },
    &FixedRefusedByInternal, &FixedApproximationEnded};
