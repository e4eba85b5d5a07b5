#include "views/InstrumentViewSetup.h"

#include <algorithm>

void TInstrumentViewSetup::Load(const TCustomRndInstrument& view) {
  FSource.Load(view.Binding());
  FSettings.Colors = view.Colors();
  FSettings.HoldMode = view.HoldMode();
  FSettings.Mode = view.AlarmColorMode();
  FLimits = {EditLo, EditHi};
  if (const std::optional<TValueLimits> l = FSource.ChosenLimits())
    FLimits = {l->Lo, l->Hi};
  // The view's own range, kept inside what the edits take.
  FSettings.ScaleMin = std::clamp<double>(view.Min(), FLimits.Lo, FLimits.Hi - Gap());
  FSettings.ScaleMax = std::clamp<double>(view.Max(), FSettings.ScaleMin + Gap(), FLimits.Hi);
  FState.Reset();
}

void TInstrumentViewSetup::ChooseList(int i) {
  FSource.ChooseList(i);
  Chosen();
}

void TInstrumentViewSetup::ChooseSet(int i) {
  FSource.ChooseSet(i);
  Chosen();
}

void TInstrumentViewSetup::ChooseTrack(int i) {
  FSource.ChooseTrack(i);
  Chosen();
}

void TInstrumentViewSetup::Chosen() {
  FState.Edited();
  const std::optional<TValueLimits> l = FSource.ChosenLimits();
  if (!l) {
    FLimits = {EditLo, EditHi};
    SetScaleMin(FSettings.ScaleMin);
    SetScaleMax(FSettings.ScaleMax);
    return;
  }
  FLimits = {l->Lo, l->Hi};
  FSettings.ScaleMin = FLimits.Lo;
  FSettings.ScaleMax = FLimits.Hi;
}

double TInstrumentViewSetup::Gap() const { return std::min(MinScaleGap, FLimits.Hi - FLimits.Lo); }

TEditBounds TInstrumentViewSetup::MinBounds() const { return {FLimits.Lo, FSettings.ScaleMax - Gap()}; }
TEditBounds TInstrumentViewSetup::MaxBounds() const { return {FSettings.ScaleMin + Gap(), FLimits.Hi}; }

void TInstrumentViewSetup::SetScaleMin(double v) {
  const TEditBounds b = MinBounds();
  FSettings.ScaleMin = std::clamp(v, b.Lo, std::max(b.Lo, b.Hi));
  FState.Edited();
}

void TInstrumentViewSetup::SetScaleMax(double v) {
  const TEditBounds b = MaxBounds();
  FSettings.ScaleMax = std::clamp(v, std::min(b.Lo, b.Hi), b.Hi);
  FState.Edited();
}

bool TInstrumentViewSetup::Apply(TCustomRndInstrument& view) {
  return FState.Apply([&] {
    FSource.ApplyIndexes(view.Binding());
    TCustomRndInstrument::TColors c = view.Colors();
    const TCustomRndInstrument::TColors& s = FSettings.Colors;
    c.ScaleBack = s.ScaleBack;
    c.Needle = s.Needle;
    c.Font = s.Font;
    c.Digit = s.Digit;
    c.DigitBack = s.DigitBack;
    c.Hold = s.Hold;
    view.SetColors(c);
    view.SetAlarmColorMode(FSettings.Mode);
    view.SetHoldMode(FSettings.HoldMode);
    FSource.Bind(view.Binding());
    view.SetRange(static_cast<float>(FSettings.ScaleMax), static_cast<float>(FSettings.ScaleMin));
  });
}
