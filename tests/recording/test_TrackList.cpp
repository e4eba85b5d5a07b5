#include "recording/TrackList.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "TracksTestSupport.h"
#include "recording/FormatProfile.h"
#include "recording/IniFile.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed afterwards.
class TTempDir {
public:
  TTempDir() {
    path_ = fs::temp_directory_path() /
            ("tracklist-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TTempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name, const std::string& contents = {}) const {
    const fs::path p = path_ / name;
    if (!contents.empty()) std::ofstream(p) << contents;
    return p.string();
  }

private:
  fs::path path_;
};

std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// ---- sets ----------------------------------------------------------------------

TEST(TrackListSets, GrowingNamesAndNumbersTheSets) {
  TTrackList list;
  list.SetInterval(60 * Second);
  list.SetListCount(3);
  ASSERT_EQ(list.ListCount(), 3);
  for (int i = 0; i < 3; ++i) {
    TTracks* t = list.Sets(i);
    EXPECT_EQ(t->ComponentName(), "Tracks" + std::to_string(i + 1));
    EXPECT_EQ(t->Caption(), t->ComponentName());
    EXPECT_EQ(t->ListIndex(), i);
    EXPECT_EQ(t->TrackList(), &list);
    EXPECT_EQ(t->ComponentOwner(), &list);
    EXPECT_EQ(t->Statistics().Interval(), 60 * Second);
  }
  EXPECT_EQ(list.Sets(3), nullptr);
  EXPECT_EQ(list.Entry(1, 0).Values.data(), nullptr);
}

TEST(TrackListSets, ShrinkingTellsTheSubscribersOfTheDroppedSets) {
  // Subscribers outlive what they subscribe to.
  std::vector<std::pair<TNexComponent*, int>> heard;  // sender, list index
  TCalls destroy;
  TTrackList list;
  list.SetListCount(3);
  destroy.Then = [&](const TCalls::TCall& c) { heard.push_back({c.Sender, c.ListIndex}); };
  list.Subscribe(tnDestroyTracks, destroy.Event());
  TTracks* set1 = list.Sets(1);
  TTracks* set2 = list.Sets(2);
  list.SetListCount(1);
  ASSERT_EQ(list.ListCount(), 1);
  // Set 2 first: the list's word, then the set's own destruction; then set 1.
  const std::vector<std::pair<TNexComponent*, int>> expected = {
      {&list, -1}, {set2, 2}, {&list, -1}, {set1, 1}};
  EXPECT_EQ(heard, expected);
}

TEST(TrackListSets, SetsMoveBetweenLists) {
  TTrackList a, b;
  a.SetListCount(3);
  TTracks* middle = a.Sets(1);
  middle->SetTrackList(&b);
  EXPECT_EQ(a.ListCount(), 2);
  EXPECT_EQ(a.Sets(1)->ListIndex(), 1);
  EXPECT_EQ(b.Sets(0), middle);
  EXPECT_EQ(middle->ListIndex(), 0);
  middle->SetTrackList(nullptr);
  EXPECT_EQ(b.ListCount(), 0);
  delete middle;  // still a's component, but no longer in a list
}

TEST(TrackListSets, DestructionDropsOwnedSetsAndReleasesOthers) {
  auto* list = new TTrackList;
  list->SetListCount(2);
  TTracks guest;
  guest.SetTrackList(list);
  std::vector<int> order;
  TCalls clear, destroyed, setGone;
  clear.Then = [&](const TCalls::TCall&) { order.push_back(3); };
  setGone.Then = [&](const TCalls::TCall&) { order.push_back(2); };
  destroyed.Then = [&](const TCalls::TCall& c) {
    EXPECT_EQ(c.ListIndex, -1);
    order.push_back(4);
  };
  list->Subscribe(tnClearTrackList, clear.Event());
  list->Subscribe(tnDestroyTrackList, destroyed.Event());
  list->Sets(0)->Subscribe(tnDestroyTracks, 0, setGone.Event());
  const int live = TTrackList::LiveCount();
  delete list;
  EXPECT_EQ(order, (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(TTrackList::LiveCount(), live - 1);
  EXPECT_EQ(guest.TrackList(), nullptr);
}

// ---- subscriptions -------------------------------------------------------------

TEST(TrackListSubscribe, IndexArrayGivesSlotsAsTags) {
  TCalls view;
  TTrackList list;
  list.SetListCount(3);
  const int slots[] = {2, 0, 7};  // 7: no such set
  list.Subscribe(tnNewData, slots, view.Event());
  for (int i = 0; i < 3; ++i) Add(*list.Sets(i), {}, i);
  ASSERT_EQ(view.Calls.size(), 2u);
  EXPECT_EQ(view.Calls[0].Sender, list.Sets(0));
  EXPECT_EQ(view.Calls[0].Tag, 1);
  EXPECT_EQ(view.Calls[1].Sender, list.Sets(2));
  EXPECT_EQ(view.Calls[1].Tag, 0);

  // A new array replaces the old one.
  const int other[] = {1};
  list.Subscribe(tnNewData, other, view.Event());
  view.Calls.clear();
  for (int i = 0; i < 3; ++i) Add(*list.Sets(i), {}, i);
  ASSERT_EQ(view.Calls.size(), 1u);
  EXPECT_EQ(view.Calls[0].Sender, list.Sets(1));

  // Without an array: every set, tagged with its index.
  list.Subscribe(tnCaption, view.Event());
  view.Calls.clear();
  list.Sets(2)->SetCaption("x");
  ASSERT_EQ(view.Calls.size(), 1u);
  EXPECT_EQ(view.Calls[0].Tag, 2);
  list.Unsubscribe(tnCaption, view.Event());
  list.Sets(2)->SetCaption("y");
  EXPECT_EQ(view.Calls.size(), 1u);
}

TEST(TrackListSubscribe, ListKindsGoToTheList) {
  TCalls view;
  int published = 0;
  TTrackList list;
  list.SetListCount(1);
  list.OnViewUpdate = [&](TTrackList&) { ++published; };
  list.Subscribe(tnViewUpdate, view.Event());
  list.Subscribe(-1, view.Event());
  list.Subscribe(10, view.Event());
  list.NotifyViewUpdate();
  ASSERT_EQ(view.Calls.size(), 1u);
  EXPECT_EQ(view.Calls[0].Sender, &list);
  EXPECT_EQ(view.Calls[0].ListIndex, -1);
  EXPECT_EQ(view.Calls[0].Tag, 0);
  EXPECT_EQ(published, 1);
  list.Unsubscribe(tnViewUpdate, view.Event());
  list.NotifyViewUpdate();
  EXPECT_EQ(view.Calls.size(), 1u);
}

// ---- statistics levels ---------------------------------------------------------

TEST(TrackListChain, StatisticsLevelsFollowTheBusList) {
  TTrackList bus, level1, level2;
  bus.SetCaption("Bus");
  bus.SetListCount(2);
  bus.Sets(0)->SetTrackCount(2);
  bus.Sets(1)->SetTrackCount(1);
  bus.SetChainedTrackList(&level1);
  level1.SetChainedTrackList(&level2);

  EXPECT_EQ(bus.GetCaption(), "Bus");
  EXPECT_EQ(level1.GetCaption(), "Bus Statistics 1");
  EXPECT_EQ(level2.GetCaption(), "Bus Statistics 2");
  EXPECT_EQ(level2.SourceList(), &level1);
  ASSERT_EQ(level2.ListCount(), 2);
  EXPECT_EQ(level1.Sets(0)->TrackCount(), 6);
  EXPECT_EQ(level2.Sets(1)->TrackCount(), 3);
  EXPECT_EQ(level2.Sets(1)->SourceTracks(), level1.Sets(1));
  EXPECT_EQ(level2.Sets(1)->ChainDepth(), 2);

  // A scan found a third instrument.
  bus.SetListCount(3);
  bus.Sets(2)->SetTrackCount(1);
  ASSERT_EQ(level2.ListCount(), 3);
  EXPECT_EQ(level2.Sets(2)->TrackCount(), 3);

  bus.SetCaption("Line 1");
  EXPECT_EQ(level2.GetCaption(), "Line 1 Statistics 2");
  level1.SetAppendChainInfo(false);
  EXPECT_EQ(level1.GetCaption(), "Line 1");
  EXPECT_EQ(level1.Sets(0)->TrackName(0), "Track0");

  bus.SetStartTime(45000.5);
  EXPECT_EQ(level2.Sets(2)->Statistics().StartTime(), 45000.5);
}

TEST(TrackListChain, StatisticWordsComeFromTheLanguageFile) {
  TTempDir dir;
  const TIniFile lang(dir.File("German.LNG", "[TrackList]\nMin=Tief\nMax=Hoch\nAvg=Mittel\nStat=Statistik\n"));
  const TStatisticWords saved = StatisticWords();
  TTrackList::LoadStatisticWords(lang, "TrackList");
  TTrackList bus, level;
  bus.SetCaption("Bus");
  bus.SetListCount(1);
  bus.Sets(0)->SetTrackCount(1);
  bus.SetChainedTrackList(&level);
  EXPECT_EQ(level.GetCaption(), "Bus Statistik 1");
  EXPECT_EQ(level.Sets(0)->TrackName(1), "Track0 Hoch");
  StatisticWords() = saved;
}

TEST(TrackListChain, CyclesAreRefusedAndCutsStopTheFeed) {
  TTrackList bus, level1, level2;
  bus.SetListCount(1);
  bus.Sets(0)->SetTrackCount(1);
  bus.SetChainedTrackList(&level1);
  level1.SetChainedTrackList(&level2);
  EXPECT_THROW(level2.SetChainedTrackList(&bus), ETrackError);
  EXPECT_THROW(bus.SetChainedTrackList(&bus), ETrackError);
  EXPECT_EQ(level2.ChainedTrackList(), nullptr);

  bus.SetChainedTrackList(nullptr);
  EXPECT_FALSE(level1.IsStatistics());
  EXPECT_EQ(bus.Sets(0)->ChainedTracks(), nullptr);
  Add(*bus.Sets(0), {1}, 1.0);
  EXPECT_EQ(level1.Sets(0)->EntryCount(), 0);
}

TEST(TrackListChain, LevelTakenOverByAnotherList) {
  TTrackList first, second, level;
  first.SetListCount(2);
  second.SetListCount(1);
  second.Sets(0)->SetTrackCount(2);
  first.SetChainedTrackList(&level);
  level.SetDataSourceList(&second);  // through second's SetChainedTrackList
  EXPECT_EQ(first.ChainedTrackList(), nullptr);
  EXPECT_EQ(level.SourceList(), &second);
  ASSERT_EQ(level.ListCount(), 1);
  EXPECT_EQ(level.Sets(0)->SourceTracks(), second.Sets(0));
  EXPECT_EQ(level.Sets(0)->TrackCount(), 6);
  EXPECT_EQ(first.Sets(0)->ChainedTracks(), nullptr);
}

TEST(TrackListChain, DestroyedLevelLeavesNoDanglingLink) {
  TTrackList bus;
  bus.SetListCount(1);
  bus.Sets(0)->SetTrackCount(1);
  auto* level = new TTrackList;
  bus.SetChainedTrackList(level);
  auto* further = new TTrackList;
  level->SetChainedTrackList(further);
  delete level;
  EXPECT_EQ(bus.ChainedTrackList(), nullptr);
  EXPECT_EQ(further->DataSourceList(), nullptr);
  bus.SetListCount(2);  // would reach the freed level
  Add(*bus.Sets(0), {1}, 1.0);
  delete further;
}

// ---- memory --------------------------------------------------------------------

class TrackListMemory : public ::testing::Test {
protected:
  void TearDown() override { TTrackList::SetPhysicalMemoryQuery({}); }
};

TEST_F(TrackListMemory, CapacityComesFromThePhysicalMemory) {
  TTrackList list;
  std::vector<std::string> log;
  list.OnWrLogFile = [&](const std::string& line) { log.push_back(line); };
  list.CheckMemory();  // no sets: nothing to size
  EXPECT_TRUE(log.empty());

  list.SetListCount(2);
  list.Sets(0)->SetTrackCount(598);  // 2 x (8 + 4 x 598) = 4800 bytes per sample
  list.Sets(1)->SetTrackCount(598);
  Add(*list.Sets(1), {}, 1.0);
  TTrackList::SetPhysicalMemoryQuery([] { return uint64_t(16) << 20; });
  list.CheckMemory();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "TrackList: CheckMemory: PhysMem:16 UsableMem:8 EntrySum:4800 MaxCount:1747 UsedMem:8.0");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(list.Sets(i)->MaxEntryCount(), 1747);
    EXPECT_EQ(list.Sets(i)->AllocatedCount(), 1747);
  }
  EXPECT_EQ(list.Sets(1)->EntryCount(), 1);  // the recorded entry stays

  {
    TTrackList other;  // two live lists share the memory
    list.CheckMemory();
    EXPECT_EQ(list.Sets(0)->MaxEntryCount(), 873);
    EXPECT_EQ(list.Sets(1)->EntryCount(), 0);  // fewer entries than allocated: discarded
  }
  // Several gigabytes: the default capacity.
  TTrackList small;
  small.OnWrLogFile = list.OnWrLogFile;
  small.SetListCount(1);
  small.Sets(0)->SetTrackCount(1);
  TTrackList::SetPhysicalMemoryQuery([] { return uint64_t(8) << 30; });
  small.CheckMemory();
  EXPECT_EQ(small.Sets(0)->MaxEntryCount(), 50000);
  EXPECT_EQ(small.Sets(0)->AllocatedCount(), 50000);
  EXPECT_EQ(log.back(), "TrackList: CheckMemory: PhysMem:8192 UsableMem:4092 EntrySum:12 MaxCount:50000 UsedMem:0.6");

  // A machine with less than the reserve still records into one entry.
  TTrackList::SetPhysicalMemoryQuery([] { return uint64_t(4) << 20; });
  small.CheckMemory();
  EXPECT_EQ(small.Sets(0)->MaxEntryCount(), 1);
  Add(*small.Sets(0), {1}, 1.0);
  Add(*small.Sets(0), {2}, 2.0);
  EXPECT_EQ(small.Sets(0)->Entry(0).Values[0], 2.0f);
}

TEST_F(TrackListMemory, ChainedLevelIsSizedToo) {
  TTrackList bus, level;
  bus.SetListCount(1);
  bus.Sets(0)->SetTrackCount(1);
  bus.SetChainedTrackList(&level);
  TTrackList::SetPhysicalMemoryQuery([] { return uint64_t(16) << 20; });
  bus.CheckMemory();
  // 8 MiB over 2 lists; 12 and 20 bytes per sample.
  EXPECT_EQ(bus.Sets(0)->MaxEntryCount(), 50000);
  EXPECT_EQ(level.Sets(0)->AllocatedCount(), 50000);
}

TEST(TrackListPhysicalMemory, SystemFigureIsPlausible) {
  const uint64_t bytes = TTrackList::PhysicalMemory();
  EXPECT_GT(bytes, uint64_t(64) << 20);
}

// ---- searches ------------------------------------------------------------------

TEST(TrackListSearch, OneHintPerSet) {
  TTrackList list;
  list.SetListCount(2);
  for (double t : {1.0, 2.0, 3.0}) Add(*list.Sets(0), {}, t);
  std::vector<int> hints = {0, 0, 0};
  list.FindEntriesBefore(hints, 2.5);
  EXPECT_EQ(hints, (std::vector<int>{1, -1, -1}));
  list.FindEntriesAfter(hints, 2.5);
  EXPECT_EQ(hints, (std::vector<int>{2, -1, -1}));
}

// ---- file recording switch -----------------------------------------------------

TEST(TrackListSave, RecorderRunsWhileSaveIsOn) {
  struct TRecorder : TTrackListRecorder {
    explicit TRecorder(int& running) : Running(running) { ++Running; }
    ~TRecorder() override { --Running; }
    int& Running;
  };
  int running = 0;
  TTrackList::SetRecorderFactory([&](TTrackList&) { return std::make_unique<TRecorder>(running); });
  {
    TTrackList list;
    list.SetSave(true);
    list.SetSave(true);
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(running, 1);
    list.SetSave(false);
    EXPECT_EQ(running, 0);
    list.SetSave(true);
  }
  EXPECT_EQ(running, 0);  // the destruction finished the recording
  TTrackList::SetRecorderFactory({});
  TTrackList list;
  list.SetSave(true);
  EXPECT_FALSE(list.Save());
}

// ---- configuration -------------------------------------------------------------

class TrackListConfig : public ::testing::Test {
protected:
  void SetUp() override {
    TFormatProfile comma = TFormatProfile::Pinned();
    comma.DecimalSeparator = std::string(",");
    TFormatProfile::SetCurrent(comma);
  }
  void TearDown() override { TFormatProfile::SetCurrent(TFormatProfile::Pinned()); }

  // Three lists as the configuration creates them: named, then read.
  static std::vector<std::unique_ptr<TTrackList>> Load(TNexComponent& owner, const TIniFile& ini) {
    std::vector<std::unique_ptr<TTrackList>> lists;
    for (int i = 1; i <= 3; ++i) {
      lists.push_back(std::make_unique<TTrackList>(&owner));
      lists.back()->SetComponentName("TrackList" + std::to_string(i));
      lists.back()->ReadFromIni(ini, lists.back()->ComponentName());
    }
    return lists;
  }

  TTempDir dir_;
};

TEST_F(TrackListConfig, RoundTrip) {
  TNexComponent main;
  main.SetComponentName("MainForm");
  TTrackList bus(&main), level1(&main), level2(&main);
  bus.SetComponentName("TrackList1");
  level1.SetComponentName("TrackList2");
  level2.SetComponentName("TrackList3");
  bus.SetCaption("Line 1");
  bus.FileName = "/data/line1.trk";
  bus.SetListCount(2);
  TTracks& a = *bus.Sets(0);
  a.SetTrackCount(2);
  a.SetTrackName(0, "Head 1");
  a.SetScaleStr(0, DegF);
  a.SetTrackAlarms(0, {100.5f, 200, 300, 400.5f});
  a.SetDynRangeMax(0, 1832.5f);
  a.SetTolerance(1, 0.25f);
  a.AlarmCheck = true;
  TTracks& b = *bus.Sets(1);
  b.SetIndexMask({3, 1, 0});
  b.SetMaxEntryCount(1234);
  b.SetValueToStr(1, ValueToStrOf(3));
  bus.SetChainedTrackList(&level1);
  level1.SetInterval(60 * Second);
  level1.SetChainedTrackList(&level2);
  level2.SetInterval(3600 * Second);
  level2.SetUseSourceCaption(false);
  level2.SetAppendChainInfo(false);
  level2.SetCaption("Hourly");

  const std::string file = dir_.File("plant.cfg");
  {
    TIniFile ini(file);
    for (TTrackList* l : {&bus, &level1, &level2}) l->WriteToIni(ini, l->ComponentName());
  }
  const std::string text = ReadText(file);
  EXPECT_NE(text.find("Tracks1TrackAlarms0=100,5 200,0 300,0 400,5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nValueToStrType1=3\n"), std::string::npos);
  EXPECT_NE(text.find("Tracks2IndexMask=3 1 0\n"), std::string::npos);
  EXPECT_NE(text.find("[TrackList2]\nCaption=Line 1 Statistics 1\n"), std::string::npos);
  EXPECT_NE(text.find("Tracks1DataSourceOwner=TrackList1\nTracks1DataSource=Tracks1\n"), std::string::npos);

  TNexComponent main2;
  main2.SetComponentName("MainForm");
  const TIniFile ini(file);
  auto lists = Load(main2, ini);
  TTrackList& bus2 = *lists[0];
  TTrackList& l1 = *lists[1];
  TTrackList& l2 = *lists[2];

  EXPECT_EQ(bus2.ChainedTrackList(), &l1);
  EXPECT_EQ(l1.ChainedTrackList(), &l2);
  EXPECT_EQ(l2.ChainDepth(), 2);
  EXPECT_EQ(bus2.FileName, "/data/line1.trk");
  for (size_t i = 0; i < 3; ++i) {
    const TTrackList& before = i == 0 ? bus : i == 1 ? level1 : level2;
    const TTrackList& after = *lists[i];
    EXPECT_EQ(after.GetCaption(), before.GetCaption()) << i;
    EXPECT_EQ(after.Interval(), before.Interval());
    EXPECT_EQ(after.UseSourceCaption(), before.UseSourceCaption());
    ASSERT_EQ(after.ListCount(), 2);
    for (int s = 0; s < 2; ++s) {
      const TTracks& x = *before.Sets(s);
      const TTracks& y = *after.Sets(s);
      EXPECT_EQ(y.Caption(), x.Caption());
      ASSERT_EQ(y.TrackCount(), x.TrackCount());
      EXPECT_EQ(y.IndexMask(), x.IndexMask());
      EXPECT_EQ(y.MaxEntryCount(), x.MaxEntryCount());
      EXPECT_EQ(y.AlarmCheck, x.AlarmCheck);
      EXPECT_EQ(y.ChainDepth(), x.ChainDepth());
      EXPECT_EQ(y.Statistics().Interval(), x.Statistics().Interval());
      EXPECT_EQ(y.Statistics().TripleInput(), x.Statistics().TripleInput());
      for (int k = 0; k < x.TrackCount(); ++k) {
        EXPECT_EQ(y.TrackName(k), x.TrackName(k)) << i << s << k;
        EXPECT_EQ(y.ScaleStr(k), x.ScaleStr(k));
        EXPECT_EQ(y.DynRangeMax(k), x.DynRangeMax(k));
        EXPECT_EQ(y.DynRangeMin(k), x.DynRangeMin(k));
        EXPECT_EQ(y.Tolerance(k), x.Tolerance(k));
        EXPECT_EQ(y.TrackAlarms(k), x.TrackAlarms(k)) << i << s << k;
        // The formatter key has no set prefix: the last set of a section
        // decides (stored configurations are written so).
        if (s == 1) {
          EXPECT_EQ(y.ValueToStr(k), x.ValueToStr(k));
        }
      }
    }
  }

  // The restored chain records.
  Add(*bus2.Sets(1), {1, 2, 3, 4}, 45000.5);
  EXPECT_EQ(l1.Sets(1)->Statistics().SampleCount(), 1);
}

TEST_F(TrackListConfig, BadValuesEndTheReadingWithAClearError) {
  struct TCase {
    const char* Key;
    const char* Value;
    const char* Message;
  };
  const TCase cases[] = {
      {"Tracks1TrackAlarms0", "20 30 x 80", "'20 30 x 80' does not hold four numbers (Tracks1TrackAlarms0)"},
      {"Tracks1TrackAlarms0", "20 30 70", "'20 30 70' does not hold four numbers (Tracks1TrackAlarms0)"},
      {"Tracks1IndexMask", "0 1x", "'1x' is not a valid integer value (Tracks1IndexMask)"},
      {"Tracks1MaxEntryCount", "200000000", "MaxEntryCount limited to 134217727"},
      {"Tracks1MaxEntryCount", "0", "MaxEntryCount must be at least 1"},
  };
  for (const TCase& c : cases) {
    const std::string file = dir_.File("bad.cfg", std::string("[TrackList1]\nListCount=1\nTracks1TrackCount=2\n") +
                                                     c.Key + "=" + c.Value + "\n");
    TTrackList list;
    list.SetComponentName("TrackList1");
    try {
      list.ReadFromIni(TIniFile(file), "TrackList1");
      ADD_FAILURE() << c.Key << "=" << c.Value;
    } catch (const ETrackError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST_F(TrackListConfig, MissingAlarmLimitsKeepTheCurrentOnes) {
  const std::string file =
      dir_.File("old.cfg",
                "[TrackList1]\nListCount=1\nTracks1TrackCount=2\nTracks1TrackAlarms1=1,5 2 3 4\n"
                "Tracks1ScaleStr0=\xC2\xB0" "F\n");
  TTrackList list;
  list.SetComponentName("TrackList1");
  list.ReadFromIni(TIniFile(file), "TrackList1");
  TTracks& t = *list.Sets(0);
  // Track 0 keeps the defaults; track 1 as stored.
  EXPECT_FLOAT_EQ(t.TrackAlarms(0)[0], 20.0f);
  EXPECT_EQ(t.TrackAlarms(1), (TTrackAlarms{1.5f, 2, 3, 4}));
  EXPECT_EQ(t.ValueToStr(0), ValueToStrOf(6));
  EXPECT_EQ(t.MaxEntryCount(), 50000);
  EXPECT_EQ(t.TrackName(1), "");  // a missing name is empty
}
