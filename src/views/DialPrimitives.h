#pragma once

#include <optional>
#include <string>
#include <vector>

#include "views/controls/Colors.h"

struct TDialPoint {
  int X = 0, Y = 0;
  bool operator==(const TDialPoint&) const = default;
};

// One drawing step of a round instrument, in the control's pixels. The
// widget paints a list of them in order; the rules that make the list need
// no toolkit.
struct TDialPrimitive {
  enum TKind {
    Circle,     // Points[0] centre, Radius; outline Pen/PenWidth, filled with Brush
    Polyline,   // Points in order (arcs along the scale)
    Line,       // Points[0] to Points[1]
    Label,      // Text centred on Points[0].X, its bottom at Points[0].Y
    ValueBox,   // Text centred in the box Points[0] (top left) .. Points[1]
                // (bottom right, inclusive), filled with Brush, framed in Pen,
                // the text in TextColor
  };
  TKind Kind = Line;
  std::vector<TDialPoint> Points;
  int Radius = 0;
  TColor Pen = 0;
  int PenWidth = 1;
  std::optional<TColor> Brush;
  TColor TextColor = 0;
  std::string Text;  // UTF-8
  int FontHeight = 0;  // pixels of a line (DialFontPixels)
  bool Bold = false;
};

using TDialPrimitives = std::vector<TDialPrimitive>;

// FontHeight is the height of a text line; the glyphs take four fifths of it.
inline int DialFontPixels(int lineHeight) { return lineHeight * 4 / 5 > 0 ? lineHeight * 4 / 5 : 1; }
