#pragma once

#include <functional>

// The logic of the two-thumb range slider: a range Min..Max and two positions
// Pos1 (lower thumb) and Pos2 (upper thumb). Every operation leaves
//   Min < Max,  Min <= Pos1,  Pos2 <= Max,  Pos2 - Pos1 >= MinDelta
// true. Non-finite arguments are ignored.
class TRangerModel {
public:
  enum class TThumb { None, Lower, Upper };

  double Min() const { return FMin; }
  double Max() const { return FMax; }
  double MinDelta() const { return FMinDelta; }
  double Pos1() const { return FPos1; }
  double Pos2() const { return FPos2; }

  void SetMin(double x);
  void SetMax(double x);
  void SetMinDelta(double d);
  // Sets one thumb; the other one gives way when the two would come closer
  // than MinDelta.
  void SetPos1(double v);
  void SetPos2(double v);
  void SetRange(double upper, double lower);
  void SetPositions(double upper, double lower);

  // Mapping between values and pixels along the track. Pixel 0 is the
  // track's start; Min sits at the bottom of a vertical track and at the left
  // of a horizontal one. The track length has a floor of 1 pixel.
  void SetTrack(int lengthPx, bool vertical);
  int TrackLength() const { return FTrackLength; }
  bool Vertical() const { return FVertical; }
  int ValueToPixel(double v) const;
  double PixelToValue(int p) const;

  // Dragging with the mouse: BeginDrag picks the thumb nearest to the pixel
  // (within grabPx), DragTo moves it so that it stays on the track and at
  // least MinDelta away from the other thumb; with moveBoth the other thumb
  // follows by the same amount.
  TThumb BeginDrag(int pixel, int grabPx);
  void DragTo(int pixel, bool moveBoth);
  void EndDrag();
  TThumb DraggedThumb() const { return FDrag; }

  std::function<void()> OnChange;
  std::function<void()> OnMoveEnter;
  std::function<void()> OnMoveExit;

private:
  struct TState { double Min, Max, MinDelta, Pos1, Pos2; };
  TState State() const { return {FMin, FMax, FMinDelta, FPos1, FPos2}; }
  // Keeps the positions inside the range and MinDelta apart; keepUpper says
  // which thumb gives way.
  void FitPositions(bool keepUpper);
  // Commits a change made since `before`, or rolls it back when it produced a
  // non-finite number; fires OnChange when something moved.
  void Finish(const TState& before);

  double FMin = 0.0;
  double FMax = 100.0;
  double FMinDelta = 0.0;
  double FPos1 = 10.0;
  double FPos2 = 80.0;
  int FTrackLength = 100;
  bool FVertical = true;
  TThumb FDrag = TThumb::None;
  double FDragOffset = 0.0;
};
