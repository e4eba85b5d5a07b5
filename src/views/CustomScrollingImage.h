#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/MsClock.h"
#include "views/controls/Colors.h"
#include "views/controls/CustomAxis.h"
#include "views/controls/FontRecord.h"
#include "views/controls/TextMetrics.h"

class TIniFile;
class TNexComponent;
class TTrackList;
class TViewHost;

// The thermal palette of the profile: black through blue, green, brown,
// red-orange and yellow to white.
constexpr int ProfileColorCount = 236;
using TProfilePalette = std::array<TColor, ProfileColorCount>;
const TProfilePalette& ProfilePalette();

// Where the widget puts things, in its own coordinates.
struct TScrollingImageLayout {
  int AxisX = 2, AxisY = 2, AxisHeight = 0;
  // The colour bar over the axis's drawing span.
  int BarLeft = 0, BarTop = 0, BarWidth = 16, BarHeight = 0;
  // The image's drawing rectangle (right and bottom exclusive).
  int Left = 55, Top = 3, Right = 0, Bottom = 0;
  bool RotatedLabels = false;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The logic of the thermo profile: each image column shows one chosen
// track, each row one moment; new rows enter at the bottom of a 256-row
// palette index image and push the top row out. The widget
// (TOrbScrollingImage) draws what this holds.
class TCustomScrollingImage {
public:
  static constexpr int Rows = 256;
  static constexpr int ColorBarWidth = 16;
  // Columns a configuration or a dialog may give.
  static constexpr int MaxColumns = 1000;

  // The axis belongs to the caller (the widget's axis control).
  TCustomScrollingImage(TCustomAxis& axis, const TTextMetrics* metrics, TViewHost* host,
                        TMsClock clock = SteadyMilliseconds);
  ~TCustomScrollingImage();
  TCustomScrollingImage(const TCustomScrollingImage&) = delete;
  TCustomScrollingImage& operator=(const TCustomScrollingImage&) = delete;

  // ---- range: the axis spans min .. max; nothing unless max > min (both
  // finite). k = 235 / (max - min).
  void SetRange(double max, double min);
  double Factor() const { return FFactor; }
  TCustomAxis& Axis() { return FAxis; }
  const TCustomAxis& Axis() const { return FAxis; }
  // The palette index of a value on the axis: rounded to an integer, then
  // scaled, clamped to 0 .. 235 and rounded again (halves to even); a
  // value that is no number gives 0.
  std::uint8_t IndexOf(double value) const;

  // ---- columns
  // The set of each column; the pending row and the image follow its length.
  void SetColumns(std::vector<int> indexMask);
  // The track of each column within its set: padded with 0 or cut to the
  // columns.
  void SetEntries(std::vector<int> entryMask);
  const std::vector<int>& IndexMask() const { return FIndexMask; }
  const std::vector<int>& EntryMask() const { return FEntryMask; }
  int ColumnCount() const { return static_cast<int>(FIndexMask.size()); }
  // The image becomes n columns wide (0 .. MaxColumns), all indexes 0. Rows
  // are appended only while it equals the column count.
  void SetPixelCount(int n);
  int PixelCount() const { return FPixelCount; }

  std::uint32_t Interval() const { return FInterval; }
  void SetInterval(std::uint32_t ms) { FInterval = ms; }
  bool LegendVisible() const { return FLegendVisible; }
  void SetLegendVisible(bool b);
  // The unit of the columns' sets, as they last told it.
  const std::string& ScaleStr() const { return FScaleStr; }

  // ---- image: PixelCount × Rows indexes, row 0 on top, each row Stride()
  // bytes (a multiple of 4, so a toolkit image can use the memory as it is).
  int Stride() const { return (FPixelCount + 3) / 4 * 4; }
  const std::uint8_t* ImageBits() const { return FImage.data(); }
  std::uint8_t Pixel(int column, int row) const;
  const std::vector<std::uint8_t>& PendingRow() const { return FPending; }
  // Guards the pending row and the image; the widget holds it while it
  // draws the image.
  std::mutex& Lock() const { return FLock; }
  // Every row moves up one, the bottom row takes the pending row. Nothing
  // when the image's width is not the column count.
  void AppendRow();

  // ---- binding
  TTrackList* TrackList() const { return FList; }
  void SetTrackList(TTrackList* list);

  // ---- labels: per column the set's caption, a blank and the track's name
  // (empty for a column whose set or track is missing).
  const std::vector<std::string>& Labels() const { return FLabels; }
  const TFontRecord& LabelFont() const { return FLabelFont; }
  TColor Color() const { return FColor; }

  // ---- layout
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  const TScrollingImageLayout& Layout() const { return FLayout; }
  void DoLayout();
  // Column centre of label i and the column width, in pixels.
  double ColumnWidth() const;
  double ColumnCentre(int i) const;

  // ---- unit: °C ↔ °F converts the range; drawn rows keep their colours.
  void ScaleChanged(const std::string& scale);

  void ReadFromIni(TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  // A new profile on the first track list: one column per set, the axis
  // over the instruments' display ranges of value 0 when they give one.
  struct TSourceRange {
    bool Valid = false;
    double Min = 0.0, Max = 0.0;
    std::string ScaleStr;
  };
  using TSourceQuery = std::function<TSourceRange(int set)>;
  void SetupNew(TTrackList* first, const TSourceQuery& source);

  std::function<void()> OnChange;     // layout, labels or range: redraw all
  std::function<void()> OnRowAdded;   // a new row: redraw the image

private:
  void Unbind();
  void Bind();
  std::vector<int> SetIndexes() const;
  void RebuildLabels();
  void Changed() const;
  void NewData(TNexComponent* sender, int listIndex, int tag);
  void CaptionChanged(TNexComponent* sender, int listIndex, int tag);
  void ScaleStrChanged(TNexComponent* sender, int listIndex, int tag);
  void ListDestroyed(TNexComponent* sender, int listIndex, int tag);

  TCustomAxis& FAxis;
  const TTextMetrics* FMetrics;
  TViewHost* FHost;
  TMsClock FClock;

  double FFactor = 2.35;
  std::vector<int> FIndexMask, FEntryMask;
  std::vector<std::uint8_t> FPending;
  int FPixelCount = 0;
  std::vector<std::uint8_t> FImage;
  std::uint32_t FInterval = 0;
  std::optional<std::int64_t> FLastRow;
  bool FLegendVisible = true;
  std::string FScaleStr = "\xC2\xB0" "C";
  TTrackList* FList = nullptr;
  std::vector<std::string> FLabels;
  TFontRecord FLabelFont;
  TColor FColor = clBtnFace;
  mutable std::mutex FLock;

  int FWidth = 0, FHeight = 0;
  TScrollingImageLayout FLayout;
};
