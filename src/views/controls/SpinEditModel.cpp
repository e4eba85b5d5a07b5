#include "views/controls/SpinEditModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "recording/FormatProfile.h"

void TSpinEditModel::SetMin(double x) {
  if (!std::isfinite(x))
    return;
  FMin = x;
  if (FMax < FMin)
    FMax = FMin;
  SetPosition(FPosition);
}

void TSpinEditModel::SetMax(double x) {
  if (!std::isfinite(x))
    return;
  FMax = x;
  if (FMin > FMax)
    FMin = FMax;
  SetPosition(FPosition);
}

void TSpinEditModel::SetPosition(double x) {
  if (!std::isfinite(x))
    return;
  x = std::min(std::max(x, FMin), FMax);
  if (x == FPosition)
    return;
  FPosition = x;
  if (OnChange)
    OnChange();
}

void TSpinEditModel::SetStep(double s) {
  if (std::isfinite(s) && s > 0)
    FStep = s;
}

void TSpinEditModel::SetDezimal(int d) { FDezimal = std::clamp(d, 0, 18); }

void TSpinEditModel::SetSensivity(int pixels) { FSensivity = std::max(pixels, 1); }

void TSpinEditModel::SetHexMode(bool b) { FHexMode = b; }

void TSpinEditModel::Spin(int count) { SetPosition(FPosition + count * FStep); }

void TSpinEditModel::DragBy(int dy, bool shift, bool ctrl) {
  const int pitch = ctrl ? 4 : FSensivity;
  FDragRest += dy;
  const int steps = FDragRest / pitch;  // truncates towards zero for both directions
  FDragRest -= steps * pitch;
  if (steps != 0)
    Spin(steps * (shift ? 10 : 1));
}

std::string TSpinEditModel::Text() const {
  if (FHexMode) {
    const long v = std::clamp(std::lround(FPosition), 0L, 0xFFFFL);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04lX", v);
    return buf;
  }
  return FormatFixed(FPosition, FDezimal, 15);
}

bool TSpinEditModel::SetText(const std::string& text) {
  double v = 0;
  if (FHexMode) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
      return false;
    v = static_cast<double>(std::strtoul(text.c_str(), nullptr, 16));
  } else if (!TextToFloat(text, v) || !std::isfinite(v)) {
    return false;
  }
  SetPosition(v);
  return true;
}
