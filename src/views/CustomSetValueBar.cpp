#include "views/CustomSetValueBar.h"

#include <algorithm>
#include <cmath>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/ViewHost.h"
#include "views/controls/FontIni.h"

using namespace OrbSetValueBar;

TCustomSetValueBar::TCustomSetValueBar(TCustomAxis& axis, TRefreshTimer& timer, TViewHost* host)
    : FAxis(axis), FHost(host), FBinding(timer) {
  FLegendFont = TFontRecord::Make("Arial", 8, TFontRecord::fsBold);
  FLegendFont.Color = 8388608;
  if (FHost)
    FCentral = FHost->AlarmColors().Colors;
  FAxis.SetSpaceOrigin(0);
  TGraphText unit = FAxis.ScaleUnit();
  unit.Caption = FScaleStr;
  FAxis.SetScaleUnit(unit);
  ApplyRange();
  FBinding.OnLoad = [this](const TTracks& set, int entry) { SetLegend(DecodeText(set.TrackName(entry))); };
  FBinding.OnScaleStr = [this](const TTracks& set, int entry) { SetScaleStr(set.ScaleStr(entry)); };
  FBinding.OnAlarmLimits = [this](const TTracks& set, int entry) {
    FLimits = set.TrackAlarms(entry);
    LoadLimitsAndColors(set);
  };
  FBinding.OnCaption = [this](const TTracks& set, int) { SetCaption(DecodeText(set.Caption())); };
  FBinding.OnRefresh = [this](const TTracks& set, int entry) {
    const int status = FStatus;
    if (FMode != acOff)
      FStatus = set.AlarmStatus(entry);
    if (FStatus != status)
      CaptionChanged();
    FHaveValue = true;
    SetPosition(set.Entry(set.EntryCount() - 1).Values[static_cast<size_t>(entry)]);
  };
  // Nothing to show: no bar.
  FBinding.OnLost = [this] {
    FHaveValue = false;
    FPosition = FSetValue;
    BarChanged();
  };
}

void TCustomSetValueBar::BarChanged() {
  if (OnBarChanged)
    OnBarChanged();
}

void TCustomSetValueBar::CaptionChanged() {
  if (OnCaptionChanged)
    OnCaptionChanged();
}

void TCustomSetValueBar::LoadLimitsAndColors(const TTracks&) {
  if (FHost)
    FCentral = FHost->AlarmColors().Colors;
  FStyle.Alarm = {FCentral[asAlarmLow], FCentral[asWarningLow], FCentral[asWarningHigh], FCentral[asAlarmHigh]};
  CaptionChanged();
}

// ---- values -----------------------------------------------------------------

void TCustomSetValueBar::SetPosition(float v) {
  if (v == FPosition)
    return;
  FPosition = v;
  if (FHoldModeEnabled && std::isfinite(v) && !InErrorCodeBand(v)) {
    FHoldMax = std::max(FHoldMax, v);
    FHoldMin = std::min(FHoldMin, v);
  }
  BarChanged();
}

void TCustomSetValueBar::ApplyRange() {
  FAxis.SetRange(static_cast<double>(FSetValue) + FDelta / 2.0, static_cast<double>(FSetValue) - FDelta / 2.0);
}

void TCustomSetValueBar::SetSetValue(float v) {
  if (!std::isfinite(v))
    return;
  FSetValue = v;
  ApplyRange();
  FPosition = v;
  ResetHold();
}

bool TCustomSetValueBar::SetDelta(float d) {
  if (!std::isfinite(d) || !(d > 0.0f))
    return false;
  FDelta = d;
  ApplyRange();
  ResetHold();
  return true;
}

void TCustomSetValueBar::ResetHold() {
  FHoldMax = FHoldMin = FSetValue;
  BarChanged();
}

void TCustomSetValueBar::SetHoldModeEnabled(bool b) {
  if (b == FHoldModeEnabled)
    return;
  FHoldModeEnabled = b;
  BarChanged();
}

void TCustomSetValueBar::SetScaleStr(const std::string& raw) {
  const std::string s = DecodeText(raw);
  if (s == FScaleStr)
    return;
  const char from = TemperatureScale(FScaleStr);
  const char to = TemperatureScale(s);
  FScaleStr = s;
  if (from && to && from != to) {
    const bool toF = to == 'F';
    auto conv = [toF](float& x) { x = static_cast<float>(ConvertedTemperature(x, toF)); };
    for (float* x : {&FSetValue, &FPosition})
      conv(*x);
    for (float& l : FLimits)
      conv(l);
    FDelta = static_cast<float>(toF ? FDelta * 1.8 : FDelta / 1.8);
  }
  TGraphText unit = FAxis.ScaleUnit();
  unit.Caption = FScaleStr;
  FAxis.SetScaleUnit(unit);
  SetDelta(FDelta);
  SetSetValue(FSetValue);
}

std::string TCustomSetValueBar::Hint() const {
  return FHaveValue ? FormatFixed(FPosition, 1, 15) + " " + FScaleStr : std::string();
}

// ---- caption panel ------------------------------------------------------------

void TCustomSetValueBar::SetCaption(const std::string& s) {
  if (s == FCaption)
    return;
  FCaption = s;
  CaptionChanged();
}

void TCustomSetValueBar::SetLegend(const std::string& s) {
  if (s == FLegend)
    return;
  FLegend = s;
  CaptionChanged();
}

void TCustomSetValueBar::SetLegendFont(const TFontRecord& f) {
  if (f == FLegendFont)
    return;
  FLegendFont = f;
  CaptionChanged();
}

void TCustomSetValueBar::SetAlarmColorMode(TAlarmColorMode m) {
  if (m == FMode || m < acOff || m > acFontColor)
    return;
  FMode = m;
  CaptionChanged();
}

TColor TCustomSetValueBar::CaptionColor() const {
  if (FMode != acBackground || FStatus == asNoAlarm)
    return FStyle.Back;
  return FCentral[static_cast<size_t>(FStatus)];
}

// ---- colours and rows -------------------------------------------------------------

void TCustomSetValueBar::SetStyle(const TStyle& s) {
  TStyle next = s;
  auto width = [](int w, int current) { return w >= 1 && w <= MaxLineWidth ? w : current; };
  next.CenterLineWidth = width(s.CenterLineWidth, FStyle.CenterLineWidth);
  next.HoldLineWidth = width(s.HoldLineWidth, FStyle.HoldLineWidth);
  if (next == FStyle)
    return;
  FStyle = next;
  BarChanged();
  CaptionChanged();
}

// The axis's pixel for v, from the top of the area, clamped to the axis.
int TCustomSetValueBar::PixelOf(double v) const {
  const int top = FAxis.SpaceEndVal();
  const int bottom = top + std::max(FAxis.UsableLength(), 0);
  if (!std::isfinite(v))
    return bottom;
  return std::clamp(FAxis.ValueToPixel(v) + top, top, bottom);
}

TSetValueRows TCustomSetValueBar::Rows(int) const {
  TSetValueRows r;
  r.CenterY = PixelOf(FSetValue);
  const int y = PixelOf(FPosition);
  r.Y1 = std::min(r.CenterY, y);
  r.Y2 = std::max(r.CenterY, y);
  r.Fill = FPosition > FSetValue ? FStyle.UpperBar : FStyle.LowerBar;
  if (FHoldModeEnabled) {
    r.HoldMaxY = PixelOf(FHoldMax);
    r.HoldMinY = PixelOf(FHoldMin);
  }
  return r;
}

// ---- persistence ------------------------------------------------------------------

void TCustomSetValueBar::ReadFromIni(const TIniFile& ini, const std::string& section, const std::string& fontPrefix) {
  const TAlarmColorMode modeBefore = FMode;
  FMode = acOff;
  SetLegendFont(ReadFontFromIni(ini, section, fontPrefix, FLegendFont));
  SetDelta(static_cast<float>(ini.ReadFloat(section, "Delta", FDelta)));
  SetSetValue(static_cast<float>(ini.ReadFloat(section, "SetValue", FSetValue)));
  SetHoldModeEnabled(ini.ReadBool(section, "HoldModeEnabled", FHoldModeEnabled));
  SetCaption(ini.ReadString(section, "Caption", FCaption));
  SetLegend(ini.ReadString(section, "Legend", FLegend));
  const int list = ini.ReadInteger(section, "List", 0);
  const int entry = ini.ReadInteger(section, "Entry", FBinding.EntryIdx());
  int mode = ini.ReadInteger(section, "AlarmColorMode", modeBefore);
  if (mode < acOff || mode > acFontColor)
    mode = modeBefore;
  TStyle s = FStyle;
  auto color = [&](const char* key, TColor& into) { into = static_cast<TColor>(ini.ReadInteger(section, key, into)); };
  color("ColorBack", s.Back);
  color("ColorLowerBar", s.LowerBar);
  color("ColorUpperBar", s.UpperBar);
  color("CenterLineColor", s.CenterLine);
  s.CenterLineWidth = ini.ReadInteger(section, "CenterLineWidth", s.CenterLineWidth);
  s.HoldLineWidth = ini.ReadInteger(section, "HoldLineWidth", s.HoldLineWidth);
  SetStyle(s);
  FBinding.SetListIdx(list);
  FBinding.SetEntryIdx(entry);
  if (TTrackList* l = FHost ? FHost->FindTrackList(ini.ReadString(section, "TrackList", "")) : nullptr)
    FBinding.SetTrackList(l);
  FStatus = asNoAlarm;
  FMode = modeBefore;
  SetAlarmColorMode(static_cast<TAlarmColorMode>(mode));
}

void TCustomSetValueBar::WriteToIni(TIniFile& ini, const std::string& section, const std::string& fontPrefix) const {
  WriteFontToIni(ini, section, fontPrefix, FLegendFont);
  ini.WriteFloat(section, "SetValue", FSetValue);
  ini.WriteFloat(section, "Delta", FDelta);
  ini.WriteBool(section, "HoldModeEnabled", FHoldModeEnabled);
  ini.WriteString(section, "Caption", FCaption);
  ini.WriteString(section, "Legend", FLegend);
  ini.WriteInteger(section, "List", FBinding.ListIdx());
  ini.WriteInteger(section, "Entry", FBinding.EntryIdx());
  ini.WriteInteger(section, "AlarmColorMode", FMode);
  ini.WriteInteger(section, "ColorBack", FStyle.Back);
  ini.WriteInteger(section, "ColorLowerBar", FStyle.LowerBar);
  ini.WriteInteger(section, "ColorUpperBar", FStyle.UpperBar);
  ini.WriteInteger(section, "CenterLineColor", FStyle.CenterLine);
  ini.WriteInteger(section, "CenterLineWidth", FStyle.CenterLineWidth);
  ini.WriteInteger(section, "HoldLineWidth", FStyle.HoldLineWidth);
  if (FBinding.TrackList())
    ini.WriteString(section, "TrackList", FBinding.TrackList()->ComponentName());
}
