#include "views/controls/ArrowLineShapes.h"

#include <algorithm>
#include <cmath>

TArrowLineShapes ArrowLineShapes(int width, int height, int lineWidth, TLineStyles styles) {
  TArrowLineShapes s;
  lineWidth = std::max(lineWidth, 1);
  s.Horizontal = width > height;
  const int length = std::max(s.Horizontal ? width : height, 1);
  const int middle = (s.Horizontal ? height : width) / 2;
  // half to even: a 3-pixel line gets an 8-pixel head that fits a 9-pixel control
  const int half = static_cast<int>(std::nearbyint(1.5 * lineWidth));
  const int head = 3 * lineWidth;
  // Works along the line (a) and across it (b), mapped to x/y at the end.
  auto pt = [&](int a, int b) {
    return s.Horizontal ? TArrowLineShapes::TPoint{a, b} : TArrowLineShapes::TPoint{b, a};
  };
  auto box = [&](int a) {
    const TArrowLineShapes::TPoint p = pt(a, middle - half);
    return TArrowLineShapes::TBox{p.X, p.Y, 2 * half};
  };
  int from = 0;
  int to = length - 1;
  auto has = [styles](TLineStyle st) { return (styles & LineStyleBit(st)) != 0; };
  if (has(lsTopLeftArrow)) {
    s.Triangles.push_back({pt(0, middle), pt(head, middle - half), pt(head, middle + half)});
    from = head;
  }
  if (has(lsBottomRightArrow)) {
    const int tip = length - 1;
    s.Triangles.push_back({pt(tip, middle), pt(tip - head, middle - half), pt(tip - head, middle + half)});
    to = tip - head;
  }
  if (has(lsTopLeftSquare))
    s.Squares.push_back(box(0));
  if (has(lsBottomRightSquare))
    s.Squares.push_back(box(length - 2 * half));
  if (has(lsTopLeftPoint))
    s.Circles.push_back(box(0));
  if (has(lsBottomRightPoint))
    s.Circles.push_back(box(length - 2 * half));
  s.LineFrom = pt(from, middle);
  s.LineTo = pt(std::max(to, from), middle);
  return s;
}
