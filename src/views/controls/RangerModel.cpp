#include "views/controls/RangerModel.h"

#include <algorithm>
#include <cmath>

namespace {

// a + d, raised by the ulp or two that rounding may have cost, so that the
// gap holds exactly and not only up to rounding.
double Above(double a, double d) {
  double b = a + d;
  while (b - a < d)
    b = std::nextafter(b, HUGE_VAL);
  return b;
}

// b - d, lowered likewise.
double Below(double b, double d) {
  double a = b - d;
  while (b - a < d)
    a = std::nextafter(a, -HUGE_VAL);
  return a;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Above and Below may overshoot a bound by an ulp; the bound itself is then
// the valid choice, since Max - Min >= MinDelta always holds.
void TRangerModel::FitPositions(bool keepUpper) {
  if (keepUpper) {
    FPos2 = std::min(std::max(FPos2, Above(FMin, FMinDelta)), FMax);
    FPos1 = std::max(std::min(FPos1, Below(FPos2, FMinDelta)), FMin);
  } else {
    FPos1 = std::max(std::min(std::max(FPos1, FMin), Below(FMax, FMinDelta)), FMin);
    FPos2 = std::min(std::max(std::min(FPos2, FMax), Above(FPos1, FMinDelta)), FMax);
  }
}

void TRangerModel::Finish(const TState& before) {
  if (!Finite(FMin) || !Finite(FMax) || !Finite(FPos1) || !Finite(FPos2)) {
    FMin = before.Min;
    FMax = before.Max;
    FMinDelta = before.MinDelta;
    FPos1 = before.Pos1;
    FPos2 = before.Pos2;
    return;
  }
  if (FMin != before.Min || FMax != before.Max || FMinDelta != before.MinDelta ||
      FPos1 != before.Pos1 || FPos2 != before.Pos2) {
    if (OnChange)
      OnChange();
  }
}

void TRangerModel::SetMin(double x) {
  if (!Finite(x) || x == FMin)
    return;
  const TState before = State();
  const double span = FMax - FMin;
  FMin = x;
  if (FMax - FMin < FMinDelta || FMax <= FMin)
    FMax = Above(FMin, FMinDelta > 0 ? FMinDelta : span);
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetMax(double x) {
  if (!Finite(x) || x == FMax)
    return;
  const TState before = State();
  const double span = FMax - FMin;
  FMax = x;
  if (FMax - FMin < FMinDelta || FMax <= FMin)
    FMin = Below(FMax, FMinDelta > 0 ? FMinDelta : span);
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetMinDelta(double d) {
  if (!Finite(d))
    return;
  d = std::max(d, 0.0);
  if (d == FMinDelta)
    return;
  const TState before = State();
  FMinDelta = d;
  if (FMax - FMin < FMinDelta)
    FMax = Above(FMin, FMinDelta);
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetPos1(double v) {
  if (!Finite(v))
    return;
  const TState before = State();
  FPos1 = v;
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetPos2(double v) {
  if (!Finite(v))
    return;
  const TState before = State();
  FPos2 = v;
  FitPositions(true);
  Finish(before);
}

void TRangerModel::SetRange(double upper, double lower) {
  if (!Finite(upper) || !Finite(lower) || !(lower < upper))
    return;
  const TState before = State();
  FMin = lower;
  FMax = upper;
  if (FMax - FMin < FMinDelta)
    FMax = Above(FMin, FMinDelta);
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetPositions(double upper, double lower) {
  if (!Finite(upper) || !Finite(lower))
    return;
  const TState before = State();
  if (upper < lower)
    std::swap(upper, lower);
  upper = std::min(std::max(upper, FMin), FMax);
  lower = std::min(std::max(lower, FMin), FMax);
  if (upper - lower < FMinDelta) {
    if (lower - FMin < FMinDelta) {
      upper = lower + FMinDelta;
    } else if (FMax - upper >= FMinDelta) {
      const double l = (lower + upper - FMinDelta) / 2;
      const double u = (lower + upper + FMinDelta) / 2;
      lower = l;
      upper = u;
    } else {
      lower = upper - FMinDelta;
    }
  }
  FPos1 = lower;
  FPos2 = upper;
  FitPositions(false);
  Finish(before);
}

void TRangerModel::SetTrack(int lengthPx, bool vertical) {
  FTrackLength = std::max(lengthPx, 1);
  FVertical = vertical;
}

int TRangerModel::ValueToPixel(double v) const {
  const double p = (v - FMin) * FTrackLength / (FMax - FMin);
  const long along = std::lround(std::min(std::max(p, -1e6), 1e6));
  return static_cast<int>(FVertical ? FTrackLength - along : along);
}

double TRangerModel::PixelToValue(int p) const {
  const int along = FVertical ? FTrackLength - p : p;
  return FMin + along * (FMax - FMin) / FTrackLength;
}

TRangerModel::TThumb TRangerModel::BeginDrag(int pixel, int grabPx) {
  const int d1 = std::abs(pixel - ValueToPixel(FPos1));
  const int d2 = std::abs(pixel - ValueToPixel(FPos2));
  TThumb thumb = TThumb::None;
  if (d1 <= grabPx || d2 <= grabPx) {
    if (d1 < d2)
      thumb = TThumb::Lower;
    else if (d2 < d1)
      thumb = TThumb::Upper;
    else  // thumbs on the same pixel: the side of the pointer decides
      thumb = PixelToValue(pixel) > FPos2 ? TThumb::Upper : TThumb::Lower;
  }
  if (thumb == TThumb::None)
    return thumb;
  FDrag = thumb;
  FDragOffset = PixelToValue(pixel) - (thumb == TThumb::Lower ? FPos1 : FPos2);
  if (OnMoveEnter)
    OnMoveEnter();
  return thumb;
}

void TRangerModel::DragTo(int pixel, bool moveBoth) {
  if (FDrag == TThumb::None)
    return;
  const TState before = State();
  const double target = PixelToValue(pixel) - FDragOffset;
  if (moveBoth) {
    double delta = target - (FDrag == TThumb::Lower ? FPos1 : FPos2);
    delta = std::min(std::max(delta, FMin - FPos1), FMax - FPos2);
    const double span = FPos2 - FPos1;
    FPos1 += delta;
    FPos2 = FPos1 + span;
    FitPositions(FDrag == TThumb::Upper);
  } else if (FDrag == TThumb::Lower) {
    FPos1 = std::max(std::min(target, Below(FPos2, FMinDelta)), FMin);
  } else {
    FPos2 = std::min(std::max(target, Above(FPos1, FMinDelta)), FMax);
  }
  Finish(before);
}

void TRangerModel::EndDrag() {
  if (FDrag == TThumb::None)
    return;
  FDrag = TThumb::None;
  if (OnMoveExit)
    OnMoveExit();
}
