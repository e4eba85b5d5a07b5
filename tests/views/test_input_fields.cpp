#include <gtest/gtest.h>

#include <string>

#include "recording/FormatProfile.h"
#include "views/controls/FEditModel.h"
#include "views/controls/SpinEditModel.h"

namespace {

// Types the keys at the end of the field as the widget would: refused keys
// never reach the text.
void Type(TFEditModel& e, const std::string& keys) {
  for (char k : keys) {
    if (!e.AcceptsKey(static_cast<unsigned char>(k)))
      continue;
    const std::string text = e.Text() + k;
    e.TextEdited(text, static_cast<int>(text.size()));
  }
}

}  // namespace

TEST(FEdit, KeystrokeTable) {
  struct TCase {
    std::string keys;
    std::string typed;     // text after typing
    double valueTyped;     // value while typing (no range check)
    std::string committed; // text after Enter
    double valueCommitted;
  } cases[] = {
      {"12.5", "12.5", 12.5, "12.5", 12.5},
      {"150", "150", 150, "100.0", 100},    // clamped on commit only
      {"1x2", "12", 12, "12.0", 12},        // a letter is refused
      {"1e", "1", 1, "1.0", 1},             // "1e" is no number: the e goes again
      {"2,5", "2,5", 2.5, "2.5", 2.5},      // comma read as decimal separator
      {"5..", "5.", 5, "5.0", 5},
      {"-", "-", 7, "7.0", 7},              // left alone; no number keeps the value
      {"--5", "-5", -5, "0.0", 0},
      {"", "", 7, "0.0", 0},                // empty commits 0
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.keys);
    TFEditModel e;
    e.SetValue(7);
    e.TextEdited("", 0);
    Type(e, c.keys);
    EXPECT_EQ(e.Text(), c.typed);
    EXPECT_DOUBLE_EQ(e.Value(), c.valueTyped);
    e.Commit();
    EXPECT_EQ(e.Text(), c.committed);
    EXPECT_DOUBLE_EQ(e.Value(), c.valueCommitted);
  }
}

TEST(FEdit, AcceptedKeys) {
  TFEditModel e;
  for (char32_t k : {U'0', U'9', U'+', U'-', U'.', U',', U'E', U'e', char32_t(8), char32_t(13)})
    EXPECT_TRUE(e.AcceptsKey(k)) << static_cast<int>(k);
  for (char32_t k : {U'a', U'x', U' ', U'/', U'\u00B0'})
    EXPECT_FALSE(e.AcceptsKey(k)) << static_cast<int>(k);
  TFormatProfile p = TFormatProfile::Pinned();
  p.DecimalSeparator = "\u066B";  // Arabic decimal separator
  TFormatProfile::SetCurrent(p);
  EXPECT_TRUE(e.AcceptsKey(U'\u066B'));
  TFormatProfile::SetCurrent(TFormatProfile::Pinned());
}

TEST(FEdit, RemovingTheTypedCharacterPutsTheCaretBack) {
  TFEditModel e;
  const TFEditModel::TEdit r = e.TextEdited("1-23", 2);  // "-" typed between 1 and 23
  EXPECT_EQ(r.Text, "123");
  EXPECT_EQ(r.Caret, 1);
}

TEST(FEdit, ClampedValueHoldsWhatIsShown) {
  TFEditModel e;
  e.SetMin(0.1);
  e.SetMax(1.0);
  e.SetDecimals(3);
  int events = 0;
  e.OnValue = [&] { ++events; };
  e.TextEdited("1.5", 3);
  e.Commit();
  EXPECT_DOUBLE_EQ(e.Value(), 1.0);
  EXPECT_EQ(e.Text(), "1.000");
  EXPECT_EQ(events, 1);  // once per commit
  e.SetValue(0.12345);
  EXPECT_DOUBLE_EQ(e.Value(), 0.123);
  e.SetMin(0.5);  // the value moves to the new bound
  EXPECT_DOUBLE_EQ(e.Value(), 0.5);
  EXPECT_EQ(events, 3);
}

TEST(FEdit, FormatterTextThatDoesNotReadBackKeepsTheClampedValue) {
  TFEditModel e;
  e.SetFormatFunc([](double v) { return FormatFixed(v, 1) + " \u00B0C"; });
  e.SetValue(150);
  EXPECT_DOUBLE_EQ(e.Value(), 100);
  EXPECT_EQ(e.Text(), "100.0 \u00B0C");
}

TEST(FEdit, DisabledString) {
  TFEditModel e;
  e.SetValue(42);
  e.SetDisabledString("---");
  e.SetShowDisabledString(true);
  EXPECT_EQ(e.Text(), "42.0");
  e.SetEnabled(false);
  EXPECT_EQ(e.Text(), "---");
  e.SetEnabled(true);
  EXPECT_EQ(e.Text(), "42.0");
}

TEST(SpinEdit, DragStepsPerSensivity) {
  struct TMove {
    int dy;
    bool shift, ctrl;
    double position;
  } moves[] = {
      {7, false, false, 52},    // 3 px per step: two steps, 1 px kept
      {2, false, false, 53},    // with the kept pixel a third step
      {3, true, false, 63},     // Shift: ten steps
      {-8, false, true, 61},    // Ctrl: 4 px per step
      {-300, true, false, 0},   // clamped to Min
  };
  TSpinEditModel s;
  s.SetSensivity(3);
  s.SetPosition(50);
  int changes = 0;
  s.OnChange = [&] { ++changes; };
  s.BeginDrag();
  for (const TMove& m : moves) {
    s.DragBy(m.dy, m.shift, m.ctrl);
    EXPECT_DOUBLE_EQ(s.Position(), m.position) << m.dy;
  }
  EXPECT_EQ(changes, 5);
  s.Spin(-1);  // already at Min: no change
  EXPECT_EQ(changes, 5);
}

TEST(SpinEdit, TextInDecimalsOrHex) {
  TSpinEditModel s;
  s.SetMax(70000);
  s.SetDezimal(2);
  s.SetPosition(12.5);
  EXPECT_EQ(s.Text(), "12.50");
  s.SetHexMode(true);
  s.SetPosition(255);
  EXPECT_EQ(s.Text(), "00FF");
  EXPECT_TRUE(s.SetText("1a"));
  EXPECT_DOUBLE_EQ(s.Position(), 26);
  EXPECT_FALSE(s.SetText("-1"));
  EXPECT_FALSE(s.SetText("G1"));
  EXPECT_DOUBLE_EQ(s.Position(), 26);
}
