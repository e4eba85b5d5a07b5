#include <gtest/gtest.h>

#include <set>
#include <string>

#include "recording/IniFile.h"
#include "views/AlarmColors.h"
#include "views/HelpTopic.h"
#include "views/ReadableText.h"
#include "views/ViewFormRules.h"
#include "views/ViewNames.h"
#include "ViewsTestSupport.h"

TEST(ViewNames, FirstFreeName) {
  std::set<std::string> used;
  auto inUse = [&](const std::string& n) { return used.count(n) > 0; };
  EXPECT_EQ(FirstFreeViewName("vfDigitView", inUse), "vfDigitView");
  used = {"vfDigitView"};
  EXPECT_EQ(FirstFreeViewName("vfDigitView", inUse), "vfDigitView_1");
  used = {"vfDigitView", "vfDigitView_1", "vfDigitView_3"};
  EXPECT_EQ(FirstFreeViewName("vfDigitView", inUse), "vfDigitView_2");
  used = {"vfDigitView_1"};  // the first window was closed
  EXPECT_EQ(FirstFreeViewName("vfDigitView", inUse), "vfDigitView");
}

TEST(ViewNames, InitialSetFromTheNumber) {
  struct TCase {
    const char* name;
    int sets, expected;
  } cases[] = {
      {"vfDigitView", 3, 0},   {"vfDigitView_1", 3, 1}, {"vfDigitView_4", 3, 1},
      {"vfDigitView_1", 1, 0},  // one set only: set 0
      {"vfDigitView_2", 0, 0},  // no sets at all: set 0, no division by zero
      {"vfDigitView_x", 3, 0},  {"vfDigitView_", 3, 0},  {"vf_Digit_2", 5, 2}, {"vfDigitView_-1", 3, 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(InitialSetIndex(c.name, c.sets), c.expected) << c.name << " / " << c.sets;
}

TEST(ViewFrame, FixedPanelGeometry) {
  EXPECT_EQ(FixedPanelBounds({10, 20, 200, 150}, 30), (TViewRect{12, 52, 200, 150}));
  EXPECT_EQ(FixedPanelBounds({0, 0, 50, 40}, 0), (TViewRect{2, 2, 50, 40}));
}

TEST(ViewFrame, UnfixCascadeFollowsOverlaps) {
  // 0 overlaps 1, 1 overlaps 2, 3 stands apart, 4 overlaps 0 but is framed
  // (it passes nothing on), 5 only touches 2 along an edge.
  const std::vector<TViewRect> windows = {
      {0, 0, 100, 100}, {90, 0, 100, 100}, {180, 50, 100, 100}, {500, 500, 50, 50}, {50, 50, 10, 10}, {280, 50, 40, 40}};
  const std::vector<bool> fixed = {true, true, true, true, false, true};
  EXPECT_EQ(UnfixOrder(windows, fixed, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(UnfixOrder(windows, fixed, 2), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(UnfixOrder(windows, fixed, 3), (std::vector<int>{3}));
  EXPECT_EQ(UnfixOrder(windows, fixed, 9), std::vector<int>{});
}

TEST(ViewFrame, WindowKeysDefaultsAndOrder) {
  TTempDir dir;
  TIniFile ini(dir.File("cfg.cfg"));
  const TViewWindowKeys def = TViewWindowKeys::Read(ini, "vfDigitView");
  EXPECT_EQ(def.Bounds, (TViewRect{0, 0, 200, 150}));
  EXPECT_EQ(def.Caption, "ViewForm");
  EXPECT_TRUE(def.WindowFrame);
  EXPECT_EQ(def.WindowState, TViewWindowKeys::wsNormal);

  TViewWindowKeys k;
  k.Bounds = {10, 20, 300, 200};
  k.Caption = "Furnace \xC2\xB0" "C";
  k.WindowFrame = false;
  k.WindowState = TViewWindowKeys::wsMaximized;
  k.Write(ini, "vfDigitView");
  EXPECT_EQ(ini.ReadSection("vfDigitView"),
            (std::vector<std::string>{"Left", "Top", "Width", "Height", "Caption", "WindowFrame", "WindowState"}));
  const TViewWindowKeys back = TViewWindowKeys::Read(ini, "vfDigitView");
  EXPECT_EQ(back.Bounds, k.Bounds);
  EXPECT_EQ(back.Caption, k.Caption);
  EXPECT_FALSE(back.WindowFrame);
  EXPECT_EQ(back.WindowState, TViewWindowKeys::wsMaximized);
  ini.WriteInteger("vfDigitView", "WindowState", 7);  // not a state: normal
  EXPECT_EQ(TViewWindowKeys::Read(ini, "vfDigitView").WindowState, TViewWindowKeys::wsNormal);
}

TEST(AlarmColors, ProgramStart) {
  const TAlarmColors start;
  EXPECT_EQ(start.Colors, (std::array<TColor, 5>{16711680, 16776960, 0, 65535, 255}));
}

TEST(HelpTopic, PageInsideTheHelpFolder) {
  EXPECT_EQ(HelpTopicPage("/opt/z/Help/English.chm", "4853"), std::filesystem::path("/opt/z/Help/English/html/engl4853.htm"));
  // only letters and digits of a topic are taken
  EXPECT_EQ(HelpTopicPage("/opt/z/Help/Deutsch.chm", "../../etc/x"), std::filesystem::path("/opt/z/Help/Deutsch/html/deutetcx.htm"));
  EXPECT_TRUE(HelpTopicPage("/opt/z/Help/English.chm", "").empty());
  EXPECT_TRUE(HelpTopicPage("", "4853").empty());
}

// The stored alarm colours on the usual backgrounds: where the pair is too
// alike, the outline stands out from text and background by 4.5:1 or more.
TEST(ReadableText, OutlineOnlyWhereTextAndBackgroundAreAlike) {
  const TRgb face{240, 240, 240}, white{255, 255, 255}, black{0, 0, 0};
  const TRgb yellow{255, 255, 0}, cyan{0, 255, 255}, blue{0, 0, 255}, red{255, 0, 0};
  EXPECT_NEAR(ContrastRatio(black, white), 21.0, 1e-9);
  EXPECT_LT(ContrastRatio(yellow, face), 1.2);  // the fault: warning high unreadable
  const struct {
    TRgb text, back;
    bool outline;
  } cases[] = {
      {yellow, face, true}, {cyan, face, true}, {yellow, white, true},  // warnings on light backgrounds
      {black, face, false}, {blue, face, false},                         // readable as they are
      {black, blue, true},  {red, face, true},                           // background mode, alarm high text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ContrastRatio(c.text, c.back));
    const std::optional<TRgb> o = TextOutline(c.text, c.back);
    ASSERT_EQ(o.has_value(), c.outline);
    if (o) {
      EXPECT_GE(ContrastRatio(*o, c.back), ReadableContrast);
      EXPECT_GE(ContrastRatio(*o, c.text), ReadableContrast);
    }
  }
}
