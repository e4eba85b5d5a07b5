#include "families/wq/WQEmissTransmDlg.h"

#include "families/wq/WQdevice.h"
#include "families/wq/WQdialogTexts.h"

namespace {

using R = TWQRecord;

}  // namespace

const TAsciiEmissTransmFamily WQEmissTransm{
    WQEmissTransmDlgTexts, WQEmissivityHelpTopic, WQTransmissivityHelpTopic, EmissivityLimits, TransmissivityLimits,
    R::HeadAmbient, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Transmissivity, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime, [](TAsciiTableDevice& d) { dynamic_cast<TWQDevice&>(d).ReadDynamic(); },
    &FixedRefusedByHead, &FixedApproximationEnded};
