#include "views/controls/CustomAxis.h"

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/controls/FontIni.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Date-times outside the years 1..9999 are analysed as plain numbers.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;
constexpr int kMaxDecimals = 18;

bool Finite(double v) { return std::isfinite(v); }

int Round(double v) {
  v = std::min(std::max(v, -1e9), 1e9);
  return static_cast<int>(std::lround(v));
}

std::int64_t ToMs(double t) { return std::llround(t * MSecsPerDay); }

// Smallest value of the grid that is not below x.
double CeilToGrid(double x, std::initializer_list<double> grid) {
  for (double g : grid)
    if (g >= x - 1e-9)
      return g;
  return *(grid.end() - 1);
}

}  // namespace

TCustomAxis::TCustomAxis(const std::string& name) : FName(name) {
  FAxisName.Caption = "Axis";
  FAxisName.Font = TFontRecord::Make("Arial", 9);
  FScaleTxt.Font = TFontRecord::Make("Arial", 8);
  FScaleUnit.Font = TFontRecord::Make("Arial", 8);
  FScaleUnit.Offset = 10;
  FScaleExpTxt.Font = TFontRecord::Make("Arial", 7);
  FScaleExpTxt.Offset = 10;
  Recompute();
}

TCustomAxis::~TCustomAxis() {
  if (FMirror)
    FMirror->FMirroredBy = nullptr;
  if (FMirroredBy)
    FMirroredBy->FMirror = nullptr;
}

void TCustomAxis::SetTextMetrics(const TTextMetrics* m) {
  FMetrics = m;
  Changed();
}

double TCustomAxis::Factor() const { return std::pow(10.0, FExponent); }

double TCustomAxis::ToData(double display) const {
  return display / (Factor() * FDataFact) + FDataOffs;
}

std::string TCustomAxis::ExponentText() const {
  if (FExponent == 0)
    return {};
  // Appended: gcc 12 warns falsely (-Wrestrict) about "*" + std::string.
  std::string text = "*";
  text += FormatGeneral(Factor(), 4, Profile());
  return text;
}

// --- range --------------------------------------------------------------

void TCustomAxis::SetOrigin(double x) {
  if (!Finite(x) || !(x < FEndVal) || x == FOrigin)
    return;
  FOrigin = x;
  RangeChanged();
}

void TCustomAxis::SetEndVal(double x) {
  if (!Finite(x) || !(x > FOrigin) || x == FEndVal)
    return;
  FEndVal = x;
  RangeChanged();
}

void TCustomAxis::SetRange(double end, double origin) {
  if (!Finite(end) || !Finite(origin) || !(origin < end))
    return;
  if (end == FEndVal && origin == FOrigin)
    return;
  FRanging = true;
  FOrigin = origin;
  FEndVal = end;
  RangeChanged();
  FRanging = false;
}

void TCustomAxis::RangeChanged() {
  Changed();
  if (OnNewRange)
    OnNewRange();
}

void TCustomAxis::Changed() {
  Recompute();
  PassToMirror();
}

void TCustomAxis::PassToMirror() {
  if (!FMirror || FFollowing)
    return;
  FFollowing = true;
  FMirror->FollowFrom(*this);
  FFollowing = false;
}

void TCustomAxis::FollowFrom(const TCustomAxis& src) {
  const bool newRange = FOrigin != src.FOrigin || FEndVal != src.FEndVal;
  FOrigin = src.FOrigin;
  FEndVal = src.FEndVal;
  FSpaceOrigin = src.FSpaceOrigin;
  FSpaceEndVal = src.FSpaceEndVal;
  FExponent = src.FExponent;
  FDataFact = src.FDataFact;
  FDataOffs = src.FDataOffs;
  FTicLength = src.FTicLength;
  FOrientation = src.FOrientation;
  FDrawAxisLine = src.FDrawAxisLine;
  FDrawSubGrid = src.FDrawSubGrid;
  FColGrid = src.FColGrid;
  FColSubGrid = src.FColSubGrid;
  FColAxis = src.FColAxis;
  FColBackGround = src.FColBackGround;
  FAxisName = src.FAxisName;
  FScaleTxt = src.FScaleTxt;
  FScaleUnit = src.FScaleUnit;
  FScaleExpTxt = src.FScaleExpTxt;
  FFlip = !src.FFlip;
  Changed();
  if (newRange && OnNewRange)
    OnNewRange();
}

void TCustomAxis::Assign(const TCustomAxis& src) {
  FName = src.FName;
  FProfile = src.FProfile;
  FOrigin = src.FOrigin;
  FEndVal = src.FEndVal;
  FExponent = src.FExponent;
  FDataFact = src.FDataFact;
  FDataOffs = src.FDataOffs;
  FScaleMode = src.FScaleMode;
  FOrientation = src.FOrientation;
  FTicLength = src.FTicLength;
  FSpaceOrigin = src.FSpaceOrigin;
  FSpaceEndVal = src.FSpaceEndVal;
  FShiftTreshHold = src.FShiftTreshHold;
  FDrawAxisLine = src.FDrawAxisLine;
  FDrawSubGrid = src.FDrawSubGrid;
  FFlip = src.FFlip;
  FAutoAdjust = src.FAutoAdjust;
  FVisible = src.FVisible;
  FTransparent = src.FTransparent;
  FColGrid = src.FColGrid;
  FColSubGrid = src.FColSubGrid;
  FColAxis = src.FColAxis;
  FColBackGround = src.FColBackGround;
  FAxisName = src.FAxisName;
  FScaleTxt = src.FScaleTxt;
  FScaleUnit = src.FScaleUnit;
  FScaleExpTxt = src.FScaleExpTxt;
  Recompute();
}

void TCustomAxis::SetMirrorAxis(TCustomAxis* a) {
  if (a == FMirror || a == this)
    return;
  if (FMirror)
    FMirror->FMirroredBy = nullptr;
  FMirror = a;
  if (FMirror) {
    if (FMirror->FMirroredBy)
      FMirror->FMirroredBy->FMirror = nullptr;
    FMirror->FMirroredBy = this;
    PassToMirror();
  }
}

// --- simple setters -----------------------------------------------------

#define VINDREL_AXIS_SETTER(Setter, Type, Field) \
  void TCustomAxis::Setter(Type v) {             \
    if (Field == v)                              \
      return;                                    \
    Field = v;                                   \
    Changed();                                   \
  }

VINDREL_AXIS_SETTER(SetScaleMode, TScaleMode, FScaleMode)
VINDREL_AXIS_SETTER(SetOrientation, TOrientation, FOrientation)
VINDREL_AXIS_SETTER(SetSpaceOrigin, int, FSpaceOrigin)
VINDREL_AXIS_SETTER(SetSpaceEndVal, int, FSpaceEndVal)
VINDREL_AXIS_SETTER(SetShiftTreshHold, int, FShiftTreshHold)
VINDREL_AXIS_SETTER(SetDrawAxisLine, bool, FDrawAxisLine)
VINDREL_AXIS_SETTER(SetDrawSubGrid, bool, FDrawSubGrid)
VINDREL_AXIS_SETTER(SetFlip, bool, FFlip)
VINDREL_AXIS_SETTER(SetAutoAdjust, bool, FAutoAdjust)
VINDREL_AXIS_SETTER(SetVisible, bool, FVisible)
VINDREL_AXIS_SETTER(SetTransparent, bool, FTransparent)
VINDREL_AXIS_SETTER(SetColGrid, TColor, FColGrid)
VINDREL_AXIS_SETTER(SetColSubGrid, TColor, FColSubGrid)
VINDREL_AXIS_SETTER(SetColAxis, TColor, FColAxis)
VINDREL_AXIS_SETTER(SetExponent, int, FExponent)
VINDREL_AXIS_SETTER(SetAxisName, const TGraphText&, FAxisName)
VINDREL_AXIS_SETTER(SetScaleTxt, const TScaleText&, FScaleTxt)
VINDREL_AXIS_SETTER(SetScaleUnit, const TGraphText&, FScaleUnit)
VINDREL_AXIS_SETTER(SetScaleExpTxt, const TScaleText&, FScaleExpTxt)

#undef VINDREL_AXIS_SETTER

void TCustomAxis::SetTicLength(int n) {
  n = std::max(n, 0);
  if (n == FTicLength)
    return;
  FTicLength = n;
  Changed();
}

void TCustomAxis::SetDataFact(double f) {
  if (!Finite(f) || f == 0.0 || f == FDataFact)
    return;
  FDataFact = f;
  Changed();
}

void TCustomAxis::SetDataOffs(double o) {
  if (!Finite(o) || o == FDataOffs)
    return;
  FDataOffs = o;
  Changed();
}

void TCustomAxis::ApplyBackGround(TColor c) {
  FColBackGround = c;
  FAxisName.ColBackground = c;
  FScaleTxt.ColBackground = c;
  FScaleUnit.ColBackground = c;
  FScaleExpTxt.ColBackground = c;
}

void TCustomAxis::SetColBackGround(TColor c) {
  if (c == FColBackGround)
    return;
  ApplyBackGround(c);
  Changed();
}

void TCustomAxis::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  Recompute();
}

// --- mappings -----------------------------------------------------------

int TCustomAxis::DataToPixel(double v) const {
  const int l = std::max(UsableLength(), 1);
  const double d0 = DataOrigin();
  double p = std::isnan(v) ? -1e9 : (v - d0) * l / (DataEnd() - d0);
  if (Vertical())
    p = l - p;
  return std::min(std::max(Round(p), -10000), 10000);
}

int TCustomAxis::ValueToPixel(double v) const {
  const int l = std::max(UsableLength(), 1);
  const int p = Round((v - FOrigin) * l / Range());
  return Vertical() ? l - p : p;
}

double TCustomAxis::PixelToData(int p) const {
  const int l = std::max(UsableLength(), 1);
  const int along = Vertical() ? l - p : p;
  const double d0 = DataOrigin();
  return along * (DataEnd() - d0) / l + d0;
}

double TCustomAxis::PixelToValue(int p) const {
  const int l = std::max(UsableLength(), 1);
  const int along = Vertical() ? l - p : p;
  return along * Range() / l + FOrigin;
}

// --- texts --------------------------------------------------------------

void TCustomAxis::SetFormatProfile(const TFormatProfile* p) {
  FProfile = p;
  Changed();
}

int TCustomAxis::TextWidth(const TFontRecord& f, const std::string& s) const {
  return FMetrics && !s.empty() ? FMetrics->TextWidth(f, s) : 0;
}

int TCustomAxis::TextHeight(const TFontRecord& f, const std::string& s) const {
  return FMetrics && !s.empty() ? FMetrics->TextHeight(f) : 0;
}

const TFormatProfile& TCustomAxis::Profile() const {
  return FProfile ? *FProfile : TFormatProfile::Current();
}

std::string TCustomAxis::FormatNumber(double v, int decimals) const {
  std::string s = FormatFixed(v, decimals, 10, Profile());
  if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
    s.erase(0, 1);  // no "-0.0" for a tick that rounding put just below zero
  return s;
}

std::string TCustomAxis::FormatTime(double t) const {
  const TFormatProfile& fp = Profile();
  const bool us = fp.DateSeparator == "/";
  const char* pattern = "";
  switch (FTimeFormat) {
    case 1:
    case 2: pattern = us ? "hh:nn:ss AM/PM" : "hh:nn:ss"; break;
    case 3: pattern = us ? "hh:nn AM/PM" : "hh:nn"; break;
    case 4: pattern = us ? "mm/dd/ hh:nn AM/PM" : "dd/mm/ hh:nn"; break;
    case 5: pattern = us ? "mm/dd/" : "dd/mm/"; break;
    default: pattern = us ? "yy/mm/dd/" : "dd/mm/yy"; break;
  }
  if (FTimeFormat != 1)
    return FormatDateTime(pattern, t, fp);
  // The fraction of the second goes behind the seconds, rounded together
  // with them.
  const int decimals = std::min(std::max(FDecimals, 1), 3);
  std::int64_t unit = 1;
  for (int i = decimals; i < 3; ++i)
    unit *= 10;
  std::int64_t ms = ToMs(t);
  ms = (ms >= 0 ? ms + unit / 2 : ms - unit / 2) / unit * unit;
  const double rounded = static_cast<double>(ms) / MSecsPerDay;
  std::string s = FormatDateTime(pattern, rounded, fp);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%0*d", decimals,
                static_cast<int>(DecodeDateTime(rounded).MilliSecond / unit));
  s.insert(std::min<size_t>(8, s.size()), fp.DecimalSeparator + digits);
  return s;
}

std::string TCustomAxis::FormatLabel(double displayValue) const {
  switch (FTimeFormat == 0 ? smNumber : FScaleMode) {
    case smNumber: return FormatNumber(displayValue, FDecimals);
    case smTimeAbsolute: return FormatTime(displayValue);
    default: return {};
  }
}

std::string TCustomAxis::UnitText() const {
  if (FScaleMode != smTimeAbsolute || FTimeFormat == 0 || Vertical())
    return FScaleUnit.Caption;
  if (FTimeFormat <= 3)
    return DateToText(FEndVal, Profile());
  if (FTimeFormat <= 5)
    return FormatDateTime("yyyy", FEndVal, Profile());
  return {};
}

// --- recomputation ------------------------------------------------------

void TCustomAxis::Recompute() {
  AnalyseRange();
  for (int i = 0; i < 4; ++i)
    if (ComputeTicks())
      break;
  ComputeSubStep();
  ComputeFirstTicks();
  FillTicks();
  AdjustThickness();
  if (OnNewScale)
    OnNewScale();
  if (OnChange)
    OnChange();
}

void TCustomAxis::AnalyseRange() {
  FTimeFormat = 0;
  const bool time = FScaleMode != smNumber && FOrigin >= kFirstDay && FEndVal <= kLastDay;
  double range = Range();
  if (time) {
    const std::int64_t rangeMs = ToMs(range);
    std::int64_t origin = ToMs(FOrigin);
    const bool sameDate = std::floor(FOrigin) == std::floor(FEndVal);
    std::int64_t cut = 1;
    if (range < 1.0 && sameDate) {
      const std::int64_t h = rangeMs / 3600000, m = rangeMs / 60000 % 60, s = rangeMs / 1000 % 60;
      if (h > 0) {
        FTimeFormat = 3;
        cut = 60000;
      } else if (m > 0 || s > 4) {
        FTimeFormat = 2;
        cut = 1000;
      } else {
        FTimeFormat = 1;
        cut = s < 2 ? 100 : 10;
      }
    } else if (range >= 365.0) {
      FTimeFormat = 6;
      cut = 86400000;
    } else if (range >= 2.0) {
      FTimeFormat = 5;
      cut = 86400000;
    } else {
      FTimeFormat = 4;
      cut = 3600000;
    }
    std::int64_t rest = origin % cut;
    if (rest < 0)
      rest += cut;
    origin -= rest;
    FOrigin = origin / MSecsPerDay;
    FEndVal = FOrigin + range;
    // label decimals of format 1 follow the range in seconds
    range *= 86400.0;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7e", range);
  char* e = std::strchr(buf, 'e');
  FRangeExp = e ? std::atoi(e + 1) : 0;
  if (e)
    *e = '\0';
  FRangeMant = std::strtod(buf, nullptr);
  FDecimals = std::min(FRangeExp <= 0 ? 1 - FRangeExp : 0, kMaxDecimals);
}

int TCustomAxis::LabelPitch() const {
  if (Vertical())
    return static_cast<int>(1.5 * TextHeight(FScaleTxt.Font, "0"));
  // relative time has no labels, but its ticks keep the pitch of clock texts
  auto text = [this](double v) { return FTimeFormat ? FormatTime(v) : FormatNumber(v, FDecimals); };
  return std::max(TextWidth(FScaleTxt.Font, text(FOrigin)), TextWidth(FScaleTxt.Font, text(FEndVal))) + 5;
}

bool TCustomAxis::ComputeTicks() {
  const int l = UsableLength();
  if (l <= 0) {
    FStep = Range();
    return true;
  }
  const int n = std::max(l / std::max(LabelPitch(), 1), 1);
  if (FTimeFormat != 0) {
    FStep = TimeStep(Range() / n);
    if (FScaleMode == smTimeAbsolute &&
        FormatTime(FOrigin + FStep) == FormatTime(FOrigin + 2 * FStep)) {
      if (FTimeFormat == 1) {
        if (FDecimals >= 3)
          return true;
        ++FDecimals;
      } else {
        --FTimeFormat;
      }
      return false;
    }
    return true;
  }
  double s = FRangeMant / n;
  int r = FRangeExp;
  while (s < 1) {
    s *= 10;
    --r;
  }
  const double p = std::pow(10.0, r);
  FStep = s < 2 ? 2 * p : s < 2.5 ? 2.5 * p : s < 5 ? 5 * p : 10 * p;
  double back = 0;
  if (!TextToFloat(FormatNumber(FStep, FDecimals), back))
    back = 0;
  if (std::fabs(back - FStep) > 0.001 * FStep && FDecimals < kMaxDecimals) {
    ++FDecimals;
    return false;
  }
  return true;
}

// The raw step rounded up to the format's grid; steps of a whole unit of the
// next coarser field or more become whole units of it.
double TCustomAxis::TimeStep(double raw) const {
  const double ms = raw * MSecsPerDay;
  auto whole = [&](double unit) { return std::ceil(ms / unit - 1e-9) * unit; };
  double stepMs = 0;
  switch (FTimeFormat) {
    case 1:
      if (ms >= 1000)
        stepMs = whole(1000);
      else if (ms < 10)
        stepMs = CeilToGrid(ms, {1, 2, 5, 10});
      else
        stepMs = 10 * CeilToGrid(ms / 10, {1, 2, 5, 10, 20, 25, 50, 100});
      break;
    case 2:
      stepMs = ms >= 60000 ? whole(60000) : 1000 * CeilToGrid(ms / 1000, {1, 2, 5, 10, 15, 20, 30, 60});
      break;
    case 3:
      stepMs = ms >= 3600000 ? whole(3600000) : 60000 * CeilToGrid(ms / 60000, {1, 2, 5, 10, 15, 20, 30, 60});
      break;
    case 4: stepMs = (std::floor(ms / 3600000) + 1) * 3600000; break;
    case 5: stepMs = (std::floor(raw) + 1) * MSecsPerDay; break;
    default: stepMs = (std::floor(raw) + 30) * MSecsPerDay; break;
  }
  return stepMs / MSecsPerDay;
}

void TCustomAxis::ComputeSubStep() {
  FSubStep = FStep;
  const int l = UsableLength();
  for (int i = 0; i < 2 && l > 0; ++i) {
    const double half = FSubStep / 2;
    if (half * l / Range() > 30)
      FSubStep = half;
    else
      break;
  }
}

void TCustomAxis::ComputeFirstTicks() {
  if (FTimeFormat != 0) {
    FFirstTick = FOrigin;
  } else if ((FOrigin > 0 && FEndVal > 0) || (FOrigin < 0 && FEndVal < 0)) {
    FFirstTick = std::ceil(FOrigin / FStep - 1e-9) * FStep;
  } else {
    FFirstTick = 0;
  }
  const double before = FFirstTick - FOrigin;
  if (FStep < before)
    FFirstTick -= std::floor(before / FStep + 1e-9) * FStep;
  const double gap = FFirstTick - FOrigin;
  if (FSubStep >= gap)
    FFirstSubTick = FFirstTick + FSubStep;
  else
    FFirstSubTick = FFirstTick - std::floor(gap / FSubStep + 1e-9) * FSubStep;
}

void TCustomAxis::FillTicks() {
  FMainTicks.clear();
  FSubTicks.clear();
  const int l = UsableLength();
  if (l <= 0 || !(FStep > 0) || !(FSubStep > 0))
    return;
  auto snap = [](double v, double step) { return std::fabs(v) < step * 1e-9 ? 0.0 : v; };
  auto inside = [l](int p) { return p >= 0 && p <= l; };
  // As many ticks as fit; a generous bound so that a degenerate step can
  // never loop for long.
  auto countFrom = [&](double first, double step) {
    int count = std::min(std::max(Round((FEndVal - first) / step) + 1, 0), l + 2);
    while (count > 0 && !inside(ValueToPixel(first + (count - 1) * step)))
      --count;
    return count;
  };

  for (int i = 0, count = countFrom(FFirstTick, FStep); i < count; ++i) {
    const double v = snap(FFirstTick + i * FStep, FStep);
    const int p = ValueToPixel(v);
    if (inside(p))
      FMainTicks.push_back({p, v, FormatLabel(v)});
  }
  for (int i = 0, count = countFrom(FFirstSubTick, FSubStep); i < count; ++i) {
    const int p = ValueToPixel(FFirstSubTick + i * FSubStep);
    if (inside(p))
      FSubTicks.push_back(p);
  }
}

int TCustomAxis::EndOverhang() const {
  int over = 0;
  for (const TTick& t : FMainTicks)
    if (Vertical()) {
      over = std::max(over, TextHeight(FScaleTxt.Font, t.Label) / 2 - t.Pixel);
    } else {
      const int w = TextWidth(FScaleTxt.Font, t.Label);
      over = std::max(over, t.Pixel + w - w / 2 - UsableLength());
    }
  return over;
}

void TCustomAxis::AdjustThickness() {
  int labelW = 0;
  int labelH = 0;
  for (const TTick& t : FMainTicks) {
    labelW = std::max(labelW, TextWidth(FScaleTxt.Font, t.Label));
    labelH = std::max(labelH, TextHeight(FScaleTxt.Font, t.Label));
  }
  const std::string unit = UnitText();
  const std::string exp = ExponentText();
  const int nameH = TextHeight(FAxisName.Font, FAxisName.Caption);
  if (Vertical()) {
    const int widest = std::max({labelW ? labelW + FScaleTxt.Offset : 0, TextWidth(FScaleExpTxt.Font, exp),
                                 TextWidth(FScaleUnit.Font, unit)});
    FNeeded = nameH + widest + FTicLength + 1;
  } else {
    FNeeded = nameH + TextHeight(FScaleUnit.Font, unit) + TextHeight(FScaleExpTxt.Font, exp) + labelH +
              (labelH ? FScaleTxt.Offset : 0) + FTicLength + 1;
  }
  if (!FAutoAdjust && Thickness() >= FNeeded)
    return;
  if (Thickness() == FNeeded)
    return;
  if (Vertical())
    FWidth = FNeeded;
  else
    FHeight = FNeeded;
  if (OnSizeChanged)
    OnSizeChanged();
}

// --- scrolling ----------------------------------------------------------

int TCustomAxis::ShiftFor(double t) {
  if (FRanging || Vertical() || !Finite(t) || !(t > DataEnd()) || UsableLength() <= 0)
    return 0;
  const int shift = DataToPixel(t) - UsableLength() + 1;
  if (shift < std::max(FShiftTreshHold, 1))
    return 0;
  const double range = Range();
  FOrigin = PixelToValue(shift);
  FEndVal = FOrigin + range;
  // The tick grid stays; ticks that left the start are dropped and those that
  // came in at the end are added.
  if (FStep > 0 && FFirstTick < FOrigin)
    FFirstTick += std::ceil((FOrigin - FFirstTick) / FStep - 1e-9) * FStep;
  if (FSubStep > 0 && FFirstSubTick < FOrigin)
    FFirstSubTick += std::ceil((FOrigin - FFirstSubTick) / FSubStep - 1e-9) * FSubStep;
  FillTicks();
  PassToMirror();
  if (OnScaleShift)
    OnScaleShift(shift);
  if (OnChange)
    OnChange();
  return shift;
}

// --- persistence --------------------------------------------------------

void TCustomAxis::ReadFromIni(TIniFile& ini, const std::string& section) {
  const std::string& n = FName;
  FAxisName.Font = ReadFontFromIni(ini, section, n + "Name");
  FScaleTxt.Font = ReadFontFromIni(ini, section, n + "Scale");
  FScaleUnit.Font = ReadFontFromIni(ini, section, n + "Unit");
  FScaleExpTxt.Font = ReadFontFromIni(ini, section, n + "Exp");
  FAxisName.Caption = ini.ReadString(section, n + "Name", FAxisName.Caption);
  FScaleUnit.Caption = ini.ReadString(section, n + "Unit", FScaleUnit.Caption);
  FExponent = ini.ReadInteger(section, n + "Exponent", FExponent);
  const double offs = ini.ReadFloat(section, n + "DataOffs", FDataOffs);
  if (Finite(offs))
    FDataOffs = offs;
  const double fact = ini.ReadFloat(section, n + "DataFact", FDataFact);
  if (Finite(fact) && fact != 0.0)
    FDataFact = fact;
  const double origin = ini.ReadFloat(section, n + "Origin", FOrigin);
  const double delta = ini.ReadFloat(section, n + "Delta", Range());
  FShiftTreshHold = ini.ReadInteger(section, n + "ShiftTreshHold", FShiftTreshHold);
  FColGrid = ini.ReadInteger(section, n + "ColGrid", FColGrid);
  FColSubGrid = ini.ReadInteger(section, n + "ColSubGrid", FColSubGrid);
  FColAxis = ini.ReadInteger(section, n + "ColAxis", FColAxis);
  ApplyBackGround(ini.ReadInteger(section, n + "ColBackGround", FColBackGround));
  const double end = origin + delta;
  if (Finite(origin) && Finite(end) && origin < end && (origin != FOrigin || end != FEndVal)) {
    FOrigin = origin;
    FEndVal = end;
    RangeChanged();
  } else {
    Changed();
  }
}

void TCustomAxis::WriteToIni(TIniFile& ini, const std::string& section) const {
  const std::string& n = FName;
  WriteFontToIni(ini, section, n + "Name", FAxisName.Font);
  WriteFontToIni(ini, section, n + "Scale", FScaleTxt.Font);
  WriteFontToIni(ini, section, n + "Unit", FScaleUnit.Font);
  WriteFontToIni(ini, section, n + "Exp", FScaleExpTxt.Font);
  ini.WriteString(section, n + "Name", FAxisName.Caption);
  ini.WriteString(section, n + "Unit", FScaleUnit.Caption);
  ini.WriteFloat(section, n + "Origin", FOrigin);
  ini.WriteFloat(section, n + "Delta", Range());
  ini.WriteInteger(section, n + "Exponent", FExponent);
  ini.WriteFloat(section, n + "DataOffs", FDataOffs);
  ini.WriteFloat(section, n + "DataFact", FDataFact);
  ini.WriteInteger(section, n + "ShiftTreshHold", FShiftTreshHold);
  ini.WriteInteger(section, n + "ColGrid", FColGrid);
  ini.WriteInteger(section, n + "ColSubGrid", FColSubGrid);
  ini.WriteInteger(section, n + "ColAxis", FColAxis);
  ini.WriteInteger(section, n + "ColBackGround", FColBackGround);
}
