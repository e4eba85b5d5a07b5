#pragma once

#include "views/CustomSetValueBar.h"
#include "views/InstrumentViewSetup.h"
#include "views/SetupDialogState.h"
#include "views/TrackSourceChoice.h"

// The working copies and rules of the set-value view's setup dialog.
class TSetValueViewSetup {
public:
  static constexpr double EditLo = -1000.0, EditHi = 10000.0;
  // The smallest span the delta edit takes (a span must stay above 0).
  static constexpr double MinDelta = 0.001;
  // Bounded by an instrument, the delta edit starts at this or the span.
  static constexpr double InstrumentMinDelta = 4.0;

  struct TSettings {
    TFontRecord LegendFont;
    TCustomSetValueBar::TStyle Style;
    bool HoldModeEnabled = true;
    double Delta = 100.0, SetValue = 50.0;
    OrbSetValueBar::TAlarmColorMode Mode = OrbSetValueBar::acBackground;
  };

  TSetValueViewSetup(std::vector<TTrackList*> lists, TValueLimitsQuery limits)
      : FSource(std::move(lists), std::move(limits)) {}

  void Load(const TCustomSetValueBar& view);
  const TSettings& Settings() const { return FSettings; }
  TSettings& Edit() {
    FState.Edited();
    return FSettings;
  }
  const TTrackSourceChoice& Source() const { return FSource; }
  TSetupDialogState& State() { return FState; }

  // Choosing a track whose instrument gives value limits bounds the edits
  // by them and fills delta with the span and the set value with its middle.
  void ChooseList(int i);
  void ChooseSet(int i);
  void ChooseTrack(int i);

  TEditBounds DeltaBounds() const;
  TEditBounds SetValueBounds() const { return FLimits; }
  void SetDelta(double v);
  void SetSetValue(double v);
  // The items of the width choosers: item i is the width 2i + 1.
  static int WidthItem(int width) { return (width - 1) / 2; }
  static int ItemWidth(int item) { return 2 * item + 1; }

  bool Apply(TCustomSetValueBar& view);

private:
  void Chosen();

  TTrackSourceChoice FSource;
  TSettings FSettings;
  TEditBounds FLimits{EditLo, EditHi};
  bool FInstrument = false;
  TSetupDialogState FState;
};
