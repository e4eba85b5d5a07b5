#include "families/zkv/ZKVEmissTransmDlg.h"

#include <algorithm>
#include <vector>

#include "families/qj/QJdialogTexts.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVdialogTexts.h"

namespace {

using R = TZKVRecord;

std::string Refused(const TIniFile* lng, bool instrumentError) {
  return DialogText(lng, QJMessageTexts, instrumentError ? "InstrumentErrorCode" : "RefIsHeadTemp");
}

std::string Ended(const TIniFile* lng, const TApproximation& approximation) {
  return approximation.StatusText(QJApproximationTexts(lng));
}

void ReadDynamic(TAsciiTableDevice& d) { dynamic_cast<TZKVdevice&>(d).ReadDynamic(); }

std::vector<TAsciiEmissTransmFamily> Families() {
  std::vector<TAsciiEmissTransmFamily> f;
  for (int h = 0; h < ZKVMaxHeads; ++h) {
    auto e = [h](const TAsciiField& field) { return AsciiElement(field, h); };
    f.push_back({ZKVEmissTransmDlgTexts, ZKVEmissivityHelpTopic, ZKVTransmissivityHelpTopic, EmissivityLimits,
                 TransmissivityLimits, e(R::HeadAmbient), e(R::TempTarget), e(R::LowerLimit), e(R::UpperLimit),
                 e(R::Emissivity), e(R::Transmissivity), e(R::AverageTime), e(R::PeakHoldTime),
                 e(R::ValleyHoldTime), &ReadDynamic, &Refused, &Ended});
  }
  return f;
}

}  // namespace

const TAsciiEmissTransmFamily& ZKVEmissTransm(int head) {
  static const std::vector<TAsciiEmissTransmFamily> families = Families();
  return families[static_cast<size_t>(std::clamp(head, 0, ZKVMaxHeads - 1))];
}
