#pragma once

#include "views/CustomRndInstrument.h"
#include "views/SetupDialogState.h"
#include "views/TrackSourceChoice.h"

// The range an edit of a setup dialog accepts.
struct TEditBounds {
  double Lo = 0.0, Hi = 0.0;
  bool operator==(const TEditBounds&) const = default;
};

// The working copies and rules of the instrument view's setup dialog.
class TInstrumentViewSetup {
public:
  static constexpr double EditLo = -1000.0, EditHi = 10000.0;
  // Scale Max stays this far above Scale Min (less where the limits span less).
  static constexpr double MinScaleGap = 10.0;

  struct TSettings {
    TCustomRndInstrument::TColors Colors;
    THoldMode HoldMode = hmLineAndNeedles;
    TAlarmColorMode Mode = acFontColor;
    double ScaleMin = 0.0, ScaleMax = 100.0;
  };

  TInstrumentViewSetup(std::vector<TTrackList*> lists, TValueLimitsQuery limits)
      : FSource(std::move(lists), std::move(limits)) {}

  void Load(const TCustomRndInstrument& view);
  const TSettings& Settings() const { return FSettings; }
  // For the colours and modes: every call counts as an edit.
  TSettings& Edit() {
    FState.Edited();
    return FSettings;
  }
  const TTrackSourceChoice& Source() const { return FSource; }
  TSetupDialogState& State() { return FState; }

  // Choosing a track whose instrument gives value limits bounds both scale
  // edits by them and fills them with them.
  void ChooseList(int i);
  void ChooseSet(int i);
  void ChooseTrack(int i);

  // Each edit's bounds follow the other edit; a value outside is clamped.
  TEditBounds MinBounds() const;
  TEditBounds MaxBounds() const;
  void SetScaleMin(double v);
  void SetScaleMax(double v);

  // Unbinds, writes the copies, binds the chosen list and sets the range.
  bool Apply(TCustomRndInstrument& view);

private:
  void Chosen();
  double Gap() const;

  TTrackSourceChoice FSource;
  TSettings FSettings;
  TEditBounds FLimits{EditLo, EditHi};
  TSetupDialogState FState;
};
