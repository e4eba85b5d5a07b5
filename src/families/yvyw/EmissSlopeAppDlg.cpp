#include "families/yvyw/EmissSlopeAppDlg.h"

#include <stdexcept>

#include "families/yvyw/YVYWdialogTexts.h"
#include "families/yvyw/YWdevice.h"

namespace {

using R = TYVYWRecord;

std::string Refused(const TIniFile* lng, bool instrumentError) {
  return DialogText(lng, YVYWEmissSlopeDlgTexts, instrumentError ? "InstrumentErrorCode" : "RefIsInternTemp");
}

// Whole degrees, at least 1 degree of tolerance, no settling wait.
constexpr TApproximationRules Rules{1.0, 1.0, 1, TApproximation::MaxWrites, 0};

}  // namespace

const TAsciiEmissTransmFamily YVYWEmissSlope{
    YVYWEmissSlopeDlgTexts, YVYWEmissivityHelpTopic, YVYWSlopeHelpTopic, {0.1, 1.0}, {0.85, 1.15},
    R::TempIntern, R::TempTarget, R::LowerLimit, R::UpperLimit, R::Emissivity, R::Slope, R::AverageTime,
    R::PeakHoldTime, R::ValleyHoldTime,
    [](TAsciiTableDevice& d) { dynamic_cast<TCustomYVYWdevice&>(d).ReadDynamic(); }, &Refused,
    &YVYWApproximationEndText, Rules, 0.0f, "Slope"};

TEmissSlopeAppDlg::TEmissSlopeAppDlg(TMode mode, QWidget* parent) : TAsciiEmissTransmDlg(YVYWEmissSlope, mode, parent) {}

void TEmissSlopeAppDlg::SetDevice(TNexCustomDevice& device) {
  ratio_ = dynamic_cast<TYWdevice*>(&device) != nullptr;
  if (Mode() == Slope && !ratio_) throw std::runtime_error(Text("SlopeOnlyYWXW").toStdString());
  TAsciiEmissTransmDlg::SetDevice(device);
}

const TAsciiField& TEmissSlopeAppDlg::TargetField() const {
  return Mode() == Emissivity && ratio_ ? R::TempWide : TAsciiEmissTransmDlg::TargetField();
}
