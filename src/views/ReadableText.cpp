#include "views/ReadableText.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TRgb c) { return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B); }

}  // namespace

double ContrastRatio(TRgb a, TRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<TRgb> TextOutline(TRgb text, TRgb background) {
  if (ContrastRatio(text, background) >= ReadableContrast)
    return std::nullopt;
  const TRgb black{0, 0, 0}, white{255, 255, 255};
  auto worst = [&](TRgb outline) { return std::min(ContrastRatio(outline, text), ContrastRatio(outline, background)); };
  return worst(black) >= worst(white) ? black : white;
}
