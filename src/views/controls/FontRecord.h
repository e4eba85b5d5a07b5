#pragma once

#include <string>

#include "views/controls/Colors.h"

// A font as configuration files store it (key prefix followed by "Charset",
// "Name", "Color", "Size", "Style").
struct TFontRecord {
  enum : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

  int Charset = 1;
  std::string Name = "MS Sans Serif";
  TColor Color = clWindowText;
  int Size = 8;         // points
  int Style = 0;        // fs* bits
  int PixelHeight = 0;  // when > 0 it replaces Size (fonts fitted to a window)

  static TFontRecord Make(const std::string& name, int size, int style = 0) {
    TFontRecord f;
    f.Name = name;
    f.Size = size;
    f.Style = style;
    return f;
  }
  // Size in points, also for a font fitted in pixels (96 pixels per inch).
  int PointSize() const { return PixelHeight > 0 ? (PixelHeight * 72 + 48) / 96 : Size; }
  int PixelSize() const { return PixelHeight > 0 ? PixelHeight : (Size * 96 + 36) / 72; }

  bool operator==(const TFontRecord&) const = default;
};
