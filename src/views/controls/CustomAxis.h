#pragma once

#include <functional>
#include <string>
#include <vector>

#include "views/controls/Colors.h"
#include "views/controls/ScaleText.h"
#include "views/controls/TextMetrics.h"

class TIniFile;
struct TFormatProfile;

enum TScaleMode { smNumber = 0, smTimeAbsolute = 1, smTimeRelativ = 2 };
enum TOrientation { orHorizontal = 0, orVertical = 1 };

// The logic of a graph axis: the displayed range, the relation between
// display and data units, the value/pixel mappings, the choice of ticks and
// labels for the range and the pixel length, and the thickness the texts
// need. The widget that draws it (TAxis) only paints what this computes.
class TCustomAxis {
public:
  struct TTick {
    int Pixel;
    double Value;
    std::string Label;
  };

  explicit TCustomAxis(const std::string& name = "Axis");
  virtual ~TCustomAxis();
  TCustomAxis(const TCustomAxis&) = delete;
  TCustomAxis& operator=(const TCustomAxis&) = delete;

  // Component name, the key prefix of the persistence ("XAxis", "YAxis").
  const std::string& Name() const { return FName; }
  void SetName(const std::string& n) { FName = n; }

  // Text measurement and number/date formats; without metrics every text is
  // taken as empty, without a profile the process-wide one is used.
  void SetTextMetrics(const TTextMetrics* m);
  void SetFormatProfile(const TFormatProfile* p);

  double Origin() const { return FOrigin; }
  double EndVal() const { return FEndVal; }
  double Range() const { return FEndVal - FOrigin; }
  void SetOrigin(double x);
  void SetEndVal(double x);
  void SetRange(double end, double origin);

  int Exponent() const { return FExponent; }
  double DataFact() const { return FDataFact; }
  double DataOffs() const { return FDataOffs; }
  void SetExponent(int e);
  void SetDataFact(double f);
  void SetDataOffs(double o);
  double DataOrigin() const { return ToData(FOrigin); }
  double DataEnd() const { return ToData(FEndVal); }
  std::string ExponentText() const;

  TScaleMode ScaleMode() const { return FScaleMode; }
  void SetScaleMode(TScaleMode m);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation o);
  bool Vertical() const { return FOrientation == orVertical; }

  int TicLength() const { return FTicLength; }
  void SetTicLength(int n);
  int SpaceOrigin() const { return FSpaceOrigin; }
  void SetSpaceOrigin(int n);
  int SpaceEndVal() const { return FSpaceEndVal; }
  void SetSpaceEndVal(int n);
  int ShiftTreshHold() const { return FShiftTreshHold; }
  void SetShiftTreshHold(int n);

  bool DrawAxisLine() const { return FDrawAxisLine; }
  void SetDrawAxisLine(bool b);
  bool DrawSubGrid() const { return FDrawSubGrid; }
  void SetDrawSubGrid(bool b);
  bool Flip() const { return FFlip; }
  void SetFlip(bool b);
  bool AutoAdjust() const { return FAutoAdjust; }
  void SetAutoAdjust(bool b);
  bool Visible() const { return FVisible; }
  void SetVisible(bool b);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool b);

  TColor ColGrid() const { return FColGrid; }
  void SetColGrid(TColor c);
  TColor ColSubGrid() const { return FColSubGrid; }
  void SetColSubGrid(TColor c);
  TColor ColAxis() const { return FColAxis; }
  void SetColAxis(TColor c);
  TColor ColBackGround() const { return FColBackGround; }
  // Also the background of the four texts.
  void SetColBackGround(TColor c);

  const TGraphText& AxisName() const { return FAxisName; }
  const TScaleText& ScaleTxt() const { return FScaleTxt; }
  const TGraphText& ScaleUnit() const { return FScaleUnit; }
  const TScaleText& ScaleExpTxt() const { return FScaleExpTxt; }
  void SetAxisName(const TGraphText& t);
  void SetScaleTxt(const TScaleText& t);
  void SetScaleUnit(const TGraphText& t);
  void SetScaleExpTxt(const TScaleText& t);
  // The text shown as unit: the unit caption, or on a horizontal time axis
  // the date (or year) of the end of the range.
  std::string UnitText() const;

  // The axis follows this one: range, spaces, factors, tick length,
  // orientation, switches, colours and texts; its Flip is the opposite.
  TCustomAxis* MirrorAxis() const { return FMirror; }
  void SetMirrorAxis(TCustomAxis* a);
  // Takes every setting of src (range, mode, factors, texts, colours,
  // switches, spaces, tick length, formats), not its size, metrics, mirror
  // or handlers: a copy to lay out elsewhere, e.g. on a printed page.
  void Assign(const TCustomAxis& src);

  // Size of the control. With AutoAdjust (or when too thin) the thickness is
  // set to what the texts need; the length is the caller's.
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetSize(int width, int height);
  int AxisLength() const { return Vertical() ? FHeight : FWidth; }
  int Thickness() const { return Vertical() ? FWidth : FHeight; }
  int NeededThickness() const { return FNeeded; }
  // Usable length L: axis length minus both spaces (may be 0 or less on a
  // tiny window; mappings then use 1).
  int UsableLength() const { return AxisLength() - FSpaceOrigin - FSpaceEndVal; }

  // Mappings; p counts from the start of the usable length, along a
  // vertical axis downwards.
  int DataToPixel(double v) const;
  int ValueToPixel(double v) const;
  double PixelToData(int p) const;
  double PixelToValue(int p) const;

  // Results of the tick computation.
  const std::vector<TTick>& MainTicks() const { return FMainTicks; }
  const std::vector<int>& SubTicks() const { return FSubTicks; }
  double Step() const { return FStep; }
  double FirstTick() const { return FFirstTick; }
  double SubStep() const { return FSubStep; }
  double FirstSubTick() const { return FFirstSubTick; }
  int LabelDecimals() const { return FDecimals; }
  // How far the tick labels reach beyond the end of the usable length
  // (centred on their ticks), 0 when they stay within.
  int EndOverhang() const;
  // 1 "hh:nn:ss" with fraction, 2 "hh:nn:ss", 3 "hh:nn", 4 "dd/mm/ hh:nn",
  // 5 "dd/mm/", 6 "dd/mm/yy"; 0 in number mode.
  int TimeFormat() const { return FTimeFormat; }
  std::string FormatLabel(double displayValue) const;

  // Scrolling of a horizontal axis for a new time t beyond the end: moves
  // the range by whole pixels once at least ShiftTreshHold of them have
  // come together. Returns the pixels moved (0 when nothing moved).
  int ShiftFor(double t);

  void ReadFromIni(TIniFile& ini, const std::string& section);
  void WriteToIni(TIniFile& ini, const std::string& section) const;

  void Recompute();

  std::function<void()> OnChange;
  std::function<void()> OnNewScale;
  std::function<void()> OnNewRange;
  std::function<void(int pixels)> OnScaleShift;
  std::function<void()> OnSizeChanged;

private:
  double ToData(double display) const;
  double Factor() const;
  void Changed();          // recompute and pass on to the mirror
  void PassToMirror();
  void RangeChanged();     // ... and announce the new range
  void FollowFrom(const TCustomAxis& src);
  void ApplyBackGround(TColor c);

  void AnalyseRange();
  bool ComputeTicks();     // false: labels too coarse, try again
  double TimeStep(double raw) const;
  void ComputeSubStep();
  void ComputeFirstTicks();
  void FillTicks();
  void AdjustThickness();
  int LabelPitch() const;
  int TextWidth(const TFontRecord& f, const std::string& s) const;
  int TextHeight(const TFontRecord& f, const std::string& s) const;
  std::string FormatNumber(double v, int decimals) const;
  std::string FormatTime(double t) const;
  const TFormatProfile& Profile() const;

  std::string FName;
  const TTextMetrics* FMetrics = nullptr;
  const TFormatProfile* FProfile = nullptr;

  double FOrigin = 0.0;
  double FEndVal = 100.0;
  int FExponent = 0;
  double FDataFact = 1.0;
  double FDataOffs = 0.0;
  TScaleMode FScaleMode = smNumber;
  TOrientation FOrientation = orVertical;
  int FTicLength = 5;
  int FSpaceOrigin = 20;
  int FSpaceEndVal = 20;
  int FShiftTreshHold = 3;
  bool FDrawAxisLine = true;
  bool FDrawSubGrid = true;
  bool FFlip = false;
  bool FAutoAdjust = true;
  bool FVisible = true;
  bool FTransparent = false;
  TColor FColGrid = clBlack;
  TColor FColSubGrid = clGray;
  TColor FColAxis = clNavy;
  TColor FColBackGround = clBtnFace;
  TGraphText FAxisName;
  TScaleText FScaleTxt;
  TGraphText FScaleUnit;
  TScaleText FScaleExpTxt;
  TCustomAxis* FMirror = nullptr;
  TCustomAxis* FMirroredBy = nullptr;
  bool FFollowing = false;
  bool FRanging = false;
  int FWidth = 40;
  int FHeight = 200;
  int FNeeded = 0;

  // Range analysis and ticks.
  int FRangeExp = 0;        // decimal exponent of Range
  double FRangeMant = 1.0;  // its mantissa, 1 <= m < 10
  int FDecimals = 0;
  int FTimeFormat = 0;
  double FStep = 0.0;
  double FFirstTick = 0.0;
  double FSubStep = 0.0;
  double FFirstSubTick = 0.0;
  std::vector<TTick> FMainTicks;
  std::vector<int> FSubTicks;
};
