#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "recording/NexTracks.h"
#include "views/AlarmColors.h"
#include "views/TrackBinding.h"
#include "views/controls/CustomAxis.h"
#include "views/controls/FontRecord.h"

class TIniFile;
class TTrackList;
class TViewHost;

namespace OrbSetValueBar {
enum TAlarmColorMode { acOff = 0, acBackground = 1, acFontColor = 2 };
}

// Where the bar area's rows go, in the area's pixels: the bar between Y1
// and Y2 (Y1 <= Y2) in Fill, the hold lines and the centre line.
struct TSetValueRows {
  int Y1 = 0, Y2 = 0;
  TColor Fill = 0;
  std::optional<int> HoldMaxY, HoldMinY;
  int CenterY = 0;
};

// The logic of the set-value bar: how far one track's newest value lies
// from a set value, on a vertical axis centred on the set value spanning
// Delta, with hold lines and a caption panel that can take the alarm
// colour. The widget (TOrbSetValueBar) draws what this holds.
class TCustomSetValueBar {
public:
  // The axis belongs to the caller (the widget's "AxisLeft").
  TCustomSetValueBar(TCustomAxis& axis, TRefreshTimer& timer, TViewHost* host);
  TCustomSetValueBar(const TCustomSetValueBar&) = delete;
  TCustomSetValueBar& operator=(const TCustomSetValueBar&) = delete;

  TTrackBinding& Binding() { return FBinding; }
  const TTrackBinding& Binding() const { return FBinding; }
  void Refresh() { FBinding.Refresh(); }
  TCustomAxis& Axis() { return FAxis; }
  const TCustomAxis& Axis() const { return FAxis; }

  // ---- values
  float Position() const { return FPosition; }
  void SetPosition(float v);
  float SetValue() const { return FSetValue; }
  // Both always apply: the axis spans SetValue ± Delta/2, the hold is reset
  // (SetValue also moves Position to it). A Delta that is not above 0, or a
  // value that is no number, is refused.
  void SetSetValue(float v);
  bool SetDelta(float d);
  float Delta() const { return FDelta; }
  float HoldMax() const { return FHoldMax; }
  float HoldMin() const { return FHoldMin; }
  void ResetHold();
  bool HoldModeEnabled() const { return FHoldModeEnabled; }
  void SetHoldModeEnabled(bool b);
  const TTrackAlarms& Limits() const { return FLimits; }
  void SetLimits(const TTrackAlarms& l) { FLimits = l; }
  const std::string& ScaleStr() const { return FScaleStr; }
  // Between °C and °F converts set value, position, limits and Delta, then
  // applies Delta and set value again.
  void SetScaleStr(const std::string& s);
  // Position with one decimal, a blank and the unit; empty while the bound
  // set is gone.
  std::string Hint() const;

  // ---- caption panel
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& s);
  const std::string& Legend() const { return FLegend; }
  void SetLegend(const std::string& s);
  const TFontRecord& LegendFont() const { return FLegendFont; }
  void SetLegendFont(const TFontRecord& f);
  OrbSetValueBar::TAlarmColorMode AlarmColorMode() const { return FMode; }
  void SetAlarmColorMode(OrbSetValueBar::TAlarmColorMode m);
  int AlarmStatus() const { return FStatus; }
  // The panel's background: with acBackground the alarm status's colour.
  TColor CaptionColor() const;

  // ---- colours and lines
  struct TStyle {
    TColor Back = clBtnFace, UpperBar = 255, LowerBar = 8388608, CenterLine = 0;
    int CenterLineWidth = 3, HoldLineWidth = 3;
    // Only stored: low alarm, low warning, high warning, high alarm.
    std::array<TColor, 4> Alarm = {8388608, 8421376, 65535, 255};
    bool operator==(const TStyle&) const = default;
  };
  const TStyle& Style() const { return FStyle; }
  // Line widths outside 1 .. MaxLineWidth keep the current ones.
  void SetStyle(const TStyle& s);
  static constexpr int MaxLineWidth = 15;

  // The rows of a bar area `height` pixels high, the axis laid out beside it.
  TSetValueRows Rows(int height) const;

  void ReadFromIni(const TIniFile& ini, const std::string& section, const std::string& fontPrefix);
  void WriteToIni(TIniFile& ini, const std::string& section, const std::string& fontPrefix) const;

  std::function<void()> OnBarChanged;      // bar, hold or centre line
  std::function<void()> OnCaptionChanged;  // caption panel texts, font or colour

private:
  void ApplyRange();
  void LoadLimitsAndColors(const TTracks& set);
  int PixelOf(double v) const;
  void BarChanged();
  void CaptionChanged();

  TCustomAxis& FAxis;
  TViewHost* FHost;
  bool FHaveValue = true;
  float FPosition = 10.0f;
  float FSetValue = 50.0f;
  float FDelta = 100.0f;
  float FHoldMax = 50.0f, FHoldMin = 50.0f;
  bool FHoldModeEnabled = true;
  TTrackAlarms FLimits = {0, 0, 0, 0};
  std::string FScaleStr = "\xC2\xB0" "C";
  std::string FCaption;
  std::string FLegend = "Tobj";
  TFontRecord FLegendFont;
  OrbSetValueBar::TAlarmColorMode FMode = OrbSetValueBar::acBackground;
  int FStatus = asNoAlarm;
  std::array<TColor, 5> FCentral = TAlarmColors().Colors;
  TStyle FStyle;
  TTrackBinding FBinding;
};
