// Triggered recording of the record list window, on a clock and timers the
// test drives: which lines reach the file.
#include <algorithm>
#include <filesystem>

#include "RecordListFixture.h"
#include "recording/IniFile.h"

namespace fs = std::filesystem;

namespace {

TTriggerEvent SetEvent(int set, int track, std::uint8_t cond, double value, std::uint8_t op = TTriggerEvent::And) {
  return {set, track, cond, value, op};
}
TTriggerEvent TimerEvent(double seconds) { return {TTriggerEvent::Timer, 0, 0, seconds, 0}; }

bool Yes(const std::string&) { return true; }

}  // namespace

class ListTrigger : public TRecordListFixture {
protected:
  void SetUp() override {
    TRecordListFixture::SetUp();
    saving = false;
    starts.clear();
    stops.clear();
    Bind({0}, {0});
    trigger->OnStateChanged = [this] {
      if (view->Saving() != saving) {
        saving = view->Saving();
        (saving ? starts : stops).push_back(now);
      }
    };
  }
  void Arm() {
    trigger->SetTriggerEnable(true);
    trigger->RecordingClick(Yes);
    ASSERT_TRUE(trigger->Armed());
  }
  std::vector<std::string> Values() const {
    std::vector<std::string> v;
    for (const std::string& line : DataLines())
      v.push_back(line.substr(9));
    return v;
  }
  static double Seconds(double days) { return std::round(days * 86400); }

  bool saving = false;
  std::vector<double> starts, stops;
};

TEST_F(ListTrigger, ThresholdsWithPreAndPostLines) {
  struct Case {
    int post;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {1, {"495.0", "498.0", "499.0", "505.0", "510.0", "470.0", "440.0"}},
      {0, {"495.0", "498.0", "499.0", "505.0", "510.0", "470.0"}},
      {2, {"495.0", "498.0", "499.0", "505.0", "510.0", "470.0", "440.0", "430.0"}},
  };
  for (const Case& c : cases) {
    SetUp();
    trigger->TrgOn = {SetEvent(0, 0, TTriggerEvent::Above, 500)};
    trigger->TrgOff = {SetEvent(0, 0, TTriggerEvent::Below, 450)};
    trigger->PreTriggerlines = 2;
    trigger->PostTriggerlines = c.post;
    Arm();
    for (float v : {490, 495, 498, 499, 505, 510, 470, 440, 430, 420, 410})
      Sample(0, v);
    EXPECT_EQ(Values(), c.written) << "post lines " << c.post;
    EXPECT_FALSE(view->Saving());
    EXPECT_TRUE(trigger->Armed());
    EXPECT_EQ(starts.size(), 1u);
  }
}

TEST_F(ListTrigger, TimerEventsCutSegments) {
  struct Case {
    double cycle, length;
    int seconds;
    size_t segments;
  };
  for (const Case c : {Case{60, 10, 299, 5}, Case{5, 10, 59, 4}}) {
    SetUp();
    trigger->TrgOn = {TimerEvent(c.cycle)};
    trigger->TrgOff = {TimerEvent(c.length)};
    Arm();
    for (int i = 0; i < c.seconds; ++i)
      Sample(0, static_cast<float>(i));
    ASSERT_EQ(starts.size(), c.segments) << c.cycle;
    ASSERT_EQ(stops.size(), c.segments) << c.cycle;
    for (size_t k = 0; k < c.segments; ++k)
      EXPECT_EQ(Seconds(stops[k] - starts[k]), c.length) << c.cycle << " segment " << k;
    // One file for the arming: its header once, then every segment's lines
    // (from the line current at its start) in order.
    const std::string text = File();
    EXPECT_EQ(text.find("Time\t"), text.rfind("Time\t"));
    const std::vector<std::string> lines = DataLines();
    EXPECT_EQ(lines.size(), 10 + (c.segments - 1) * 11);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
  }
}

TEST_F(ListTrigger, ConditionsAndTheirJoins) {
  struct Case {
    const char* what;
    TTriggerEvents on;
    float set0, set1;
    bool fires;
  };
  const Case cases[] = {
      {"A OR B on B alone", {SetEvent(0, 0, 0, 500, TTriggerEvent::Or), SetEvent(1, 0, 0, 500)}, 100, 600, true},
      {"A AND B on B alone", {SetEvent(0, 0, 0, 500, TTriggerEvent::And), SetEvent(1, 0, 0, 500)}, 100, 600, false},
      {"A AND B on both", {SetEvent(0, 0, 0, 500, TTriggerEvent::And), SetEvent(1, 0, 0, 500)}, 700, 600, true},
      {"equal in single precision", {SetEvent(0, 0, TTriggerEvent::Equal, 25.3)}, 25.3f, 0, true},
      {"below on a missing track", {SetEvent(1, 4, TTriggerEvent::Below, 1000)}, 0, 0, false},
      {"below on a missing set", {SetEvent(7, 0, TTriggerEvent::Below, 1000)}, 0, 0, false},
      {"below on a missing value", {SetEvent(0, 0, TTriggerEvent::Below, 1000)}, TrackMissingValue, 0, false},
      {"a timer of 0 ms", {TimerEvent(0.0004)}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    trigger->TrgOn = c.on;
    Arm();
    Sample(1, c.set1);
    Sample(0, c.set0);
    EXPECT_EQ(trigger->Triggered(), c.fires) << c.what;
  }
}

TEST_F(ListTrigger, ReArmingAfterAStopWhileTriggeredStartsClean) {
  trigger->TrgOn = {SetEvent(0, 0, TTriggerEvent::Above, 500)};
  trigger->TrgOff = {SetEvent(0, 0, TTriggerEvent::Below, 450), TimerEvent(30)};
  trigger->PostTriggerlines = 5;
  Arm();
  Sample(0, 600);
  Sample(0, 400);  // off: post lines running
  Sample(0, 600);  // on again during the post lines
  EXPECT_TRUE(trigger->Triggered());
  EXPECT_EQ(trigger->PostCount(), 0);
  EXPECT_TRUE(length.Active());
  trigger->RecordingClick(Yes);  // stop while triggered
  EXPECT_FALSE(trigger->Armed());
  EXPECT_FALSE(trigger->Triggered());
  EXPECT_FALSE(length.Active());
  EXPECT_FALSE(view->Saving());
  trigger->RecordingClick(Yes);
  EXPECT_TRUE(trigger->Armed());
  EXPECT_FALSE(trigger->Triggered());
  Sample(0, 480);
  EXPECT_FALSE(view->Saving());
  Sample(0, 600);
  Sample(0, 610);
  EXPECT_EQ(Values(), (std::vector<std::string>{"480.0", "600.0"})) << "the new arming emptied the file";
}

TEST_F(ListTrigger, ApplyWhileArmedKeepsTheCycleAndDisablingClearsThePostCount) {
  trigger->TrgOn = {TimerEvent(60)};
  trigger->TrgOff = {SetEvent(0, 0, TTriggerEvent::Below, 450)};
  trigger->PostTriggerlines = 3;
  Arm();
  Sample(0, 500);
  Sample(0, 400);
  EXPECT_EQ(trigger->PostCount(), 3);
  trigger->SetTriggerEnable(false);
  EXPECT_EQ(trigger->PostCount(), 0);
  trigger->SetTriggerEnable(true);
  EXPECT_TRUE(cycle.Active());
}

TEST_F(ListTrigger, StartRecordingOnAnExistingFile) {
  for (bool triggered : {false, true}) {
    SetUp();
    {
      std::ofstream(dir.File("TextExport.Txt"), std::ios::binary) << "kept\r\n";
    }
    trigger->SetTriggerEnable(triggered);
    std::string asked;
    trigger->RecordingClick([&](const std::string& name) {
      asked = name;
      return false;
    });
    EXPECT_EQ(asked, dir.File("TextExport.Txt"));
    EXPECT_EQ(File(), "kept\r\n");
    EXPECT_FALSE(view->Saving());
    EXPECT_FALSE(trigger->Armed());
  }
  // The question names the file actually written: the dated one.
  trigger->SetTriggerEnable(false);
  view->NewFileAtNewDay = true;
  std::ofstream(dir.File("TextExport08_12_2026.Txt")) << "x";
  std::string asked;
  trigger->RecordingClick([&](const std::string& name) {
    asked = name;
    return true;
  });
  EXPECT_EQ(fs::path(asked).filename(), "TextExport08_12_2026.Txt");
  EXPECT_TRUE(view->Saving());
}

TEST_F(ListTrigger, AStoredRecordingResumesByAppending) {
  view->SetFileName("TextExport.Txt");
  std::ofstream(dir.File("TextExport.Txt"), std::ios::binary) << "earlier\r\n";
  TIniFile ini(dir.File("a.cfg"));
  ini.WriteString("vfListView", "FileName", "TextExport.Txt");
  ini.WriteBool("vfListView", "AppendMode", false);
  ini.WriteBool("vfListView", "Save", true);
  ini.WriteString("vfListView", "IndexMask", "0");
  ini.WriteString("vfListView", "TrackList", "TrackList1");
  ini.WriteBool("vfListView", "AutoSave", true);
  for (bool triggers : {false, true}) {
    SetUp();
    ini.WriteBool("vfListView", "TriggerEnable", triggers);
    view->ReadFromIni(ini, "vfListView");
    EXPECT_FALSE(view->Saving()) << "the list's key alone starts nothing";
    trigger->ReadFromIni(ini, "vfListView");
    EXPECT_EQ(view->Saving(), !triggers);
    EXPECT_EQ(trigger->Armed(), triggers);
    Sample(0, 1);
    Sample(0, 2);
    trigger->RecordingClick(Yes);
  }
  EXPECT_EQ(File(), "earlier\r\n14:03:07\t1.0\r\n14:03:08\t2.0\r\n");
}

TEST_F(ListTrigger, TablesComeBackFromTheConfiguration) {
  trigger->TrgOn = {SetEvent(0, 1, TTriggerEvent::Equal, 12.5, TTriggerEvent::Or), TimerEvent(2.5)};
  trigger->TrgOff = {{TTriggerEvent::LineCount, 0, 0, 20, 0}};
  trigger->PreTriggerlines = 1000;
  trigger->PostTriggerlines = 7;
  trigger->SetTriggerEnable(true);
  TIniFile ini(dir.File("b.cfg"));
  trigger->WriteToIni(ini, "vfListView");
  EXPECT_EQ(ini.ReadInteger("vfListView", "TrgOnDevIdx1"), -1);
  EXPECT_FALSE(ini.ValueExists("vfListView", "TrgOffDevIdx1"));
  TListViewTrigger back(*view, recTimer, cycle, length);
  back.ReadFromIni(ini, "vfListView");
  EXPECT_EQ(back.TrgOn, trigger->TrgOn);
  EXPECT_EQ(back.TrgOff, trigger->TrgOff);
  EXPECT_EQ(back.PreTriggerlines, 1000);
  EXPECT_EQ(back.PostTriggerlines, 7);
  EXPECT_TRUE(back.TriggerEnable());
  EXPECT_EQ(back.OffLineCount(), 20);
  EXPECT_EQ(cycle.Interval(), 2500);
}

TEST(TriggerTracks, FollowTheColumnsBetweenPlainAndStatisticsLists) {
  TTriggerEvents events = {SetEvent(0, 1, 0, 5), TimerEvent(3)};
  MapTriggerTracks(events, true);
  EXPECT_EQ(events[0].ParmIdx, 3);
  EXPECT_EQ(events[1].ParmIdx, 0);
  events[0].ParmIdx = 5;
  MapTriggerTracks(events, false);
  EXPECT_EQ(events[0].ParmIdx, 1);
}
