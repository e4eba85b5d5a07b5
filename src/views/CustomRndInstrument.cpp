#include "views/CustomRndInstrument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/ShownValue.h"
#include "views/ViewHost.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Position of the first character of `what` in the value written with ten
// decimals, counted from 1 (0: none).
int PositionIn(double v, bool (*what)(char)) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10f", v);
  for (int i = 0; text[i]; ++i)
    if (what(text[i]))
      return i + 1;
  return 0;
}

bool IsPoint(char c) { return c == '.'; }
bool IsSignificant(char c) { return c != '0' && c != '.' && c != '-'; }

int Round(double v) { return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0; }

// The smallest Max a Min allows, also where adding the span is lost in the
// float's precision.
float LowestMax(float min) {
  return std::max(min + TCustomRndInstrument::MinSpan, std::nextafter(min, std::numeric_limits<float>::infinity()));
}

}  // namespace

TCustomRndInstrument::TCustomRndInstrument(TRefreshTimer& timer, const TTextMetrics* metrics, TViewHost* host)
    : FMetrics(metrics), FHost(host), FBinding(timer) {
  if (FHost)
    FCentral = FHost->AlarmColors().Colors;
  FBinding.OnLoad = [this](const TTracks& set, int entry) { SetLegend(DecodeText(set.TrackName(entry))); };
  FBinding.OnScaleStr = [this](const TTracks& set, int entry) { SetScaleStr(set.ScaleStr(entry)); };
  FBinding.OnAlarmLimits = [this](const TTracks& set, int entry) { LoadLimitsAndColors(set, entry); };
  FBinding.OnCaption = [this](const TTracks& set, int) { SetCaption(DecodeText(set.Caption())); };
  // One redraw for the status and the value together.
  FBinding.OnRefresh = [this](const TTracks& set, int entry) {
    const int status = FStatus;
    if (FMode != acOff)
      FStatus = set.AlarmStatus(entry);
    const float v = set.Entry(set.EntryCount() - 1).Values[static_cast<size_t>(entry)];
    if (v == FPosition && FHaveValue) {
      if (FStatus != status)
        ValueChanged();
      return;
    }
    SetPosition(v);
  };
  FBinding.OnLost = [this] {
    FHaveValue = false;
    ValueChanged();
  };
  BuildDial();
}

void TCustomRndInstrument::ValueChanged() {
  if (OnValueChanged)
    OnValueChanged();
}

// ---- value and range ------------------------------------------------------

void TCustomRndInstrument::SetPosition(float v) {
  if (v == FPosition && FHaveValue)
    return;
  FPosition = v;
  FHaveValue = true;
  // An error code is no reading: it never becomes a hold value.
  if (FHoldMode != hmOff && std::isfinite(v) && !InErrorCodeBand(v)) {
    FHoldMax = std::max(FHoldMax, v);
    FHoldMin = std::min(FHoldMin, v);
  }
  ValueChanged();
}

void TCustomRndInstrument::SetMin(float v) {
  if (v == FMin || !std::isfinite(v))
    return;
  FMin = v;
  FMax = std::max(FMax, LowestMax(FMin));
  RangeChanged();
}

void TCustomRndInstrument::SetMax(float v) {
  if (v == FMax || !std::isfinite(v))
    return;
  FMax = std::max(v, LowestMax(FMin));
  RangeChanged();
}

// A range read from a file may be inverted or empty: it would leave no step
// for the scale, so the span is kept as the setters keep it.
void TCustomRndInstrument::SetRange(float max, float min) {
  if (!std::isfinite(max) || !std::isfinite(min))
    return;
  FMin = min;
  FMax = std::max(max, LowestMax(min));
  RangeChanged();
}

void TCustomRndInstrument::RangeChanged() {
  if (FHaveValue && std::isfinite(FPosition))
    FPosition = std::clamp(FPosition, FMin, FMax);
  FHoldMin = FHoldMax = FPosition;
  BuildDial();
}

void TCustomRndInstrument::ResetHold() {
  FHoldMin = FHoldMax = FPosition;
  ValueChanged();
}

void TCustomRndInstrument::SetLimits(const TTrackAlarms& l) {
  if (l == FLimits)
    return;
  FLimits = l;
  BuildDial();
}

void TCustomRndInstrument::SetScaleStr(const std::string& raw) {
  const std::string s = DecodeText(raw);
  if (s == FScaleStr)
    return;
  const char from = TemperatureScale(FScaleStr);
  const char to = TemperatureScale(s);
  FScaleStr = s;
  if (from && to && from != to) {
    auto conv = [toF = to == 'F'](float& x) { x = static_cast<float>(ConvertedTemperature(x, toF)); };
    for (float* x : {&FMin, &FMax, &FPosition, &FHoldMin, &FHoldMax})
      conv(*x);
    for (float& l : FLimits)
      conv(l);
  }
  BuildDial();
}

void TCustomRndInstrument::SetCaption(const std::string& s) {
  if (s == FCaption)
    return;
  FCaption = s;
  BuildDial();
}

void TCustomRndInstrument::SetLegend(const std::string& s) {
  if (s == FLegend)
    return;
  FLegend = s;
  BuildDial();
}

// ---- modes and colours ------------------------------------------------------

void TCustomRndInstrument::SetHoldMode(THoldMode m) {
  if (m == FHoldMode || m < hmOff || m > hmLineAndNeedles)
    return;
  FHoldMode = m;
  ValueChanged();
}

void TCustomRndInstrument::SetAlarmColorMode(TAlarmColorMode m) {
  if (m == FMode || m < acOff || m > acBackGround)
    return;
  FMode = m;
  ValueChanged();
}

void TCustomRndInstrument::SetAlarmStatus(int s) {
  if (s == FStatus || s < asAlarmLow || s > asAlarmHigh)
    return;
  FStatus = s;
  ValueChanged();
}

void TCustomRndInstrument::SetColors(const TColors& c) {
  if (c == FColors)
    return;
  FColors = c;
  BuildDial();
}

void TCustomRndInstrument::LoadLimitsAndColors(const TTracks& set, int entry) {
  if (FHost)
    FCentral = FHost->AlarmColors().Colors;
  FColors.Zones = {FCentral[asAlarmLow], FCentral[asWarningLow], FCentral[asWarningHigh], FCentral[asAlarmHigh]};
  FLimits = set.TrackAlarms(entry);
  BuildDial();
}

// The central colour of the status; no alarm keeps the control's own.
TColor TCustomRndInstrument::StatusColor(TColor own) const {
  return FStatus == asNoAlarm || ReadOutIsError() ? own : FCentral[static_cast<size_t>(FStatus)];
}

// ---- geometry -------------------------------------------------------------

void TCustomRndInstrument::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  BuildDial();
}

double TCustomRndInstrument::AngleOf(double v) const {
  return kPi - (-kPi / 4 + (v - FMin) * (3 * kPi / 2) / (static_cast<double>(FMax) - FMin));
}

TDialPoint TCustomRndInstrument::PointAt(double v, double f) const {
  const double theta = AngleOf(v);
  return {Round(FCx - 1 + std::cos(theta) * FR * f), Round(FCy - 1 - std::sin(theta) * FR * f)};
}

int TCustomRndInstrument::TextWidth(const std::string& s, int height, bool bold) const {
  if (!FMetrics)
    return static_cast<int>(s.size()) * height * 6 / 10;
  TFontRecord f = TFontRecord::Make(FFontName, 8, bold ? TFontRecord::fsBold : 0);
  f.PixelHeight = DialFontPixels(height);
  return FMetrics->TextWidth(f, s);
}

// The step brought into 10 .. 100 by a power of ten k, rounded to 10, 20,
// 50 or 100 there; 0 for a span that gives no step.
void TCustomRndInstrument::ComputeScale() {
  const double s = (static_cast<double>(FMax) - FMin) / Divisions;
  FStep = 0.0;
  FDecimals = 0;
  if (!(s > 0.0) || !std::isfinite(s))
    return;
  int e = 0;
  if (s >= 10)
    while (s * std::pow(10.0, e) > 100)
      --e;
  else
    while (s * std::pow(10.0, e) < 10)
      ++e;
  const double k = std::pow(10.0, e);
  const double sk = s * k;
  const int d = static_cast<int>(sk);
  double rounded = sk;
  if (d >= 1 && d <= 13)
    rounded = 10;
  else if (d >= 14 && d <= 30)
    rounded = 20;
  else if (d >= 31 && d <= 65)
    rounded = 50;
  else if (d >= 66 && d <= 100)
    rounded = 100;
  FStep = rounded / k;
  FDecimals = std::max(PositionIn(FStep, IsSignificant) - PositionIn(FStep, IsPoint), 0);
  FLabelWidth = std::max(PositionIn(FMax, IsPoint), PositionIn(FMin, IsPoint));
}

std::string TCustomRndInstrument::LabelText(double v) const {
  return FormatFixed(v, FDecimals, std::max(FLabelWidth + FDecimals - (FDecimals == 0 ? 1 : 0), 1));
}

bool TCustomRndInstrument::ReadOutIsError() const {
  return FHaveValue && (!std::isfinite(FPosition) || InErrorCodeBand(FPosition));
}

std::string TCustomRndInstrument::ReadOut() const {
  if (!FHaveValue)
    return {};
  if (ReadOutIsError())
    return ShownValue(FPosition, nullptr, {}).Text;
  return FormatFixed(FPosition, FPosition <= 999.999f ? FDecimals + 1 : 0, 15);
}

// ---- the dial -------------------------------------------------------------

void TCustomRndInstrument::AddArc(TDialPrimitives& out, double from, double to, double f, TColor c,
                                  int width) const {
  from = std::max(from, static_cast<double>(FMin));
  to = std::min(to, static_cast<double>(FMax));
  if (!(to > from))
    return;
  TDialPrimitive arc;
  arc.Kind = TDialPrimitive::Polyline;
  arc.Pen = c;
  arc.PenWidth = width;
  const double pitch = (static_cast<double>(FMax) - FMin) / 100;
  for (int i = 0; from + i * pitch < to; ++i)
    arc.Points.push_back(PointAt(from + i * pitch, f));
  arc.Points.push_back(PointAt(to, f));
  out.push_back(std::move(arc));
}

void TCustomRndInstrument::AddMark(TDialPrimitives& out, double v, double inner, bool label) const {
  TDialPrimitive mark;
  mark.Kind = TDialPrimitive::Line;
  mark.Pen = clBlack;
  mark.Points = {PointAt(v, inner), PointAt(v, 1.0)};
  out.push_back(std::move(mark));
  if (!label || FR <= 39)
    return;
  TDialPrimitive text;
  text.Kind = TDialPrimitive::Label;
  text.Text = LabelText(v);
  text.FontHeight = FR / 6;
  text.Pen = FColors.Font;
  TDialPoint at = PointAt(v, FRadScaleMarkStr);
  const int eightHeight = FMetrics ? FMetrics->TextHeight([&] {
    TFontRecord f = TFontRecord::Make(FFontName, 8);
    f.PixelHeight = DialFontPixels(text.FontHeight);
    return f;
  }())
                                   : text.FontHeight;
  at.Y += eightHeight / 2;
  text.Points = {at};
  out.push_back(std::move(text));
}

void TCustomRndInstrument::BuildDial() {
  FR = std::min(FWidth, FHeight) / 2 - 4;
  FCx = FWidth / 2;
  FCy = FHeight / 2;
  ComputeScale();
  FDial.clear();
  ++FDialVersion;
  if (FR > 0) {
    TDialPrimitive face;
    face.Kind = TDialPrimitive::Circle;
    face.Points = {{FCx, FCy}};
    face.Radius = FR;
    face.Pen = FColors.Border;
    face.PenWidth = 2;
    face.Brush = FColors.ScaleBack;
    FDial.push_back(face);
    face.Radius = Round(FR * FRadNeedleMin);
    face.PenWidth = 1;
    face.Brush = FColors.NeedlePlate;
    FDial.push_back(face);

    if (FR > 28) {
      auto text = [&](const std::string& s, double y, int height, bool bold) {
        TDialPrimitive t;
        t.Kind = TDialPrimitive::Label;
        t.Text = s;
        t.Points = {{FCx, Round(y)}};
        t.FontHeight = height;
        t.Bold = bold;
        t.Pen = FColors.Font;
        FDial.push_back(std::move(t));
      };
      text(FCaption, FCy + FR * FRadCaptionStr, FR / 5, false);
      text(FLegend, FCy + FR * FRadLegendStr, FR / 5, false);
      text(FScaleStr, FCy - FR * FRadScaleStr, FR / 4, true);
    }

    const double zoneRadius = (FR - 2.0) / FR;
    AddArc(FDial, FMin, FLimits[0], zoneRadius, FColors.Zones[0], 4);
    AddArc(FDial, FLimits[0], FLimits[1], zoneRadius, FColors.Zones[1], 4);
    AddArc(FDial, FLimits[2], FLimits[3], zoneRadius, FColors.Zones[2], 4);
    AddArc(FDial, FLimits[3], FMax, zoneRadius, FColors.Zones[3], 4);

    // Marks in quarter steps from 0 up, then from minus half a step down:
    // a big mark with its label at each step, a small one at each half.
    if (FStep > 0 && std::fabs(FMax / FStep) <= 10000 && std::fabs(FMin / FStep) <= 10000) {
      const double upper = FMax + std::fabs(FMax) * 1e-5;
      const double lower = FMin - std::fabs(FMin) * 1e-5;
      auto mark = [&](long k) {
        const double v = k * FStep / 4;
        if (v < lower || v > upper || k % 2 != 0)
          return;
        const bool big = k % 4 == 0;
        AddMark(FDial, v, big ? FRadBigScaleMark : FRadSmallScaleMark, big);
      };
      for (long k = 0; k * FStep / 4 <= upper; ++k)
        mark(k);
      for (long k = -2; k * FStep / 4 >= lower; --k)
        mark(k);
    }
  }

  // The read-out frame fits w eights, the point and d + 1 eights.
  const int digitH = FR / 4;
  const std::string sample = std::string(static_cast<size_t>(std::max(FLabelWidth, 0)), '8') + "." +
                             std::string(static_cast<size_t>(FDecimals + 1), '8');
  const int halfW = TextWidth(sample, digitH, true) / 2 + 4;
  const int base = Round(FCy + FR * FRadDigital);
  const int textH = FMetrics ? FMetrics->TextHeight([&] {
    TFontRecord f = TFontRecord::Make(FFontName, 8, TFontRecord::fsBold);
    f.PixelHeight = DialFontPixels(digitH);
    return f;
  }())
                             : digitH;
  FReadLeft = FCx - halfW;
  FReadRight = FCx + halfW;
  FReadTop = base - textH - 2;
  FReadBottom = base + 2;
  if (OnDialChanged)
    OnDialChanged();
}

TDialPrimitives TCustomRndInstrument::Needles() const {
  TDialPrimitives out;
  if (FR <= 0)
    return out;
  if (FR > 28) {
    TDialPrimitive r;
    r.Kind = TDialPrimitive::ValueBox;
    r.Points = {{FReadLeft, FReadTop}, {FReadRight, FReadBottom}};
    r.Pen = FColors.Border;
    r.Brush = FMode == acBackGround ? StatusColor(FColors.DigitBack) : FColors.DigitBack;
    r.Text = ReadOut();
    r.FontHeight = FR / 4;
    r.Bold = true;
    r.TextColor = FMode == acFontColor ? StatusColor(FColors.Digit) : FColors.Digit;
    out.push_back(std::move(r));
  }
  if (!FHaveValue)
    return out;
  auto clamped = [&](float v) { return std::isfinite(v) ? std::clamp(v, FMin, FMax) : FMin; };
  const double needle = clamped(FPosition);
  const double lo = clamped(FHoldMin), hi = clamped(FHoldMax);
  auto line = [&](double v, double from, double to, TColor c, int width) {
    TDialPrimitive l;
    l.Kind = TDialPrimitive::Line;
    l.Points = {PointAt(v, from), PointAt(v, to)};
    l.Pen = c;
    l.PenWidth = width;
    out.push_back(std::move(l));
  };
  const double arcRadius = FRadSmallScaleMark - 0.01;
  switch (FHoldMode) {
    case hmOff: break;
    case hmShortNeedles:
    case hmLongNeedles:
      for (double v : {lo, hi})
        line(v, FHoldMode == hmShortNeedles ? FRadHoldNeedleMin : FRadNeedleMin, FRadHoldNeedleMax, FColors.Hold, 1);
      break;
    case hmLine:
    case hmLineAndNeedles:
      if (hi > lo)
        AddArc(out, lo, hi, arcRadius, FColors.Hold, 2);
      if (FHoldMode == hmLineAndNeedles)
        for (double v : {lo, hi})
          line(v, arcRadius, FRadHoldNeedleMin, FColors.Hold, 1);
      break;
  }
  line(needle, FRadNeedleMin, FRadNeedleMax, FColors.Needle, 3);
  return out;
}

// ---- persistence ----------------------------------------------------------

void TCustomRndInstrument::ReadFromIni(const TIniFile& ini, const std::string& section) {
  const TAlarmColorMode modeBefore = FMode;
  FMode = acOff;
  const double min = ini.ReadFloat(section, "Min", FMin);
  const double delta = ini.ReadFloat(section, "Delta", static_cast<double>(FMax) - FMin);
  SetRange(static_cast<float>(min + delta), static_cast<float>(min));
  SetCaption(ini.ReadString(section, "Caption", FCaption));
  SetLegend(ini.ReadString(section, "Legend", FLegend));
  const int list = ini.ReadInteger(section, "List", FBinding.ListIdx());
  const int entry = ini.ReadInteger(section, "Entry", FBinding.EntryIdx());
  int mode = ini.ReadInteger(section, "AlarmColorMode", modeBefore);
  if (mode < acOff || mode > acBackGround)
    mode = modeBefore;
  SetHoldMode(static_cast<THoldMode>(ini.ReadInteger(section, "HoldMode", FHoldMode)));
  TColors c = FColors;
  auto color = [&](const char* key, TColor& into) { into = static_cast<TColor>(ini.ReadInteger(section, key, into)); };
  color("ColorScaleBack", c.ScaleBack);
  color("ColorFont", c.Font);
  color("ColorNeedle", c.Needle);
  color("ColorHold", c.Hold);
  color("ColorDigit", c.Digit);
  color("ColorDigitBack", c.DigitBack);
  SetColors(c);
  FBinding.SetListIdx(list);
  FBinding.SetEntryIdx(entry);
  if (TTrackList* l = FHost ? FHost->FindTrackList(ini.ReadString(section, "TrackList", "")) : nullptr)
    FBinding.SetTrackList(l);
  FStatus = asNoAlarm;
  FMode = modeBefore;
  SetAlarmColorMode(static_cast<TAlarmColorMode>(mode));
}

void TCustomRndInstrument::WriteToIni(TIniFile& ini, const std::string& section) const {
  ini.WriteFloat(section, "Min", FMin);
  ini.WriteFloat(section, "Delta", FMax - FMin);
  ini.WriteString(section, "Caption", FCaption);
  ini.WriteString(section, "Legend", FLegend);
  ini.WriteInteger(section, "Entry", FBinding.EntryIdx());
  ini.WriteInteger(section, "List", FBinding.ListIdx());
  ini.WriteInteger(section, "AlarmColorMode", FMode);
  ini.WriteInteger(section, "HoldMode", FHoldMode);
  ini.WriteInteger(section, "ColorScaleBack", FColors.ScaleBack);
  ini.WriteInteger(section, "ColorFont", FColors.Font);
  ini.WriteInteger(section, "ColorNeedle", FColors.Needle);
  ini.WriteInteger(section, "ColorHold", FColors.Hold);
  ini.WriteInteger(section, "ColorDigit", FColors.Digit);
  ini.WriteInteger(section, "ColorDigitBack", FColors.DigitBack);
  if (FBinding.TrackList())
    ini.WriteString(section, "TrackList", FBinding.TrackList()->ComponentName());
}
