#pragma once

#include <string>

#include "views/controls/FontRecord.h"

// A text drawn beside an axis or a graph: font, distance from what it labels
// and the background it is drawn on.
struct TScaleText {
  TFontRecord Font;
  int Offset = 3;
  TColor ColBackground = clBtnFace;

  bool operator==(const TScaleText&) const = default;
};

// A text with its own caption (axis name, unit, graph title).
struct TGraphText : TScaleText {
  std::string Caption;

  bool operator==(const TGraphText&) const = default;
};

// A caption drawn with a drop shadow (the graph legend).
struct TShadowText : TGraphText {
  int Shadow = 2;

  bool operator==(const TShadowText&) const = default;
};
