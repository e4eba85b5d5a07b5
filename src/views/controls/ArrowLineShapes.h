#pragma once

#include <vector>

// What an arrow line control draws: a line through the middle along its
// longer side and, at each end, the decorations its style selects.
enum TLineStyle {
  lsTopLeftArrow = 0,
  lsBottomRightArrow,
  lsTopLeftSquare,
  lsBottomRightSquare,
  lsTopLeftPoint,
  lsBottomRightPoint
};

// A set of TLineStyle values, bit n for value n.
using TLineStyles = unsigned;
constexpr TLineStyles LineStyleBit(TLineStyle s) { return 1u << s; }

struct TArrowLineShapes {
  struct TPoint {
    int X, Y;
    bool operator==(const TPoint&) const = default;
  };
  struct TBox {  // squares and circles, by their bounding box
    int Left, Top, Size;
    bool operator==(const TBox&) const = default;
  };
  bool Horizontal = true;
  TPoint LineFrom{0, 0};
  TPoint LineTo{0, 0};
  std::vector<std::vector<TPoint>> Triangles;  // filled arrow heads, tip first
  std::vector<TBox> Squares;
  std::vector<TBox> Circles;
};

// Arrow heads are 3 x lineWidth long and 2 x round(1.5 x lineWidth) wide;
// squares and circles measure 2 x round(1.5 x lineWidth).
TArrowLineShapes ArrowLineShapes(int width, int height, int lineWidth, TLineStyles styles);
