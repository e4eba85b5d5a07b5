#pragma once

#include <array>
#include <functional>
#include <string>

#include "recording/NexTracks.h"
#include "views/CustomDigitView.h"
#include "views/AlarmColors.h"
#include "views/DialPrimitives.h"
#include "views/TrackBinding.h"
#include "views/controls/TextMetrics.h"

class TIniFile;
class TTrackList;
class TViewHost;

enum THoldMode { hmOff = 0, hmShortNeedles, hmLongNeedles, hmLine, hmLineAndNeedles };

// The logic of the round instrument: one track's newest value on a 270°
// dial with scale, alarm zones, needle, hold marks and a read-out. The dial
// is a list of primitives made once per size and setting (the widget keeps
// it as a picture); the needle, hold marks and read-out are a second list
// made for every value.
class TCustomRndInstrument {
public:
  static constexpr int Divisions = 8;
  static constexpr float MinSpan = 0.0001f;

  // host: central alarm colours and track lists by name (may be null);
  // metrics: measures the read-out frame (null: 0.6 of the height a character).
  TCustomRndInstrument(TRefreshTimer& timer, const TTextMetrics* metrics, TViewHost* host);
  TCustomRndInstrument(const TCustomRndInstrument&) = delete;
  TCustomRndInstrument& operator=(const TCustomRndInstrument&) = delete;

  // ---- binding
  TTrackBinding& Binding() { return FBinding; }
  const TTrackBinding& Binding() const { return FBinding; }
  void Refresh() { FBinding.Refresh(); }

  // ---- value and range
  float Position() const { return FPosition; }
  // False until a value came, and again when the bound set went.
  bool HasValue() const { return FHaveValue; }
  void SetPosition(float v);
  float Min() const { return FMin; }
  float Max() const { return FMax; }
  // Keep Max >= Min + MinSpan: a Min at or above Max moves Max, a Max at or
  // below Min goes to Min + MinSpan. Position moves into the range and the
  // hold is reset. Values that are no numbers are ignored.
  void SetMin(float v);
  void SetMax(float v);
  void SetRange(float max, float min);
  float HoldMin() const { return FHoldMin; }
  float HoldMax() const { return FHoldMax; }
  void ResetHold();

  // Low alarm, low warning, high warning, high alarm.
  const TTrackAlarms& Limits() const { return FLimits; }
  void SetLimits(const TTrackAlarms& l);
  const std::string& ScaleStr() const { return FScaleStr; }
  // Between °C and °F converts range, position, hold and limits.
  void SetScaleStr(const std::string& s);
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& s);
  const std::string& Legend() const { return FLegend; }
  void SetLegend(const std::string& s);

  // ---- modes and colours
  THoldMode HoldMode() const { return FHoldMode; }
  void SetHoldMode(THoldMode m);
  TAlarmColorMode AlarmColorMode() const { return FMode; }
  void SetAlarmColorMode(TAlarmColorMode m);
  int AlarmStatus() const { return FStatus; }
  void SetAlarmStatus(int s);

  struct TColors {
    TColor Back = clBtnFace, ScaleBack = 14811135, NeedlePlate = 12632256, Border = 0, Font = 0, Needle = 255,
           Hold = 8388736, Digit = 0, DigitBack = 12632256;
    // Low alarm, low warning, high warning, high alarm.
    std::array<TColor, 4> Zones = {8388608, 8421376, 65535, 255};
    bool operator==(const TColors&) const = default;
  };
  const TColors& Colors() const { return FColors; }
  void SetColors(const TColors& c);
  const std::string& FontName() const { return FFontName; }

  // ---- geometry and drawing
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Radius() const { return FR; }
  TDialPoint Center() const { return {FCx, FCy}; }
  // The point of value v at radius fraction f.
  TDialPoint PointAt(double v, double f) const;
  // The angle of value v in radians (Min at 225°, Max at -45°).
  double AngleOf(double v) const;

  double Step() const { return FStep; }
  int LabelDecimals() const { return FDecimals; }
  int LabelWidth() const { return FLabelWidth; }
  std::string LabelText(double v) const;
  // The read-out's text: an instrument error code as its text.
  std::string ReadOut() const;
  // Whether the read-out shows no reading (normal colours then).
  bool ReadOutIsError() const;

  // Rebuilt when the dial changes (counted by DialVersion).
  const TDialPrimitives& Dial() const { return FDial; }
  unsigned DialVersion() const { return FDialVersion; }
  TDialPrimitives Needles() const;

  void ReadFromIni(const TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  std::function<void()> OnDialChanged;   // the whole control is drawn anew
  std::function<void()> OnValueChanged;  // needles and read-out only

private:
  void RangeChanged();
  void BuildDial();
  void ComputeScale();
  void AddArc(TDialPrimitives& out, double from, double to, double f, TColor c, int width) const;
  void AddMark(TDialPrimitives& out, double v, double inner, bool label) const;
  void LoadLimitsAndColors(const TTracks& set, int entry);
  TColor StatusColor(TColor own) const;
  int TextWidth(const std::string& s, int height, bool bold) const;
  void ValueChanged();

  const TTextMetrics* FMetrics;
  TViewHost* FHost;

  float FPosition = 0.0f;
  bool FHaveValue = false;
  float FMin = 0.0f, FMax = 100.0f;
  float FHoldMin = 0.0f, FHoldMax = 0.0f;
  TTrackAlarms FLimits = {10.0f, 20.0f, 80.0f, 90.0f};
  std::string FScaleStr = "\xC2\xB0" "C";
  std::string FCaption;
  std::string FLegend = "Tobj";
  std::string FFontName = "Arial";
  THoldMode FHoldMode = hmLineAndNeedles;
  TAlarmColorMode FMode = acFontColor;
  int FStatus = asNoAlarm;
  TColors FColors;
  std::array<TColor, 5> FCentral = TAlarmColors().Colors;

  double FRadNeedleMin = 0.15, FRadNeedleMax = 0.88, FRadHoldNeedleMin = 0.55, FRadHoldNeedleMax = 0.83,
         FRadBigScaleMark = 0.85, FRadSmallScaleMark = 0.93, FRadScaleStr = 0.2, FRadCaptionStr = 0.38,
         FRadLegendStr = 0.6, FRadDigital = 0.89, FRadScaleMarkStr = 0.68;

  int FWidth = 200, FHeight = 200;
  int FR = 0, FCx = 0, FCy = 0;
  double FStep = 0.0;
  int FDecimals = 0;
  int FLabelWidth = 0;
  int FReadLeft = 0, FReadTop = 0, FReadRight = 0, FReadBottom = 0;
  TDialPrimitives FDial;
  unsigned FDialVersion = 0;
  TTrackBinding FBinding;
};
