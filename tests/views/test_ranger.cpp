#include <gtest/gtest.h>

#include <random>

#include "views/controls/RangerModel.h"

namespace {

void ExpectInvariants(const TRangerModel& r) {
  ASSERT_LT(r.Min(), r.Max());
  ASSERT_LE(r.Min(), r.Pos1());
  ASSERT_LE(r.Pos2(), r.Max());
  ASSERT_GE(r.Pos2() - r.Pos1(), r.MinDelta());
}

TRangerModel Ranger(double minDelta) {
  TRangerModel r;
  r.SetRange(100, 0);
  r.SetMinDelta(minDelta);
  return r;
}

}  // namespace

TEST(Ranger, SettingPositionsAndMax) {
  TRangerModel r = Ranger(10);
  int changes = 0;
  r.OnChange = [&] { ++changes; };
  r.SetPositions(52, 48);  // too close: moved apart around their middle
  EXPECT_EQ(r.Pos1(), 45);
  EXPECT_EQ(r.Pos2(), 55);
  r.SetMax(30);
  EXPECT_EQ(r.Pos2(), 30);
  EXPECT_EQ(r.Pos1(), 20);
  EXPECT_EQ(changes, 2);
}

TEST(Ranger, PositionsTooCloseAtTheEnds) {
  struct TCase {
    double upper, lower, pos1, pos2;
  } cases[] = {
      {8, 3, 3, 13},      // near Min: the upper one gives way
      {99, 95, 89, 99},   // near Max: the lower one gives way
      {150, -20, 0, 100}, // clamped to the range
      {40, 60, 40, 60},   // given the wrong way round
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.upper << ", " << c.lower);
    TRangerModel r = Ranger(10);
    r.SetPositions(c.upper, c.lower);
    EXPECT_EQ(r.Pos1(), c.pos1);
    EXPECT_EQ(r.Pos2(), c.pos2);
  }
}

// Cases where following the rules literally would break an invariant.
TEST(Ranger, BoundsThatWouldBreakTheGap) {
  TRangerModel r = Ranger(10);
  r.SetPositions(20, 10);
  r.SetMin(15);  // Pos1 raised to 15; Pos2 must follow to 25
  EXPECT_EQ(r.Pos1(), 15);
  EXPECT_EQ(r.Pos2(), 25);

  r = Ranger(10);
  r.SetPositions(55, 25);
  r.SetMax(30);  // Pos1 is not above 30 but within MinDelta of it
  EXPECT_EQ(r.Pos1(), 20);
  EXPECT_EQ(r.Pos2(), 30);

  r = Ranger(0);
  r.SetMin(100);  // no MinDelta: the range keeps its span instead of collapsing
  EXPECT_EQ(r.Min(), 100);
  EXPECT_EQ(r.Max(), 200);

  r = Ranger(10);
  r.SetMinDelta(500);
  EXPECT_EQ(r.Max(), 500);
  ExpectInvariants(r);
}

TEST(Ranger, DraggingKeepsTheGapAndMovesBothWithCtrl) {
  TRangerModel r = Ranger(10);
  r.SetTrack(100, false);  // one pixel per unit
  r.SetPositions(60, 40);
  int enter = 0, exit = 0;
  r.OnMoveEnter = [&] { ++enter; };
  r.OnMoveExit = [&] { ++exit; };
  ASSERT_EQ(r.BeginDrag(41, 4), TRangerModel::TThumb::Lower);
  r.DragTo(75, false);
  EXPECT_EQ(r.Pos1(), 50);  // stops MinDelta below the other thumb
  r.DragTo(-20, false);
  EXPECT_EQ(r.Pos1(), 0);
  r.EndDrag();
  ASSERT_EQ(r.BeginDrag(60, 4), TRangerModel::TThumb::Upper);
  r.DragTo(90, true);  // both move by the same amount
  EXPECT_EQ(r.Pos1(), 30);
  EXPECT_EQ(r.Pos2(), 90);
  r.DragTo(200, true);  // until the upper one reaches Max
  EXPECT_EQ(r.Pos1(), 40);
  EXPECT_EQ(r.Pos2(), 100);
  r.EndDrag();
  EXPECT_EQ(enter, 2);
  EXPECT_EQ(exit, 2);
  EXPECT_EQ(r.BeginDrag(20, 4), TRangerModel::TThumb::None);

  r.SetTrack(100, true);  // vertical: Min at the bottom
  EXPECT_EQ(r.ValueToPixel(0), 100);
  EXPECT_EQ(r.ValueToPixel(100), 0);
  EXPECT_EQ(r.PixelToValue(25), 75);
  r.SetTrack(0, true);  // minimised: one pixel, no division by zero
  EXPECT_EQ(r.TrackLength(), 1);
}

TEST(Ranger, InvariantsHoldUnderRandomOperations) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    // values from a small set make equal values and exact edges likely
    std::uniform_int_distribution<int> pick(-8, 8);
    std::uniform_real_distribution<double> any(-200, 200);
    std::uniform_int_distribution<int> op(0, 9);
    auto value = [&] { return gen() % 2 ? pick(gen) * 12.5 : any(gen); };
    TRangerModel r;
    r.SetTrack(137, seed % 2 == 0);
    for (int i = 0; i < 2000; ++i) {
      switch (op(gen)) {
        case 0: r.SetMin(value()); break;
        case 1: r.SetMax(value()); break;
        case 2: r.SetMinDelta(std::fabs(value()) / 4); break;
        case 3: r.SetPos1(value()); break;
        case 4: r.SetPos2(value()); break;
        case 5: r.SetRange(value(), value()); break;
        case 6: r.SetPositions(value(), value()); break;
        case 7:
          if (r.BeginDrag(std::uniform_int_distribution<int>(-10, 150)(gen), 200) != TRangerModel::TThumb::None) {
            r.DragTo(std::uniform_int_distribution<int>(-50, 190)(gen), gen() % 2);
            r.EndDrag();
          }
          break;
        case 8: r.SetMin(NAN); break;
        default: r.SetPositions(r.Pos2() + 0.1, r.Pos1() - 0.1); break;
      }
      ExpectInvariants(r);
      if (HasFatalFailure())
        return;
    }
  }
}
