#pragma once
// Text that stays readable in any alarm colour: the stored colours are kept,
// and where text and background are too alike the text gets an outline.

#include <cstdint>
#include <optional>

// 8-bit sRGB channels.
struct TRgb {
  int R = 0, G = 0, B = 0;
  bool operator==(const TRgb&) const = default;
};

// The contrast ratio of two colours (1 .. 21), from their relative luminance.
double ContrastRatio(TRgb a, TRgb b);

// The contrast text must have against its background.
constexpr double ReadableContrast = 4.5;

// The outline that text of colour text needs on background: none when the
// two already reach ReadableContrast, else black or white, whichever stands
// out more from both.
std::optional<TRgb> TextOutline(TRgb text, TRgb background);
