#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/controls/Colors.h"

// A page of drawing objects placed in millimetres (the printed reports).
// Drawing it on a screen or a printer is the widget's business; the page
// knows its objects and how millimetres become device pixels.

struct TRectMM {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  double Width() const { return Right - Left; }
  double Height() const { return Bottom - Top; }
  bool operator==(const TRectMM&) const = default;
};

struct TMyFont {
  std::string Name = "Arial";
  int Size = 10;  // points
  int Style = 0;  // TFontRecord::fs* bits
  TColor Color = clBlack;
  bool operator==(const TMyFont&) const = default;
};

// 32-bit pixels 0xAARRGGBB, rows top first.
struct TBitmapData {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

enum TMyTextAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

class TMyGraphObj {
public:
  virtual ~TMyGraphObj() = default;
  int Layer = 0;
  TRectMM Rect;
  TColor PenColor = clBlack;
  double PenWidth = 0.2;  // mm
  TColor BrushColor = clWhite;
  bool Filled = false;
};

class TMyLine : public TMyGraphObj {};  // from the rectangle's top left to its bottom right
class TMyRect : public TMyGraphObj {};
class TMyElli : public TMyGraphObj {};

class TMyText : public TMyGraphObj {
public:
  TMyFont Font;
  TMyTextAlignment Alignment = taLeftJustify;
  std::string Text;  // UTF-8
};

class TMyImage : public TMyGraphObj {
public:
  TRectMM SourceRect;  // part of the bitmap in its pixels; empty = all of it
  TBitmapData Bitmap;
};

class TOrbDrawPage {
public:
  double PageWidth = 210.0;  // mm, A4 portrait
  double PageHeight = 297.0;
  double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;

  const std::vector<std::unique_ptr<TMyGraphObj>>& Objects() const { return FObjects; }
  bool Modified() const { return FModified; }
  // After the page was saved or printed.
  void MarkSaved() { FModified = false; }

  // Frees every object; OnNotSaved fires first when the page was modified.
  void Clear();
  TMyText& AddText(const TRectMM& rect, const TMyFont& font, TMyTextAlignment alignment, const std::string& text);
  TMyImage& AddImage(const TRectMM& rect, const TRectMM& sourceRect, int layer, const TBitmapData& bitmap);
  TMyGraphObj& AddLine(const TRectMM& rect);
  TMyGraphObj& AddRect(const TRectMM& rect, bool filled = false);
  TMyGraphObj& AddElli(const TRectMM& rect, bool filled = false);

  // Millimetres to device pixels for a device with the given resolution,
  // measured from the page's top left corner.
  struct TDeviceRect {
    int Left, Top, Width, Height;
    bool operator==(const TDeviceRect&) const = default;
  };
  static TDeviceRect ToDevice(const TRectMM& r, double dpiX, double dpiY);
  static double MMToPixels(double mm, double dpi) { return mm * dpi / 25.4; }

  std::function<void()> OnNotSaved;
  std::function<void()> OnChange;  // repaint

private:
  template <typename T>
  T& Add(std::unique_ptr<T> obj);

  std::vector<std::unique_ptr<TMyGraphObj>> FObjects;
  bool FModified = false;
};
