#include "views/SetValueViewSetup.h"

#include <algorithm>

void TSetValueViewSetup::Load(const TCustomSetValueBar& view) {
  FSource.Load(view.Binding());
  TSettings& s = FSettings;
  s.LegendFont = view.LegendFont();
  s.Style = view.Style();
  s.HoldModeEnabled = view.HoldModeEnabled();
  s.Mode = view.AlarmColorMode();
  const std::optional<TValueLimits> l = FSource.ChosenLimits();
  FInstrument = l.has_value();
  FLimits = l ? TEditBounds{l->Lo, l->Hi} : TEditBounds{EditLo, EditHi};
  const TEditBounds d = DeltaBounds();
  s.Delta = std::clamp<double>(view.Delta(), d.Lo, d.Hi);
  s.SetValue = std::clamp<double>(view.SetValue(), FLimits.Lo, FLimits.Hi);
  FState.Reset();
}

void TSetValueViewSetup::ChooseList(int i) {
  FSource.ChooseList(i);
  Chosen();
}

void TSetValueViewSetup::ChooseSet(int i) {
  FSource.ChooseSet(i);
  Chosen();
}

void TSetValueViewSetup::ChooseTrack(int i) {
  FSource.ChooseTrack(i);
  Chosen();
}

void TSetValueViewSetup::Chosen() {
  FState.Edited();
  const std::optional<TValueLimits> l = FSource.ChosenLimits();
  FInstrument = l.has_value();
  if (!l) {
    FLimits = {EditLo, EditHi};
    SetDelta(FSettings.Delta);
    SetSetValue(FSettings.SetValue);
    return;
  }
  FLimits = {l->Lo, l->Hi};
  FSettings.Delta = FLimits.Hi - FLimits.Lo;
  FSettings.SetValue = (FLimits.Lo + FLimits.Hi) / 2;
}

TEditBounds TSetValueViewSetup::DeltaBounds() const {
  const double span = FLimits.Hi - FLimits.Lo;
  if (!FInstrument)
    return {MinDelta, EditHi};
  return {std::min(InstrumentMinDelta, span), span};
}

void TSetValueViewSetup::SetDelta(double v) {
  const TEditBounds b = DeltaBounds();
  FSettings.Delta = std::clamp(v, b.Lo, b.Hi);
  FState.Edited();
}

void TSetValueViewSetup::SetSetValue(double v) {
  FSettings.SetValue = std::clamp(v, FLimits.Lo, FLimits.Hi);
  FState.Edited();
}

bool TSetValueViewSetup::Apply(TCustomSetValueBar& view) {
  return FState.Apply([&] {
    const bool sameTrack = FSource.List() == view.Binding().TrackList() &&
                           FSource.ListIdx() == view.Binding().ListIdx() &&
                           FSource.EntryIdx() == view.Binding().EntryIdx();
    FSource.ApplyIndexes(view.Binding());
    const TSettings& s = FSettings;
    view.SetLegendFont(s.LegendFont);
    view.SetStyle(s.Style);
    view.SetHoldModeEnabled(s.HoldModeEnabled);
    view.SetDelta(static_cast<float>(s.Delta));
    view.SetSetValue(static_cast<float>(s.SetValue));
    view.SetAlarmColorMode(s.Mode);
    FSource.Bind(view.Binding());
    if (sameTrack)
      view.ResetHold();
  });
}
