#include <gtest/gtest.h>

#include "views/controls/ArrowLineShapes.h"
#include "views/controls/OrbDrawPage.h"

using TPt = TArrowLineShapes::TPoint;

TEST(ArrowLine, HorizontalDoubleArrow) {
  const TArrowLineShapes s =
      ArrowLineShapes(100, 9, 3, LineStyleBit(lsTopLeftArrow) | LineStyleBit(lsBottomRightArrow));
  EXPECT_TRUE(s.Horizontal);
  ASSERT_EQ(s.Triangles.size(), 2u);
  // 9 px long (3 x 3), 8 px wide (2 x 4): the head fits the 9-pixel height
  EXPECT_EQ(s.Triangles[0], (std::vector<TPt>{{0, 4}, {9, 0}, {9, 8}}));
  EXPECT_EQ(s.Triangles[1], (std::vector<TPt>{{99, 4}, {90, 0}, {90, 8}}));
  EXPECT_EQ(s.LineFrom, (TPt{9, 4}));
  EXPECT_EQ(s.LineTo, (TPt{90, 4}));
  EXPECT_TRUE(s.Squares.empty());
  EXPECT_TRUE(s.Circles.empty());
}

TEST(ArrowLine, VerticalWithSquareAndPoint) {
  const TArrowLineShapes s =
      ArrowLineShapes(11, 60, 2, LineStyleBit(lsTopLeftSquare) | LineStyleBit(lsBottomRightPoint));
  EXPECT_FALSE(s.Horizontal);
  EXPECT_EQ(s.LineFrom, (TPt{5, 0}));
  EXPECT_EQ(s.LineTo, (TPt{5, 59}));
  ASSERT_EQ(s.Squares.size(), 1u);
  EXPECT_EQ(s.Squares[0], (TArrowLineShapes::TBox{2, 0, 6}));
  ASSERT_EQ(s.Circles.size(), 1u);
  EXPECT_EQ(s.Circles[0], (TArrowLineShapes::TBox{2, 54, 6}));
  // a degenerate control draws nothing odd
  const TArrowLineShapes tiny = ArrowLineShapes(0, 0, 0, LineStyleBit(lsBottomRightArrow));
  EXPECT_LE(tiny.LineFrom.X + tiny.LineFrom.Y, tiny.LineTo.X + tiny.LineTo.Y);
}

TEST(OrbDrawPage, ObjectsInMillimetresAndClearing) {
  TOrbDrawPage page;
  int notSaved = 0;
  page.OnNotSaved = [&] { ++notSaved; };
  page.Clear();
  EXPECT_EQ(notSaved, 0);  // nothing to lose

  TBitmapData bmp;
  bmp.Width = 2;
  bmp.Height = 1;
  bmp.Pixels = {0xFFFF0000u, 0xFF0000FFu};
  page.AddText({10, 20, 110, 30}, TMyFont{"Courier New", 12, 0, clBlack}, taCenter, "Final Test Report");
  page.AddImage({10, 40, 60, 65}, {}, 1, bmp);
  ASSERT_EQ(page.Objects().size(), 2u);
  EXPECT_TRUE(page.Modified());
  const auto* img = dynamic_cast<const TMyImage*>(page.Objects()[1].get());
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->Bitmap.Pixels, bmp.Pixels);  // copied
  EXPECT_EQ(img->Layer, 1);

  // 254 dpi = 10 px per mm
  EXPECT_EQ(TOrbDrawPage::ToDevice({10, 20, 110, 30}, 254, 254), (TOrbDrawPage::TDeviceRect{100, 200, 1000, 100}));
  EXPECT_EQ(TOrbDrawPage::ToDevice({10, 20, 110, 30}, 600, 300).Width, 2362);

  page.Clear();
  EXPECT_EQ(notSaved, 1);
  EXPECT_TRUE(page.Objects().empty());
  page.AddLine({0, 0, 10, 10});
  page.MarkSaved();
  page.Clear();
  EXPECT_EQ(notSaved, 1);
}
