// The video view's logic: value and on-screen text, title, fitting,
// dragging the text, picture numbers and files, auto-save events and the
// configuration keys.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "../ViewsCoreFixture.h"
#include "../ViewsTestSupport.h"
#include "app/AccessLock.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"
#include "views/ListViewTrigger.h"
#include "views/video/CustomVideoView.h"

namespace {

const std::string Degrees = "\xC2\xB0" "C";

class TManualInterval : public TIntervalTimer {
public:
  void SetInterval(int ms) override { FMs = ms; }
  int Interval() const override { return FMs; }
  void Start() override { FActive = true; }
  void Stop() override { FActive = false; }
  bool Active() const override { return FActive; }

private:
  int FMs = 0;
  bool FActive = false;
};

class TVideoHost : public TTestHost {
public:
  std::string ImagesFolder() const override { return Images; }
  void WriteLog(const std::string& line) override { Log.push_back(line); }
  std::string Images;
  std::vector<std::string> Log;
};

// One set "Line1" with the tracks of a camera instrument: Tobj, Tint, Trg.
class VideoViewTest : public testing::Test {
protected:
  void SetUp() override {
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    list.SetComponentName("TrackList1");
    list.SetListCount(1);
    TTracks* set = list.Sets(0);
    set->SetCaption("Line1");
    set->SetTrackCount(3);
    const char* names[] = {"Tobj", "Tint", "Trg"};
    for (int t = 0; t < 3; ++t) {
      set->SetTrackName(t, names[t]);
      set->SetScaleStr(t, Degrees);
    }
    host.Lists = {&list};
    host.Images = dir.File("");
    view = std::make_unique<TCustomVideoView>(refresh, clock, &metrics, &host, [] { return 45000.5; });
  }

  void Add(float tobj, float trg = 0.0f) {
    const float values[] = {tobj, 25.0f, trg};
    list.Sets(0)->AddEntry(values, time += 1.0 / 86400);
  }

  TTempDir dir;
  TTrackList list;
  TVideoHost host;
  TFixedMetrics metrics;
  TManualTimer refresh;
  TManualInterval clock;
  std::unique_ptr<TCustomVideoView> view;
  double time = 45000.0;
};

// ---- value and text -----------------------------------------------------------

TEST_F(VideoViewTest, DampedValueAndText) {
  view->SetShow(true, false, false);
  view->SetTrackList(&list);
  struct TStep {
    float In;
    float Shown;
    const char* Text;
  };
  // Small changes are damped, a jump shows at once, the error band never blends.
  const TStep steps[] = {{500.0f, 500.0f, " 500.0\xC2\xB0" "C"},
                         {500.3f, 500.03f, " 500.0\xC2\xB0" "C"},
                         {510.0f, 510.0f, " 510.0\xC2\xB0" "C"},
                         {9999.0f, 9999.0f, nullptr},
                         {9999.1f, 9999.1f, nullptr}};
  for (const TStep& s : steps) {
    Add(s.In);
    EXPECT_TRUE(refresh.Active());
    view->Refresh();
    EXPECT_NEAR(view->Value(), s.Shown, 1e-3) << s.In;
    if (s.Text)
      EXPECT_EQ(view->OsdText(), s.Text);
    else
      EXPECT_EQ(view->OsdText().find(Degrees), std::string::npos) << view->OsdText();
  }
  // Between samples the clock runs the text on, once a second.
  EXPECT_FALSE(refresh.Active());
  EXPECT_TRUE(clock.Active());
  EXPECT_EQ(clock.Interval(), TCustomVideoView::ClockIntervalMs);
}

TEST_F(VideoViewTest, TextParts) {
  view->SetTrackList(&list);
  Add(25.0f);
  view->Refresh();
  struct TCase {
    bool P, D, T;
    const char* Text;
  };
  const TCase cases[] = {{true, false, false, "  25.0\xC2\xB0" "C"},
                         {true, true, true, "  25.0\xC2\xB0" "C 15.03.2023 12:00:00"},
                         {false, true, false, "15.03.2023"},
                         {false, false, true, "12:00:00"},
                         {false, false, false, ""}};
  for (const TCase& c : cases) {
    view->SetShow(c.P, c.D, c.T);
    EXPECT_EQ(view->OsdText(), c.Text);
    EXPECT_EQ(view->OsdEnabled(), c.P || c.D || c.T);
  }
}

TEST_F(VideoViewTest, TitleFromCaptionAndName) {
  view->SetTrackList(&list);
  struct TCase {
    bool Caption, Name;
    const char* Title;
  };
  // Neither box keeps the title there is.
  const TCase cases[] = {{true, true, "Line1 Tobj"}, {true, false, "Line1"}, {false, true, "Tobj"},
                         {false, false, "Tobj"}};
  for (const TCase& c : cases) {
    view->SetUseTrackCaption(c.Caption);
    view->SetUseTrackName(c.Name);
    EXPECT_EQ(view->Title(), c.Title) << c.Caption << c.Name;
  }
  list.Sets(0)->SetCaption("Oven");
  view->SetUseTrackCaption(true);
  EXPECT_EQ(view->Title(), "Oven");
  view->SetUseTrackName(true);
  EXPECT_EQ(view->Title(), "Oven Tobj");
}

// ---- fitting and dragging -----------------------------------------------------

TEST_F(VideoViewTest, FitTable) {
  struct TCase {
    bool Fit, TitleVisible;
    int PanelW, PanelH, FrameW, FrameH;
    TVideoPictureRect Want;
  };
  // The title is 13 + 4 pixels high.
  const TCase cases[] = {
      {false, true, 326, 220, 320, 240, {100, 3, 17 + (203 - 240) / 2, 320, 240}},
      {true, true, 326, 220, 0, 0, {100, 163, 17 + 203 / 2, 0, 0}},
      {true, true, 966, 743, 640, 480, {150, 3, 17 + 3, 960, 720}},
      {true, false, 966, 726, 640, 480, {150, 3, 3, 960, 720}},
      {true, true, 1006, 743, 640, 480, {150, 23, 20, 960, 720}},
      {true, true, 1006, 749, 640, 480, {151, 20, 21, 966, 724}},
      {true, true, 326, 220, 640, 480, {41, 32, 17 + (203 - 196) / 2, 262, 196}},
  };
  for (const TCase& c : cases) {
    view->SetTitleVisible(c.TitleVisible);
    view->SetFitVideo(c.Fit);
    view->SetPanelSize(c.PanelW, c.PanelH);
    view->SetFrameSize(c.FrameW, c.FrameH);
    const TVideoPictureRect& r = view->Picture();
    EXPECT_EQ(r.Zoom, c.Want.Zoom) << c.PanelW << " " << c.FrameW;
    EXPECT_EQ(r.Left, c.Want.Left) << c.PanelW << " " << c.FrameW;
    EXPECT_EQ(r.Top, c.Want.Top) << c.PanelW << " " << c.FrameW;
    EXPECT_EQ(r.Width, c.Want.Width);
    EXPECT_EQ(r.Height, c.Want.Height);
  }
}

TEST_F(VideoViewTest, DraggingTheTextStaysInTheFrame) {
  view->SetShow(false, false, true);  // "12:00:00": 56 × 13 pixels
  view->SetFitVideo(false);
  view->SetTitleVisible(false);
  view->SetPanelSize(320, 240);
  view->SetFrameSize(320, 240);  // picture at 0, 0, zoom 100
  int changed = 0;
  view->OnSetupChanged = [&] { ++changed; };
  struct TCase {
    int FromX, FromY, ToX, ToY;
    int Left, Top;
  };
  const TCase cases[] = {
      {10, 5, 60, 25, 50, 20},       // plain move
      {60, 25, 0, 0, 0, 0},          // past the top left
      {10, 5, 1000, 1000, 264, 227}, // past the bottom right: 320 - 56, 240 - 13
      {280, 235, 200, 100, 184, 92},
  };
  for (const TCase& c : cases) {
    view->MouseDown(c.FromX, c.FromY);
    ASSERT_TRUE(view->Dragging()) << c.FromX;
    view->MouseMove(c.ToX, c.ToY);
    view->MouseUp();
    EXPECT_EQ(view->Osd().Left, c.Left);
    EXPECT_EQ(view->Osd().Top, c.Top);
  }
  EXPECT_EQ(changed, 4);
  EXPECT_EQ(host.Asked.back(), arViews);
  // Beside the text, or without the right, nothing moves.
  view->MouseDown(10, 10);
  EXPECT_FALSE(view->Dragging());
  host.Allow = false;
  view->MouseDown(190, 95);
  EXPECT_FALSE(view->Dragging());
  // At zoom 200 the text moves half the mouse travel.
  host.Allow = true;
  view->SetFitVideo(true);
  view->SetPanelSize(646, 486);
  ASSERT_EQ(view->Picture().Zoom, 200);
  const int left = view->Osd().Left;
  view->MouseDown(view->Picture().Left + 2 * left + 4, view->Picture().Top + 2 * view->Osd().Top + 4);
  ASSERT_TRUE(view->Dragging());
  view->MouseMove(view->Picture().Left + 2 * left + 4 - 40, view->Picture().Top + 2 * view->Osd().Top + 4);
  EXPECT_EQ(view->Osd().Left, left - 20);
}

// ---- picture files ------------------------------------------------------------

TEST(PictureFiles, FolderAndNumbers) {
  struct TFolder {
    const char* Path;
    const char* Want;
  };
  const TFolder folders[] = {{"C:\\", "/images"},       {"d:\\Bilder\\Ofen", "/images"}, {"", "/images"},
                             {"\\srv\\pics", "/srv/pics"}, {"/srv/pics/", "/srv/pics/"}};
  for (const TFolder& f : folders)
    EXPECT_EQ(AutoSaveFolder(f.Path, "/images"), f.Want) << f.Path;

  struct TName {
    const char* File;
    int Number;
  };
  const TName names[] = {{"Line1 LA 000004.jpg", 4},  {"Line1 RT 000011.JPG", 11}, {"Line10 LA 000099.jpg", -1},
                         {"Line1 XX 00001a.jpg", -1}, {"line1 LA 000005.jpg", -1}, {"Line1 LA 0000050.jpg", -1},
                         {"Line1 LA 000006.png", -1}, {"Line1LA 000007.jpg", -1}};
  for (const TName& n : names)
    EXPECT_EQ(PictureNumberOf(n.File, "Line1"), n.Number) << n.File;
  // The caption is matched as it stands, not as a pattern.
  EXPECT_EQ(PictureNumberOf("Lxne1 LA 000004.jpg", "L?ne1"), -1);
}

std::vector<std::uint8_t> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from the frame header, the first entry of the first
// quantisation table.
void JpegFacts(const std::vector<std::uint8_t>& j, int& w, int& h, int& dqt0) {
  w = h = dqt0 = -1;
  for (std::size_t i = 2; i + 9 < j.size() && j[i] == 0xFF;) {
    const std::size_t len = static_cast<std::size_t>(j[i + 2]) << 8 | j[i + 3];
    if (j[i + 1] == 0xDB && dqt0 < 0)
      dqt0 = j[i + 5];
    if (j[i + 1] == 0xC0) {
      h = j[i + 5] << 8 | j[i + 6];
      w = j[i + 7] << 8 | j[i + 8];
    }
    if (j[i + 1] == 0xDA)
      break;
    i += 2 + len;
  }
}

TEST_F(VideoViewTest, NumberedPicturesNeverOverwrite) {
  for (const char* f : {"Line1 LA 000004.jpg", "Line1 RT 000011.JPG", "Line10 LA 000099.jpg", "Line1 XX 00001a.jpg"})
    std::ofstream(dir.File(f)) << "old";
  view->SetTrackList(&list);
  view->SetAutoSavePath("C:\\");
  view->SetAutoSaveEnabled(true);
  EXPECT_EQ(view->AutoSaveFirstNo(), 12);
  const std::vector<std::uint8_t> rgb(64 * 48 * 3, 128);
  const std::string first = view->SavePicture("FT", rgb, 64, 48);
  EXPECT_EQ(first, dir.File("Line1 FT 000012.jpg"));
  int w, h, q;
  JpegFacts(ReadBytes(first), w, h, q);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(q, 8);  // quality 75: the standard table's 16 halved
  EXPECT_EQ(view->AutoSaveFirstNo(), 13);

  // A name taken meanwhile stays as it is; the picture takes the next one.
  std::ofstream(dir.File("Line1 FT 000013.jpg")) << "mine";
  EXPECT_EQ(view->SavePicture("FT", rgb, 64, 48), dir.File("Line1 FT 000014.jpg"));
  EXPECT_EQ(ReadBytes(dir.File("Line1 FT 000013.jpg")).size(), 4u);
  EXPECT_EQ(ReadBytes(dir.File("Line1 RT 000011.JPG")).size(), 3u);

  // A caption cannot lead out of the folder.
  list.Sets(0)->SetCaption("../a*b");
  const std::string odd = view->SavePicture("LA", rgb, 64, 48);
  ASSERT_FALSE(odd.empty());
  EXPECT_EQ(std::filesystem::path(odd).parent_path(), std::filesystem::path(dir.File("")).parent_path());

  // A folder that cannot be written is told in the log; nothing is lost.
  view->SetAutoSavePath(dir.File("missing/folder"));
  EXPECT_TRUE(view->SavePicture("LA", rgb, 64, 48).empty());
  ASSERT_EQ(host.Log.size(), 1u);
  EXPECT_NE(host.Log[0].find("not stored"), std::string::npos);
}

// ---- auto-save events -----------------------------------------------------------

TEST_F(VideoViewTest, EventsStorePictures) {
  struct TCase {
    const char* Name;
    unsigned Events;
    std::vector<std::pair<float, float>> Samples;  // Tobj, Trg
    std::vector<std::string> Codes;
  };
  const TCase cases[] = {
      {"falling only", asTrgFallingEdge, {{50, 0}, {50, 1}, {50, 0}}, {"FT"}},
      {"rising only", asTrgRisingEdge, {{50, 0}, {50, 1}, {50, 0}}, {"RT"}},
      {"first sample is the reference", asTrgRisingEdge | asTrgFallingEdge, {{50, 1}, {50, 1}}, {}},
      {"both edges", asTrgRisingEdge | asTrgFallingEdge, {{50, 0}, {50, 1}, {50, 0}}, {"RT", "FT"}},
      {"low and high alarm", asLowAlarm | asHighAlarm, {{50, 0}, {10, 0}, {10, 0}, {90, 0}}, {"LA", "HA"}},
      {"warnings", asLowWarn | asHighWarn, {{25, 0}, {50, 0}, {75, 0}, {90, 0}}, {"LW", "HW"}},
      {"band not chosen", asHighAlarm, {{10, 0}, {50, 0}}, {}},
  };
  for (const TCase& c : cases) {
    TTrackList l;
    l.SetListCount(1);
    TTracks* set = l.Sets(0);
    set->SetCaption("Line1");
    set->SetTrackCount(3);
    set->SetTrackName(2, "Trg");
    TCustomVideoView v(refresh, clock, &metrics, &host);
    std::vector<std::string> codes;
    v.OnStorePicture = [&](const std::string& code) { codes.push_back(code); };
    v.SetTrackList(&l);
    v.SetAutoSaveEvents(c.Events);
    v.SetAutoSaveEnabled(true);
    for (const auto& [tobj, trg] : c.Samples) {
      const float values[] = {tobj, 25.0f, trg};
      set->AddEntry(values, time += 1.0 / 86400);
    }
    EXPECT_EQ(codes, c.Codes) << c.Name;
  }
}

TEST_F(VideoViewTest, EventsFollowTheChosenSet) {
  list.SetListCount(2);
  TTracks* other = list.Sets(1);
  other->SetCaption("Line2");
  other->SetTrackCount(3);
  other->SetTrackName(2, "Trg");
  std::vector<std::string> codes;
  view->OnStorePicture = [&](const std::string& code) { codes.push_back(code); };
  view->SetTrackList(&list);
  view->SetAutoSaveEvents(asTrgRisingEdge);
  view->SetAutoSaveEnabled(true);
  view->SetListIdx(1);
  auto add = [&](TTracks* set, float trg) {
    const float values[] = {50.0f, 25.0f, trg};
    set->AddEntry(values, time += 1.0 / 86400);
  };
  add(list.Sets(0), 0);
  add(list.Sets(0), 1);
  EXPECT_TRUE(codes.empty()) << "the set left";
  add(other, 0);
  add(other, 1);
  EXPECT_EQ(codes, std::vector<std::string>{"RT"});
  EXPECT_EQ(view->PictureCaption(), "Line2");
}

TEST_F(VideoViewTest, NoTriggerTrackNoPictures) {
  list.Sets(0)->SetTrackName(2, "Trig");
  std::vector<std::string> codes;
  view->OnStorePicture = [&](const std::string& code) { codes.push_back(code); };
  view->SetTrackList(&list);
  EXPECT_EQ(view->TriggerIdx(), -1);
  view->SetAutoSaveEvents(63);
  view->SetAutoSaveEnabled(true);
  Add(50, 0);
  Add(10, 1);
  Add(90, 0);
  EXPECT_TRUE(codes.empty());
}

// ---- configuration ------------------------------------------------------------

TEST_F(VideoViewTest, KeysInOrderAndDefaults) {
  view->SetTrackList(&list);
  TIniFile ini(dir.File("c.cfg"));
  view->WriteToIni(ini, "vfVideoView");
  const std::vector<std::string> keys = {
      "UseTrackCaption", "UseTrackName", "Title", "ScaleStr", "List", "Entry", "TrackList", "VideoDevice",
      "VideoCrossbarInput", "VideoSize", "AnalogVideoStandard", "FrameRate", "FitVideo", "TextOnFrameEnabled",
      "TextOnFrame_Left", "TextOnFrame_Top", "TextOnFrameTransparent", "TextOnFrameBkColor", "TextOnFrameFontColor",
      "TextOnFrameFontSize", "AutoSaveEnabled", "AutoSavePath", "asTrgFallingEdge", "asTrgRisingEdge", "asLowAlarm",
      "asLowWarn", "asHighWarn", "asHighAlarm", "ShowParameter", "ShowDate", "ShowTime"};
  EXPECT_EQ(ini.ReadSection("vfVideoView"), keys);

  // An empty section gives the defaults.
  TCustomVideoView fresh(refresh, clock, &metrics, &host);
  fresh.ReadFromIni(ini, "Empty");
  EXPECT_EQ(fresh.Choice().FrameRate, 25.0);
  EXPECT_TRUE(fresh.FitVideo());
  EXPECT_TRUE(fresh.OsdEnabled());
  EXPECT_EQ(fresh.Osd().BkColor, 8388608);
  EXPECT_EQ(fresh.Osd().Font.Color, 16777215);
  EXPECT_EQ(fresh.Osd().Font.Size, 12);
  EXPECT_EQ(fresh.AutoSavePath(), "C:\\");
  EXPECT_FALSE(fresh.AutoSaveEnabled());
  EXPECT_EQ(fresh.AutoSaveEvents(), 0u);
}

TEST_F(VideoViewTest, RoundTrip) {
  view->SetTrackList(&list);
  view->SetChoice({1, 1, 1, 1, 15.4});
  view->SetShow(true, false, true);
  TOsdSettings osd = view->Osd();
  osd.Transparent = true;
  osd.BkColor = 0x123456;
  osd.Font.Color = 0x00FF00;
  osd.Font.Size = 20;
  view->SetOsd(osd);
  view->SetAutoSaveEvents(asTrgRisingEdge | asHighAlarm);
  view->SetAutoSavePath(dir.File(""));
  view->SetAutoSaveEnabled(true);
  view->SetUseTrackName(false);
  TIniFile ini(dir.File("c.cfg"));
  view->WriteToIni(ini, "vfVideoView");
  EXPECT_EQ(ini.ReadString("vfVideoView", "FrameRate"), "15");

  TCustomVideoView back(refresh, clock, &metrics, &host);
  back.ReadFromIni(ini, "vfVideoView");
  EXPECT_EQ(back.TrackList(), &list);
  EXPECT_EQ(back.Title(), "Line1");
  EXPECT_EQ(back.Choice().Input, 1);  // the input is read back too
  EXPECT_EQ(back.Choice().Standard, 1);
  EXPECT_EQ(back.Choice().FrameRate, 15.0);
  EXPECT_TRUE(back.ShowParameter());
  EXPECT_FALSE(back.ShowDate());
  EXPECT_TRUE(back.ShowTime());
  EXPECT_TRUE(back.Osd().Transparent);
  EXPECT_EQ(back.Osd().BkColor, 0x123456);
  EXPECT_EQ(back.Osd().Font.Color, 0x00FF00);
  EXPECT_EQ(back.Osd().Font.Size, 20);
  EXPECT_EQ(back.AutoSaveEvents(), static_cast<unsigned>(asTrgRisingEdge | asHighAlarm));
  EXPECT_TRUE(back.AutoSaveEnabled());
  TIniFile again(dir.File("d.cfg"));
  back.WriteToIni(again, "vfVideoView");
  for (const std::string& key : ini.ReadSection("vfVideoView"))
    EXPECT_EQ(again.ReadString("vfVideoView", key), ini.ReadString("vfVideoView", key)) << key;

  // An older file with the whole text switched off keeps it off.
  TIniFile old(dir.File("e.cfg"));
  old.WriteBool("vfVideoView", "TextOnFrameEnabled", false);
  back.ReadFromIni(old, "vfVideoView");
  EXPECT_FALSE(back.OsdEnabled());
}

}  // namespace
