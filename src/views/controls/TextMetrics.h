#pragma once

#include <string>

#include "views/controls/FontRecord.h"

// Measuring text is the toolkit's business; the layout rules only need these
// two numbers. Texts are UTF-8.
class TTextMetrics {
public:
  virtual ~TTextMetrics() = default;
  virtual int TextWidth(const TFontRecord& font, const std::string& text) const = 0;
  virtual int TextHeight(const TFontRecord& font) const = 0;
};
