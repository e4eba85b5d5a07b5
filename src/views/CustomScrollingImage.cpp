#include "views/CustomScrollingImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "recording/IniFile.h"
#include "recording/TrackList.h"
#include "views/IntListText.h"
#include "views/ViewHost.h"

namespace {

using TEv = TTrackNotifyEvent;

struct TAnchor {
  int Index, R, G, B;
};
constexpr TAnchor Anchors[] = {
    {0, 0, 0, 0},         {10, 0, 4, 97},       {20, 0, 16, 130},     {30, 4, 28, 158},
    {40, 8, 53, 158},     {50, 12, 81, 109},    {60, 20, 113, 69},    {70, 32, 125, 53},
    {80, 49, 125, 49},    {90, 81, 121, 36},    {100, 117, 105, 24},  {110, 142, 89, 8},
    {120, 162, 77, 0},    {130, 186, 69, 0},    {140, 206, 69, 0},    {150, 231, 69, 0},
    {160, 243, 85, 0},    {170, 247, 113, 4},   {180, 251, 142, 24},  {190, 251, 166, 57},
    {200, 255, 194, 93},  {210, 255, 219, 142}, {220, 255, 235, 190}, {230, 255, 251, 235},
    {235, 255, 255, 255},
};

// Linear per channel between two anchors, halves rounded up.
int Between(int a, int b, int step, int steps) {
  return static_cast<int>(std::floor(a + static_cast<double>(b - a) * step / steps + 0.5));
}

TProfilePalette MakePalette() {
  TProfilePalette p{};
  for (size_t k = 0; k + 1 < std::size(Anchors); ++k) {
    const TAnchor& lo = Anchors[k];
    const TAnchor& hi = Anchors[k + 1];
    const int steps = hi.Index - lo.Index;
    for (int s = 0; s <= steps; ++s)
      p[static_cast<size_t>(lo.Index + s)] =
          RGBColor(Between(lo.R, hi.R, s, steps), Between(lo.G, hi.G, s, steps), Between(lo.B, hi.B, s, steps));
  }
  return p;
}

}  // namespace

const TProfilePalette& ProfilePalette() {
  static const TProfilePalette palette = MakePalette();
  return palette;
}

TCustomScrollingImage::TCustomScrollingImage(TCustomAxis& axis, const TTextMetrics* metrics, TViewHost* host,
                                             TMsClock clock)
    : FAxis(axis), FMetrics(metrics), FHost(host), FClock(std::move(clock)) {
  FLabelFont = TFontRecord::Make("Arial", 8);
  FLabelFont.Color = clWindowText;
  FAxis.SetName("AxisLeft");
  FAxis.SetOrientation(orVertical);
  TGraphText name = FAxis.AxisName();
  name.Caption.clear();
  FAxis.SetAxisName(name);
  TGraphText unit = FAxis.ScaleUnit();
  unit.Caption = FScaleStr;
  FAxis.SetScaleUnit(unit);
  FAxis.SetRange(100.0, 0.0);
  FFactor = 235.0 / FAxis.Range();
  FAxis.OnNewRange = [this] {
    FFactor = 235.0 / FAxis.Range();
    DoLayout();
  };
  SetPixelCount(0);
}

TCustomScrollingImage::~TCustomScrollingImage() {
  FAxis.OnNewRange = nullptr;
  Unbind();
}

void TCustomScrollingImage::Changed() const {
  if (OnChange)
    OnChange();
}

// ---- range ----------------------------------------------------------------

void TCustomScrollingImage::SetRange(double max, double min) {
  if (!std::isfinite(max) || !std::isfinite(min) || !(max > min))
    return;
  FAxis.SetRange(max, min);
}

std::uint8_t TCustomScrollingImage::IndexOf(double value) const {
  if (!std::isfinite(value))
    return 0;
  const double p = (std::nearbyint(value) - FAxis.Origin()) * FFactor;
  if (!std::isfinite(p) || p <= 0.0)
    return 0;
  return static_cast<std::uint8_t>(std::nearbyint(std::min(p, 235.0)));
}

// ---- columns and image ----------------------------------------------------

void TCustomScrollingImage::SetColumns(std::vector<int> indexMask) {
  if (indexMask.size() > MaxColumns)
    indexMask.resize(MaxColumns);
  TTrackList* list = FList;
  Unbind();
  {
    std::lock_guard lock(FLock);
    FIndexMask = std::move(indexMask);
    FPending.resize(FIndexMask.size(), 0);
    FEntryMask.resize(FIndexMask.size(), 0);
  }
  SetPixelCount(ColumnCount());
  FList = list;
  Bind();
}

void TCustomScrollingImage::SetEntries(std::vector<int> entryMask) {
  entryMask.resize(FIndexMask.size(), 0);
  {
    std::lock_guard lock(FLock);
    FEntryMask = std::move(entryMask);
  }
  RebuildLabels();
}

void TCustomScrollingImage::SetPixelCount(int n) {
  n = std::clamp(n, 0, MaxColumns);
  {
    std::lock_guard lock(FLock);
    FPixelCount = n;
    FImage.assign(static_cast<size_t>(Stride()) * Rows, 0);
  }
  DoLayout();
}

std::uint8_t TCustomScrollingImage::Pixel(int column, int row) const {
  if (column < 0 || column >= FPixelCount || row < 0 || row >= Rows)
    return 0;
  return FImage[static_cast<size_t>(row) * static_cast<size_t>(Stride()) + static_cast<size_t>(column)];
}

void TCustomScrollingImage::AppendRow() {
  {
    std::lock_guard lock(FLock);
    if (FPixelCount != ColumnCount() || FPixelCount == 0)
      return;
    const size_t stride = static_cast<size_t>(Stride());
    std::memmove(FImage.data(), FImage.data() + stride, stride * (Rows - 1));
    std::memcpy(FImage.data() + stride * (Rows - 1), FPending.data(), FPending.size());
  }
  if (OnRowAdded)
    OnRowAdded();
}

void TCustomScrollingImage::SetLegendVisible(bool b) {
  FLegendVisible = b;
  DoLayout();
}

// ---- binding --------------------------------------------------------------

std::vector<int> TCustomScrollingImage::SetIndexes() const {
  const std::set<int> sets(FIndexMask.begin(), FIndexMask.end());
  return {sets.begin(), sets.end()};
}

void TCustomScrollingImage::SetTrackList(TTrackList* list) {
  if (list == FList)
    return;
  Unbind();
  FList = list;
  Bind();
}

void TCustomScrollingImage::Unbind() {
  if (!FList)
    return;
  FList->Unsubscribe(tnDestroyTrackList, TEv::Of<&TCustomScrollingImage::ListDestroyed>(this));
  FList->Unsubscribe(tnNewData, TEv::Of<&TCustomScrollingImage::NewData>(this));
  FList->Unsubscribe(tnCaption, TEv::Of<&TCustomScrollingImage::CaptionChanged>(this));
  FList->Unsubscribe(tnScaleStr, TEv::Of<&TCustomScrollingImage::ScaleStrChanged>(this));
  FList = nullptr;
}

// Each set of a column is subscribed once; the handler finds its columns by
// the set's index.
void TCustomScrollingImage::Bind() {
  if (FList) {
    FList->Subscribe(tnDestroyTrackList, TEv::Of<&TCustomScrollingImage::ListDestroyed>(this));
    const std::vector<int> idx = SetIndexes();
    FList->Subscribe(tnNewData, idx, TEv::Of<&TCustomScrollingImage::NewData>(this));
    FList->Subscribe(tnCaption, idx, TEv::Of<&TCustomScrollingImage::CaptionChanged>(this));
    FList->Subscribe(tnScaleStr, idx, TEv::Of<&TCustomScrollingImage::ScaleStrChanged>(this));
  }
  RebuildLabels();
}

void TCustomScrollingImage::NewData(TNexComponent*, int set, int) {
  const TTracks* s = FList ? FList->Sets(set) : nullptr;
  if (!s || s->EntryCount() == 0)
    return;
  const TTrackEntry e = s->Entry(s->EntryCount() - 1);
  bool last = false;
  {
    std::lock_guard lock(FLock);
    for (size_t i = 0; i < FIndexMask.size(); ++i) {
      if (FIndexMask[i] != set)
        continue;
      const int track = FEntryMask[i];
      if (track >= 0 && static_cast<size_t>(track) < e.Values.size())
        FPending[i] = IndexOf(e.Values[static_cast<size_t>(track)]);
      last = i + 1 == FIndexMask.size();
    }
  }
  // A row comes with the last column's set; the others give their latest.
  if (!last)
    return;
  const std::int64_t now = FClock();
  // Interval 0: every sample of that set makes a row.
  if (FInterval > 0 && FLastRow && now - *FLastRow <= static_cast<std::int64_t>(FInterval))
    return;
  FLastRow = now;
  AppendRow();
}

void TCustomScrollingImage::CaptionChanged(TNexComponent*, int, int) { RebuildLabels(); }

void TCustomScrollingImage::ScaleStrChanged(TNexComponent*, int set, int) {
  const TTracks* s = FList ? FList->Sets(set) : nullptr;
  if (s && s->TrackCount() > 0)
    ScaleChanged(s->ScaleStr(0));
}

void TCustomScrollingImage::ListDestroyed(TNexComponent*, int, int) {
  FList = nullptr;
  RebuildLabels();
}

void TCustomScrollingImage::RebuildLabels() {
  FLabels.assign(FIndexMask.size(), std::string());
  for (size_t i = 0; FList && i < FIndexMask.size(); ++i) {
    const TTracks* set = FList->Sets(FIndexMask[i]);
    const int track = FEntryMask[i];
    if (set && track >= 0 && track < set->TrackCount())
      FLabels[i] = set->Caption() + " " + set->TrackName(track);
  }
  DoLayout();
}

// ---- unit -----------------------------------------------------------------

void TCustomScrollingImage::ScaleChanged(const std::string& raw) {
  const std::string scale = DecodeText(raw);
  FScaleStr = scale;
  TGraphText unit = FAxis.ScaleUnit();
  if (unit.Caption == scale)
    return;
  const char from = TemperatureScale(unit.Caption);
  const char to = TemperatureScale(scale);
  if (from && to && from != to) {
    const bool toF = to == 'F';
    SetRange(ConvertedTemperature(FAxis.EndVal(), toF), ConvertedTemperature(FAxis.Origin(), toF));
  }
  unit.Caption = scale;
  FAxis.SetScaleUnit(unit);
  Changed();
}

// ---- layout ---------------------------------------------------------------

void TCustomScrollingImage::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == FWidth && height == FHeight)
    return;
  FWidth = width;
  FHeight = height;
  DoLayout();
}

void TCustomScrollingImage::DoLayout() {
  TScrollingImageLayout l;
  l.AxisHeight = std::max(FHeight - 4, 0);
  FAxis.SetSize(FAxis.Width(), l.AxisHeight);
  l.BarLeft = l.AxisX + (FAxis.Visible() ? FAxis.Width() : 0);
  l.BarTop = l.AxisY + FAxis.SpaceEndVal();
  l.BarHeight = std::max(FAxis.UsableLength(), 0);
  l.Left = l.BarLeft + ColorBarWidth + 8;
  l.Right = std::max(FWidth - 3, l.Left);
  int bottom = FHeight - 3;
  const bool labels = std::any_of(FLabels.begin(), FLabels.end(), [](const std::string& s) { return !s.empty(); });
  if (FLegendVisible && labels && FMetrics && FPixelCount > 0) {
    int widest = 0;
    for (const std::string& s : FLabels)
      widest = std::max(widest, FMetrics->TextWidth(FLabelFont, s));
    const int column = static_cast<int>(std::lround(static_cast<double>(l.Right - l.Left) / FPixelCount));
    l.RotatedLabels = widest + 4 > column;
    bottom -= l.RotatedLabels ? widest : FMetrics->TextHeight(FLabelFont);
  }
  l.Bottom = std::max(bottom, l.Top);
  FLayout = l;
  Changed();
}

double TCustomScrollingImage::ColumnWidth() const {
  return FPixelCount > 0 ? static_cast<double>(FLayout.Width()) / FPixelCount : 0.0;
}

double TCustomScrollingImage::ColumnCentre(int i) const {
  const double c = ColumnWidth();
  return FLayout.Left + c / 2 + i * c;
}

// ---- a new profile --------------------------------------------------------

void TCustomScrollingImage::SetupNew(TTrackList* first, const TSourceQuery& source) {
  if (!first || first->ListCount() == 0) {
    SetColumns({0});
    return;
  }
  std::vector<int> columns;
  for (int i = 0; i < first->ListCount(); ++i)
    columns.push_back(i);
  SetColumns(columns);
  SetEntries({});
  double lo = 100000.0, hi = -100000.0;
  std::string unit;
  for (int i = 0; i < first->ListCount() && source; ++i) {
    const TSourceRange r = source(i);
    if (!r.Valid)
      continue;
    lo = std::min(lo, r.Min);
    hi = std::max(hi, r.Max);
    unit = r.ScaleStr;
  }
  if (hi > lo) {
    SetRange(hi, lo);
    TGraphText u = FAxis.ScaleUnit();
    u.Caption = DecodeText(unit);
    FAxis.SetScaleUnit(u);
  }
  SetTrackList(first);
}

// ---- persistence ----------------------------------------------------------

void TCustomScrollingImage::ReadFromIni(TIniFile& ini, const std::string& sec) {
  SetTrackList(nullptr);
  SetRange(ini.ReadFloat(sec, "Tmax", 100.0), ini.ReadFloat(sec, "Tmin", 0.0));
  FInterval = static_cast<std::uint32_t>(std::max(ini.ReadInteger(sec, "TimeInterval", 0), 0));
  if (auto mask = TextToIntList(ini.ReadString(sec, "IndexMask")))
    SetColumns(std::move(*mask));
  if (auto mask = TextToIntList(ini.ReadString(sec, "EntryMask")))
    SetEntries(std::move(*mask));
  SetPixelCount(ini.ReadInteger(sec, "PixelCount", FPixelCount));
  if (TTrackList* list = FHost ? FHost->FindTrackList(ini.ReadString(sec, "TrackList")) : nullptr)
    SetTrackList(list);
  SetLegendVisible(ini.ReadBool(sec, "LegendVisible", true));
}

void TCustomScrollingImage::WriteToIni(TIniFile& ini, const std::string& sec) const {
  ini.WriteFloat(sec, "Tmin", FAxis.Origin());
  ini.WriteFloat(sec, "Tmax", FAxis.EndVal());
  ini.WriteInteger(sec, "TimeInterval", static_cast<int>(std::min<std::uint32_t>(FInterval, 2147483647u)));
  ini.WriteString(sec, "IndexMask", IntListText(FIndexMask));
  ini.WriteString(sec, "EntryMask", IntListText(FEntryMask));
  if (FList)
    ini.WriteString(sec, "TrackList", FList->ComponentName());
  ini.WriteInteger(sec, "PixelCount", FPixelCount);
  ini.WriteBool(sec, "LegendVisible", FLegendVisible);
}
