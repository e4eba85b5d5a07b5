#include "views/CustomDigitView.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/ShownValue.h"
#include "views/ViewHost.h"
#include "views/controls/FontIni.h"

TCustomDigitView::TCustomDigitView(TRefreshTimer& timer, const TTextMetrics* metrics, TViewHost* host)
    : FMetrics(metrics), FHost(host), FBinding(timer) {
  FTitleFont.Style = TFontRecord::fsBold;
  FTitleFont.Color = clNavy;
  FTextFont = TFontRecord::Make("Arial", 8, TFontRecord::fsBold);
  FTextFont.Color = clWindowText;
  LoadLimitsAndColors();
  FBinding.OnLoad = [this](const TTracks& set, int entry) {
    FHaveValue = false;
    FFormatter = set.ValueToStr(entry);
  };
  FBinding.OnScaleStr = [this](const TTracks& set, int entry) {
    SetScaleStr(set.ScaleStr(entry));
    if (FUseTrackAlarms)
      FLimits = set.TrackAlarms(entry);
  };
  FBinding.OnAlarmLimits = [this](const TTracks&, int) { LoadLimitsAndColors(); };
  FBinding.OnCaption = [this](const TTracks&, int) { BuildTitle(); };
  FBinding.OnRefresh = [this](const TTracks& set, int entry) { ShowNewest(set, entry); };
  FBinding.OnLost = [this] {
    FFormatter = nullptr;
    ShowNothing();
  };
}

TCustomDigitView::~TCustomDigitView() = default;

void TCustomDigitView::Changed(const std::function<void()>& event) const {
  if (event)
    event();
}

// ---- binding ------------------------------------------------------------

void TCustomDigitView::SetTrackList(TTrackList* list) {
  if (!list)
    FFormatter = nullptr;
  FBinding.SetTrackList(list);
}

void TCustomDigitView::LoadLimitsAndColors() {
  if (FUseTrackAlarms && SourceValid())
    FLimits = BoundSet()->TrackAlarms(EntryIdx());
  if (FUseDefAlarmColors) {
    FColors = FHost ? FHost->AlarmColors().Colors : TAlarmColors().Colors;
    KeepNoAlarmSlot();
    Changed(OnColorsChanged);
  }
}

void TCustomDigitView::ShowNothing() {
  FHaveValue = false;
  if (!FText.empty()) {
    FText.clear();
    Changed(OnTextChanged);
  }
}

// ---- title --------------------------------------------------------------

std::string NamesTitle(const TTracks* set, int entry, bool useCaption, bool useName, const std::string& title) {
  const std::string caption = set ? DecodeText(set->Caption()) : std::string();
  const std::string name = set ? DecodeText(set->TrackName(entry)) : std::string();
  if (useCaption && useName)
    return caption + " " + name;
  if (useCaption)
    return caption;
  if (useName)
    return name;
  return title;
}

void TCustomDigitView::BuildTitle() {
  if (const TTracks* set = BoundSet())
    SetTitle(NamesTitle(set, EntryIdx(), FUseTrackCaption, FUseTrackName, FTitle));
}

void TCustomDigitView::SetTitle(const std::string& s) {
  if (s == FTitle)
    return;
  FTitle = s;
  Changed(OnTitleChanged);
}

void TCustomDigitView::SetTitleVisible(bool b) {
  if (b == FTitleVisible)
    return;
  FTitleVisible = b;
  Changed(OnLayoutChanged);
  Fit();
}

void TCustomDigitView::SetTitleFont(const TFontRecord& f) {
  if (f == FTitleFont)
    return;
  FTitleFont = f;
  Changed(OnLayoutChanged);
  Fit();
}

int TCustomDigitView::TitleHeight() const { return FTitleVisible ? FTitleFont.PixelSize() + 4 : 0; }

void TCustomDigitView::SetUseTrackCaption(bool b) {
  if (b == FUseTrackCaption)
    return;
  FUseTrackCaption = b;
  BuildTitle();
}

void TCustomDigitView::SetUseTrackName(bool b) {
  if (b == FUseTrackName)
    return;
  FUseTrackName = b;
  BuildTitle();
}

// ---- value --------------------------------------------------------------

void TCustomDigitView::SetValue(double v) {
  const TShownValue shown = ShownValue(v, FFormatter, FScaleStr);
  FValue = static_cast<float>(v);
  FHaveValue = true;
  const bool colors = shown.Error != FShownError;
  FShownError = shown.Error;
  if (shown.Text != FText) {
    FText = shown.Text;
    Fit();
    Changed(OnTextChanged);
  }
  if (colors)
    Changed(OnColorsChanged);
}

void TCustomDigitView::SetScaleStr(const std::string& raw) {
  const std::string s = DecodeText(raw);
  if (s == FScaleStr)
    return;
  const char from = TemperatureScale(FScaleStr);
  const char to = TemperatureScale(s);
  if (from && to && from != to)
    for (float& l : FLimits)
      l = static_cast<float>(ConvertedTemperature(l, to == 'F'));
  FScaleStr = s;
  Fit();
  if (FHaveValue)
    SetValue(FValue);
}

void TCustomDigitView::SetTextFont(const TFontRecord& f) {
  TFontRecord font = f;
  font.PixelHeight = std::max(FTextFont.PixelHeight, 0);
  if (font == FTextFont)
    return;
  const bool color = font.Color != FTextFont.Color;
  FTextFont = font;
  if (color) {
    KeepNoAlarmSlot();
    Changed(OnColorsChanged);
  }
  Changed(OnLayoutChanged);
  Fit();
}

void TCustomDigitView::SetDigitCount(int n) {
  n = std::clamp(n, 1, 32);
  if (n == FDigitCount)
    return;
  FDigitCount = n;
  Fit();
}

// ---- refresh ------------------------------------------------------------

void TCustomDigitView::ShowNewest(const TTracks& set, int entry) {
  double v = set.Entry(set.EntryCount() - 1).Values[static_cast<size_t>(entry)];
  const double shown = FValue;
  // Values near the instrument error codes are never blended with numbers.
  if (FHaveValue && std::isfinite(v) && std::isfinite(shown) && !InErrorCodeBand(v) && !InErrorCodeBand(shown) &&
      std::fabs(shown - v) <= DampingBand)
    v = 0.9 * shown + 0.1 * v;
  if (FMode != acOff) {
    int level = set.AlarmStatus(entry);
    if (!FUseTrackAlarms) {
      // a value equal to a limit takes the higher level here
      level = 0;
      while (level < 4 && v >= FLimits[static_cast<size_t>(level)])
        ++level;
    }
    SetLevel(level);
  }
  SetValue(v);
}

// ---- colours ------------------------------------------------------------

TColor TCustomDigitView::NormalColor() const {
  return FMode == acFontColor ? FTextFont.Color : FColTextBackGround;
}

void TCustomDigitView::KeepNoAlarmSlot() { FColors[asNoAlarm] = NormalColor(); }

void TCustomDigitView::SetLevel(int level) {
  if (level == FLevel)
    return;
  FLevel = level;
  Changed(OnColorsChanged);
}

TColor TCustomDigitView::ValueColor() const {
  return FMode == acFontColor && !FShownError ? FColors[static_cast<size_t>(FLevel)] : FTextFont.Color;
}

TColor TCustomDigitView::ValueBackground() const {
  return FMode == acBackGround && !FShownError ? FColors[static_cast<size_t>(FLevel)] : FColTextBackGround;
}

void TCustomDigitView::SetAlarmColorMode(TAlarmColorMode m) {
  if (m < acOff || m > acBackGround)
    return;
  FMode = m;
  KeepNoAlarmSlot();
  Changed(OnColorsChanged);
}

void TCustomDigitView::SetAlarmColors(const std::array<TColor, 5>& c) {
  FColors = c;
  KeepNoAlarmSlot();
  Changed(OnColorsChanged);
}

void TCustomDigitView::SetColTitleBackGround(TColor c) {
  if (c == FColTitleBackGround)
    return;
  FColTitleBackGround = c;
  Changed(OnColorsChanged);
}

void TCustomDigitView::SetColTextBackGround(TColor c) {
  FColTextBackGround = c;
  KeepNoAlarmSlot();
  Changed(OnColorsChanged);
}

void TCustomDigitView::SetColTextFont(TColor c) {
  FTextFont.Color = c;
  KeepNoAlarmSlot();
  Changed(OnColorsChanged);
}

void TCustomDigitView::SetUseTrackAlarms(bool b) {
  FUseTrackAlarms = b;
  if (b && SourceValid())
    FLimits = BoundSet()->TrackAlarms(EntryIdx());
}

void TCustomDigitView::SetUseDefAlarmColors(bool b) {
  FUseDefAlarmColors = b;
  if (b)
    LoadLimitsAndColors();
}

// ---- font fitting -------------------------------------------------------

void TCustomDigitView::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  Fit();
}

// The largest value font in which DigitCount eights with the unit, and the
// text shown, fit the window. On a tiny or minimised window the font stays
// at 1 pixel.
void TCustomDigitView::Fit() {
  if (!FMetrics)
    return;
  const int titleH = TitleHeight();
  const int height = std::max(FHeight, 2 * titleH);
  const int availH = height - titleH - 10;
  const int availW = FWidth;
  const std::string sample = std::string(static_cast<size_t>(FDigitCount), '8') + FScaleStr + " ";
  const std::string shown = FText + " ";
  TFontRecord f = FTextFont;
  auto width = [&](int px) {
    f.PixelHeight = px;
    return std::max(FMetrics->TextWidth(f, sample), FText.empty() ? 0 : FMetrics->TextWidth(f, shown)) + 6;
  };
  int px = std::max(FTextFont.PixelHeight > 0 ? FTextFont.PixelHeight : FTextFont.PixelSize(), 1);
  while (width(px) < availW && px < availH)
    ++px;
  while ((width(px) > availW || px > availH) && px > 1)
    --px;
  if (px == FTextFont.PixelHeight)
    return;
  FTextFont.PixelHeight = px;
  Changed(OnLayoutChanged);
}

// ---- persistence --------------------------------------------------------

void TCustomDigitView::ReadFromIni(const TIniFile& ini, const std::string& section) {
  // No alarm colouring while the keys come in one by one.
  const TAlarmColorMode modeBefore = FMode;
  FMode = acOff;
  FLevel = asNoAlarm;
  SetTitleFont(ReadFontFromIni(ini, section, "Title"));
  SetTextFont(ReadFontFromIni(ini, section, "Text"));
  SetUseTrackCaption(ini.ReadBool(section, "UseTrackCaption", FUseTrackCaption));
  SetUseTrackName(ini.ReadBool(section, "UseTrackName", FUseTrackName));
  SetTitle(ini.ReadString(section, "Title", FTitle));
  SetScaleStr(ini.ReadString(section, "ScaleStr", FScaleStr));
  SetColTitleBackGround(ini.ReadInteger(section, "TitleBackGround", FColTitleBackGround));
  SetColTextBackGround(ini.ReadInteger(section, "TextBackGround", FColTextBackGround));
  SetColTextFont(ini.ReadInteger(section, "TextColor", FTextFont.Color));
  SetUseDefAlarmColors(ini.ReadBool(section, "UseDefAlarmColors", FUseDefAlarmColors));
  SetUseTrackAlarms(ini.ReadBool(section, "UseTrackAlarms", FUseTrackAlarms));

  // Lists of numbers separated by blanks; a list that does not read as a
  // whole leaves the values as they are.
  TTrackAlarms limits = FLimits;
  if (TextToTrackAlarms(ini.ReadString(section, "AlarmValues"), limits) &&
      std::all_of(limits.begin(), limits.end(), [](float l) { return std::isfinite(l); }))
    FLimits = limits;
  {
    std::istringstream in(ini.ReadString(section, "AlarmColors"));
    std::array<TColor, 5> colors{};
    long long c = 0;
    int n = 0;
    while (n < 5 && in >> c)
      colors[static_cast<size_t>(n++)] = static_cast<TColor>(c);
    std::string rest;
    if (n == 5 && !(in >> rest))
      FColors = colors;
  }

  int mode = ini.ReadInteger(section, "AlarmColorMode", modeBefore);
  if (mode < acOff || mode > acBackGround)
    mode = modeBefore;
  SetListIdx(ini.ReadInteger(section, "List", 0));
  SetEntryIdx(ini.ReadInteger(section, "Entry", 0));
  const std::string listName = ini.ReadString(section, "TrackList", "");
  if (TTrackList* list = FHost ? FHost->FindTrackList(listName) : nullptr)
    SetTrackList(list);
  SetAlarmColorMode(static_cast<TAlarmColorMode>(mode));
  FLevel = asNoAlarm;
}

void TCustomDigitView::WriteToIni(TIniFile& ini, const std::string& section) const {
  WriteFontToIni(ini, section, "Title", FTitleFont);
  WriteFontToIni(ini, section, "Text", FTextFont);
  ini.WriteBool(section, "UseTrackCaption", FUseTrackCaption);
  ini.WriteBool(section, "UseTrackName", FUseTrackName);
  ini.WriteString(section, "Title", FTitle);
  ini.WriteInteger(section, "TitleBackGround", FColTitleBackGround);
  ini.WriteInteger(section, "TextBackGround", FColTextBackGround);
  ini.WriteInteger(section, "TextColor", FTextFont.Color);
  ini.WriteBool(section, "UseDefAlarmColors", FUseDefAlarmColors);
  ini.WriteBool(section, "UseTrackAlarms", FUseTrackAlarms);
  ini.WriteString(section, "AlarmValues", TrackAlarmsToText(FLimits));
  std::string colors;
  for (TColor c : FColors) {
    if (!colors.empty())
      colors += ' ';
    colors += std::to_string(c);
  }
  ini.WriteString(section, "AlarmColors", colors);
  ini.WriteInteger(section, "List", ListIdx());
  ini.WriteInteger(section, "Entry", EntryIdx());
  ini.WriteInteger(section, "AlarmColorMode", FMode);
  ini.WriteString(section, "ScaleStr", FScaleStr);
  if (TrackList())
    ini.WriteString(section, "TrackList", TrackList()->ComponentName());
}
