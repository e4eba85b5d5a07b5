#pragma once

#include <cstdint>

// Colours as stored in configuration files: red in the low byte, green in the
// middle byte, blue in the high byte. A value with the top bit set names a
// colour of the desktop's palette (button face, window text, ...), resolved
// when drawing, so that a stored view follows the desktop's colours.
using TColor = std::int32_t;

constexpr TColor RGBColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int ColorRed(TColor c) { return c & 0xFF; }
constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index)); }
constexpr bool IsSystemColor(TColor c) { return c < 0; }
constexpr int SystemColorIndex(TColor c) { return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF); }

constexpr TColor clBlack = 0;
constexpr TColor clMaroon = 128;
constexpr TColor clNavy = 8388608;
constexpr TColor clGray = 8421504;
constexpr TColor clSilver = 12632256;
constexpr TColor clRed = 255;
constexpr TColor clYellow = 65535;
constexpr TColor clBlue = 16711680;
constexpr TColor clAqua = 16776960;
constexpr TColor clWhite = 16777215;

// Palette indexes of the desktop colours that views use.
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
