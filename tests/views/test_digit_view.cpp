#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/CustomDigitView.h"
#include "views/DigitViewSetup.h"
#include "ViewsCoreFixture.h"
#include "ViewsTestSupport.h"

namespace {

const std::string kDegC = "\xC2\xB0" "C";

// Text widths grow with the font: 0.6 of the pixel height per character.
class TScaledMetrics : public TTextMetrics {
public:
  int TextWidth(const TFontRecord& f, const std::string& text) const override {
    int chars = 0;
    for (unsigned char c : text)
      chars += (c & 0xC0) != 0x80;
    ++Calls;
    return chars * f.PixelSize() * 6 / 10;
  }
  int TextHeight(const TFontRecord& f) const override { return f.PixelSize(); }
  mutable int Calls = 0;
};

class DigitViewTest : public TTrackListFixture {
protected:
  void Bind(int set = 0, int track = 0) {
    view.SetListIdx(set);
    view.SetEntryIdx(track);
    view.SetTrackList(list.get());
  }
  // New data, then the timer's expiry.
  std::string Show(float v) {
    Add(view.ListIdx(), v, v);
    view.Refresh();
    return view.Text();
  }

  TManualTimer timer;
  TCustomDigitView view{timer, nullptr, &host};
};

}  // namespace

TEST_F(DigitViewTest, DampingAndErrorTexts) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct TStep {
    float value;
    std::string text;
  } steps[] = {
      {25.0f, "25.0" + kDegC},
      {25.3f, "25.0" + kDegC},   // within 0.4: 25.03 shown
      {26.0f, "26.0" + kDegC},   // beyond: at once
      {-999.9f, "EEEE"},         // an error code: its word without unit
      {-999.5f, "-999.5"},       // in the error band: no reading, no unit, not blended
      {-999.9f, "EEEE"},
      {25.0f, "25.0" + kDegC},
      {nan, "????"},             // a value the formatter cannot show
      {25.2f, "25.2" + kDegC},   // not damped against the NaN
      {inf, "????"},
      {9999.0f, "EHHH"},
  };
  Bind();
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.value);
    EXPECT_EQ(Show(s.value), s.text);
  }
  Show(25.0f);
  Show(25.3f);
  EXPECT_NEAR(view.Value(), 25.03f, 1e-4);

  view.SetValue(123.45);
  EXPECT_EQ(view.Text(), "123.5" + kDegC);
}

// An instrument that is lost reports error codes; whatever the track's
// formatter and alarm state, they show as codes in the normal colours.
TEST_F(DigitViewTest, ErrorCodesAreNoReadings) {
  list->Sets(0)->SetValueToStr(0, ValueToStrOf(5));  // what devices give their values
  list->Sets(0)->SetTrackAlarms(0, {20, 30, 70, 80});
  host.Colors = TAlarmColors();
  Bind();
  view.SetColTextFont(clBlack);
  view.SetColTextBackGround(clWhite);
  const struct {
    float value;
    const char* text;
  } cases[] = {{-999.9f, "EEEE"}, {9999.0f, "EHHH"}, {-999.0f, "EUUU"}, {-950.0f, "-950.0"}};
  for (TAlarmColorMode mode : {acFontColor, acBackGround})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      view.SetAlarmColorMode(mode);
      EXPECT_EQ(Show(c.value), c.text);
      EXPECT_EQ(view.ValueColor(), clBlack);
      EXPECT_EQ(view.ValueBackground(), clWhite);
    }
  Show(10.0f);  // a reading again: alarm low
  EXPECT_EQ(view.ValueBackground(), clBlue);
}

TEST_F(DigitViewTest, UnboundViewUsesTheErrorCodeFormatter) {
  view.SetScaleStr(kDegC);
  view.SetValue(-999.9);
  EXPECT_EQ(view.Text(), "EEEE");
  view.SetValue(1234.4);
  EXPECT_EQ(view.Text(), "1234" + kDegC);
}

TEST_F(DigitViewTest, OneRefreshForABurstOfNewData) {
  Bind();
  EXPECT_EQ(timer.Starts, 0);  // nothing recorded yet
  for (int i = 0; i < 10; ++i)
    Add(0, 20.0f + i);
  EXPECT_EQ(timer.Starts, 1);
  EXPECT_TRUE(timer.Active());
  view.Refresh();
  EXPECT_FALSE(timer.Active());
  EXPECT_EQ(view.Text(), "29.0" + kDegC);
  Add(0, 30.0f);
  EXPECT_EQ(timer.Starts, 2);
  Add(1, 30.0f);  // another set's data do not concern the view
  EXPECT_EQ(timer.Starts, 2);
}

TEST_F(DigitViewTest, LevelsFromOwnLimitsOrTrack) {
  struct TCase {
    float value;
    int ownLevel;
  } cases[] = {{19.9f, 0}, {20.0f, 1}, {29.9f, 1}, {30.0f, 2}, {69.9f, 2}, {70.0f, 3}, {79.9f, 3}, {80.0f, 4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.value);
    TManualTimer t;
    TCustomDigitView v(t, nullptr, &host);
    v.SetUseTrackAlarms(false);
    v.SetTrackList(list.get());
    Add(0, c.value);
    v.Refresh();
    EXPECT_EQ(v.AlarmLevel(), c.ownLevel);
  }
  // the track's own status: a value equal to a limit takes the lower level
  Bind();
  Show(30.0f);
  EXPECT_EQ(view.AlarmLevel(), asWarningLow);
  EXPECT_EQ(list->Sets(0)->AlarmStatus(0), asWarningLow);
}

TEST_F(DigitViewTest, ColourModes) {
  host.Colors = TAlarmColors();
  Bind();
  view.SetColTextFont(clBlack);
  view.SetColTextBackGround(clWhite);
  Show(90.0f);  // alarm high
  ASSERT_EQ(view.AlarmLevel(), asAlarmHigh);
  EXPECT_EQ(view.ValueColor(), clRed);
  EXPECT_EQ(view.ValueBackground(), clWhite);
  EXPECT_EQ(view.AlarmColors()[asNoAlarm], clBlack);  // normal text colour in this mode
  view.SetAlarmColorMode(acBackGround);
  EXPECT_EQ(view.ValueColor(), clBlack);
  EXPECT_EQ(view.ValueBackground(), clRed);
  EXPECT_EQ(view.AlarmColors()[asNoAlarm], clWhite);
  view.SetAlarmColorMode(acOff);
  EXPECT_EQ(view.ValueColor(), clBlack);
  EXPECT_EQ(view.ValueBackground(), clWhite);

  // changed central colours reach the view through the alarm-limit notice
  host.Colors.Colors[asAlarmHigh] = clMaroon;
  view.SetAlarmColorMode(acFontColor);
  list->NotifyAlarmLimits();
  EXPECT_EQ(view.ValueColor(), clMaroon);
}

TEST_F(DigitViewTest, OwnLimitsFollowTheTrackOrStay) {
  list->Sets(0)->SetTrackAlarms(0, {0, 10, 40, 450});
  Bind();
  EXPECT_EQ(view.Limits(), (TTrackAlarms{0, 10, 40, 450}));
  list->Sets(0)->SetTrackAlarms(0, {1, 11, 41, 451});
  EXPECT_EQ(view.Limits(), (TTrackAlarms{1, 11, 41, 451}));
  view.SetUseTrackAlarms(false);
  list->Sets(0)->SetTrackAlarms(0, {2, 12, 42, 452});
  EXPECT_EQ(view.Limits(), (TTrackAlarms{1, 11, 41, 451}));
}

TEST_F(DigitViewTest, FahrenheitConvertsOwnLimitsOnce) {
  view.SetUseTrackAlarms(false);
  view.SetScaleStr(kDegC);
  view.SetScaleStr("\xB0" "F");  // a single-byte unit from an instrument
  EXPECT_EQ(view.ScaleStr(), "\xC2\xB0" "F");
  EXPECT_EQ(view.Limits(), (TTrackAlarms{68, 86, 158, 176}));
  view.SetScaleStr(kDegC);
  EXPECT_NEAR(view.Limits()[0], 20, 1e-4);

  // Binding a °F track with its limits: taken as they are, not converted again.
  list->Sets(1)->SetScaleStr(0, "\xC2\xB0" "F");  // the track converts its own limits
  TManualTimer t;
  TCustomDigitView v(t, nullptr, &host);
  v.SetScaleStr(kDegC);
  v.SetListIdx(1);
  v.SetTrackList(list.get());
  EXPECT_EQ(v.Limits(), list->Sets(1)->TrackAlarms(0));
}

TEST_F(DigitViewTest, TitleFromCaptionAndName) {
  struct TCase {
    bool caption, name;
    std::string title;
  } cases[] = {
      {true, true, "Device 2 Tint"}, {true, false, "Device 2"}, {false, true, "Tint"}, {false, false, "kept"}};
  for (const TCase& c : cases) {
    TManualTimer t;
    TCustomDigitView v(t, nullptr, &host);
    int titleChanges = 0;
    v.OnTitleChanged = [&] { ++titleChanges; };
    v.SetTitle("kept");
    v.SetUseTrackCaption(c.caption);
    v.SetUseTrackName(c.name);
    v.SetListIdx(1);
    v.SetEntryIdx(1);
    v.SetTrackList(list.get());
    EXPECT_EQ(v.Title(), c.title);
    EXPECT_GE(titleChanges, 1);
  }
  Bind(1, 0);
  list->Sets(1)->SetCaption("Furnace");
  EXPECT_EQ(view.Title(), "Furnace Tobj");
}

TEST_F(DigitViewTest, VanishedSetShowsNothingAndRebindsOnViewUpdate) {
  Bind(1, 1);
  Show(50.0f);
  ASSERT_EQ(view.Text(), "50.0" + kDegC);
  list->SetListCount(1);  // a rescan found one instrument
  EXPECT_EQ(view.Text(), "");
  view.Refresh();
  EXPECT_EQ(view.Text(), "");

  list->SetListCount(2);  // and then two again
  TTracks* set = list->Sets(1);
  set->SetTrackCount(2);
  set->SetValueToStr(1, ValueToStrOf(3));
  const float values[] = {1.0f, 61.25f};
  set->AddEntry(values, time += 1.0 / 86400);
  EXPECT_EQ(view.Text(), "");  // not subscribed to the new set yet
  list->NotifyViewUpdate();
  view.Refresh();
  EXPECT_EQ(view.Text(), "61.25");

  // a track index that no longer exists
  set->SetTrackCount(1);
  list->NotifyViewUpdate();
  EXPECT_EQ(view.Text(), "");
  EXPECT_FALSE(timer.Active());

  // the list itself goes
  list.reset();
  host.Lists.clear();
  EXPECT_EQ(view.TrackList(), nullptr);
  view.Refresh();
  EXPECT_EQ(view.Text(), "");
}

TEST(DigitViewFit, FontFitsTheWindowAndStaysPositiveOnTinyOnes) {
  TScaledMetrics metrics;
  TManualTimer timer;
  TCustomDigitView v(timer, &metrics, nullptr);
  v.SetScaleStr(kDegC);
  // title 8 pt = 11 px + 4; available height 100 - 15 - 10 = 75; the sample
  // "8888°C " (7 characters) is 7 x 0.6 x h + 6 wide
  v.SetSize(200, 100);
  EXPECT_EQ(v.TextFont().PixelHeight, 46);
  v.SetSize(1000, 100);
  EXPECT_EQ(v.TextFont().PixelHeight, 75);  // limited by the height now
  v.SetTitleVisible(false);
  EXPECT_EQ(v.TextFont().PixelHeight, 90);
  for (auto [w, h] : {std::pair{5, 5}, {0, 0}, {1, 1000}, {0, 30}}) {
    metrics.Calls = 0;
    v.SetSize(w, h);
    EXPECT_EQ(v.TextFont().PixelHeight, 1) << w << "x" << h;
    EXPECT_LT(metrics.Calls, 200);
  }
  v.SetTitleVisible(true);
  EXPECT_EQ(v.MinimumHeight(), 30);

  // A text wider than the sample is what the font is fitted to.
  v.SetSize(200, 100);
  v.SetValue(-123456.0);
  EXPECT_LE(metrics.TextWidth(v.TextFont(), v.Text() + " ") + 6, 200) << v.Text();
  EXPECT_LT(v.TextFont().PixelHeight, 46);
  v.SetValue(25.0);
  EXPECT_EQ(v.TextFont().PixelHeight, 46);
}

TEST_F(DigitViewTest, KeyWriteOrderAndRoundTrip) {
  TTempDir dir;
  TIniFile ini(dir.File("view.cfg"));
  Bind(1, 1);
  view.SetUseTrackAlarms(false);
  view.SetLimits({15.5f, 25, 75, 85});
  view.SetAlarmColorMode(acBackGround);
  view.SetColTitleBackGround(clSilver);
  view.WriteToIni(ini, "vfDigitView");
  const std::vector<std::string> expected = {
      "TitleCharset", "TitleName", "TitleColor", "TitleSize", "TitleStyle",
      // "TextColor" is the value font's colour and the digit colour at once
      "TextCharset", "TextName", "TextColor", "TextSize", "TextStyle",
      "UseTrackCaption", "UseTrackName", "Title", "TitleBackGround", "TextBackGround",
      "UseDefAlarmColors", "UseTrackAlarms", "AlarmValues", "AlarmColors", "List", "Entry",
      "AlarmColorMode", "ScaleStr", "TrackList"};
  EXPECT_EQ(ini.ReadSection("vfDigitView"), expected);
  EXPECT_EQ(ini.ReadString("vfDigitView", "AlarmValues"), "15.5 25.0 75.0 85.0");
  EXPECT_EQ(ini.ReadString("vfDigitView", "TrackList"), "TrackList1");
  EXPECT_EQ(ini.ReadString("vfDigitView", "Title"), "Device 2 Tint");

  TManualTimer t;
  TCustomDigitView back(t, nullptr, &host);
  back.ReadFromIni(ini, "vfDigitView");
  EXPECT_EQ(back.TrackList(), list.get());
  EXPECT_EQ(back.ListIdx(), 1);
  EXPECT_EQ(back.EntryIdx(), 1);
  EXPECT_EQ(back.Limits(), view.Limits());
  EXPECT_EQ(back.AlarmColorMode(), acBackGround);
  EXPECT_EQ(back.ColTitleBackGround(), clSilver);
  EXPECT_EQ(back.Title(), "Device 2 Tint");
  EXPECT_EQ(back.ScaleStr(), kDegC);
  EXPECT_EQ(back.AlarmLevel(), asNoAlarm);

  // an unbound view writes no "TrackList"; a broken list of numbers is ignored
  TIniFile other(dir.File("other.cfg"));
  TCustomDigitView unbound(t, nullptr, &host);
  unbound.WriteToIni(other, "v");
  EXPECT_FALSE(other.ValueExists("v", "TrackList"));
  other.WriteString("v", "AlarmValues", "1 2 x 4");
  other.WriteString("v", "TrackList", "NoSuchList");
  unbound.ReadFromIni(other, "v");
  EXPECT_EQ(unbound.Limits(), (TTrackAlarms{20, 30, 70, 80}));
  EXPECT_EQ(unbound.TrackList(), nullptr);
}

TEST_F(DigitViewTest, MissingFontKeysGiveTheFixedDefaults) {
  TTempDir dir;
  TIniFile ini(dir.File("view.cfg"));
  view.SetTitleFont(TFontRecord::Make("Arial", 14));
  view.ReadFromIni(ini, "empty");
  EXPECT_EQ(view.TitleFont().Name, "MS Sans Serif");
  EXPECT_EQ(view.TitleFont().Size, 8);
  EXPECT_EQ(view.TitleFont().Color, clWindowText);
  EXPECT_TRUE(view.UseTrackCaption());  // other keys default to the current values
}

// ---- setup dialog ----------------------------------------------------------

TEST_F(DigitViewTest, SetupDialogChoicesAndTitle) {
  Bind(0, 0);
  TDigitViewSetup setup(host.Lists);
  setup.Load(view, true);
  EXPECT_EQ(setup.ListItems(), (std::vector<std::string>{"Line 1"}));
  EXPECT_EQ(setup.ListChoice(), 0);
  EXPECT_EQ(setup.SetItems(), (std::vector<std::string>{"Device 1", "Device 2"}));
  EXPECT_EQ(setup.TrackItems(), (std::vector<std::string>{"Tobj", "Tint"}));
  EXPECT_TRUE(setup.Settings().TitleVisible);  // framed: the caption shows the title
  EXPECT_FALSE(setup.TitleVisibleEnabled());
  EXPECT_FALSE(setup.State().Changed());

  setup.ChooseTrack(1);
  EXPECT_EQ(setup.Settings().Title, "Device 1 Tint");
  setup.ChooseSet(1);
  EXPECT_EQ(setup.Settings().EntryIdx, 0);
  EXPECT_EQ(setup.Settings().Title, "Device 2 Tobj");
  setup.SetUseTrackName(false);
  EXPECT_EQ(setup.Settings().Title, "Device 2");
  setup.EditTitle("Kiln");  // differs from the names: both boxes cleared
  EXPECT_FALSE(setup.Settings().UseTrackCaption);
  EXPECT_FALSE(setup.Settings().UseTrackName);
  setup.ChooseList(-1);
  EXPECT_EQ(setup.SetItems(), std::vector<std::string>{});
}

TEST_F(DigitViewTest, SetupApplyCancelAndOk) {
  Bind(0, 0);
  std::string caption;
  auto setCaption = [&](const std::string& c) { caption = c; };

  {  // opened and cancelled: nothing changed
    TDigitViewSetup setup(host.Lists);
    setup.Load(view, true);
    EXPECT_FALSE(setup.State().ViewChanged());
  }
  {  // Apply, then Cancel: the applied change stays and is offered for saving
    TDigitViewSetup setup(host.Lists);
    setup.Load(view, true);
    setup.ChooseSet(1);
    setup.SetMode(acBackGround);
    EXPECT_TRUE(setup.Apply(view, setCaption));
    EXPECT_FALSE(setup.Apply(view, setCaption));  // nothing new to apply
    EXPECT_TRUE(setup.State().ViewChanged());
    EXPECT_EQ(view.ListIdx(), 1);
    EXPECT_EQ(view.TrackList(), list.get());
    EXPECT_EQ(view.AlarmColorMode(), acBackGround);
    EXPECT_EQ(caption, "Device 2 Tobj");
  }
  {  // fixed view: the title box can be switched off
    TDigitViewSetup setup(host.Lists);
    view.SetTitleVisible(true);
    setup.Load(view, false);
    ASSERT_TRUE(setup.TitleVisibleEnabled());
    setup.SetTitleVisible(false);
    EXPECT_FALSE(setup.FontEnabled());
    setup.Apply(view, setCaption);  // OK
    EXPECT_FALSE(view.TitleVisible());
    EXPECT_TRUE(setup.State().ViewChanged());
  }
}
