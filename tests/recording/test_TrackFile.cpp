#include "recording/TrackFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "recording/FileNames.h"
#include "recording/IniFile.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

// Expected file contents, field by field.
struct TByteBuilder {
  TBytes b;
  TByteBuilder& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  TByteBuilder& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  TByteBuilder& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  TByteBuilder& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
  TByteBuilder& f64(double v) {
    const uint64_t x = std::bit_cast<uint64_t>(v);
    return u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(x >> 32));
  }
  TByteBuilder& raw(std::string_view s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  TByteBuilder& text(std::string_view cp1252) { return u8(static_cast<uint8_t>(cp1252.size())).raw(cp1252); }
  TByteBuilder& zeros(size_t n) {
    b.resize(b.size() + n, 0);
    return *this;
  }
  // Pads the record that started at `start` to `size` bytes.
  TByteBuilder& padTo(size_t start, size_t size) { return zeros(start + size - b.size()); }
};

struct TSetLayout {
  std::string caption;
  std::vector<std::string> names;
};

class TrackFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vindrel-trk-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "rec.trk").string();
    TFormatProfile::SetCurrent(TFormatProfile::Pinned());
    InstallTrackFileRecorder(dir_.string());
  }
  void TearDown() override {
    TTrackList::SetRecorderFactory(nullptr);
    fs::remove_all(dir_);
  }

  std::unique_ptr<TTrackList> makeList(const std::string& caption, const std::vector<TSetLayout>& sets) {
    auto list = std::make_unique<TTrackList>();
    list->SetCaption(caption);
    list->FileName = path_;
    list->OnWrLogFile = [this](const std::string& line) { log_ += line + "\n"; };
    list->SetListCount(static_cast<int>(sets.size()));
    for (size_t p = 0; p < sets.size(); ++p) {
      TTracks& t = *list->Sets(static_cast<int>(p));
      t.SetCaption(sets[p].caption);
      t.SetTrackCount(static_cast<int>(sets[p].names.size()));
      for (size_t q = 0; q < sets[p].names.size(); ++q) t.SetTrackName(static_cast<int>(q), sets[p].names[q]);
    }
    return list;
  }

  TBytes bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    return TBytes(s.begin(), s.end());
  }
  void put(const std::string& path, const TBytes& b) const {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }

  int load(TTrackList& list, const std::string& path) {
    list.FileName = path;
    return list.LoadFromFile();
  }

  fs::path dir_;
  std::string path_;
  std::string log_;
};

constexpr double kDay = 45351.0;  // 2024-02-29
double at(int second) { return kDay + second / 86400.0; }

}  // namespace

// The list «L» with the sets «A» (2 tracks) and «BB» (3 tracks).
TEST_F(TrackFileTest, ExampleFileMatchesTheLayoutByteForByte) {
  auto list = makeList("L", {{"A", {"T0", "Temp1"}}, {"BB", {"a", "b", "c"}}});
  TTracks& a = *list->Sets(0);
  TTracks& bb = *list->Sets(1);
  a.SetScaleStr(0,
                "\xC2\xB0"
                "C");  // °C
  a.SetDynRangeMax(0, 1000.0f);
  a.SetDynRangeMin(0, -50.0f);
  a.Statistics().SetInterval(1.0 / 1440);
  const float a0[] = {1.5f, 2.5f}, a1[] = {3.0f, 4.0f}, a2[] = {-1.0f, 0.25f}, b0[] = {7.0f, 8.0f, 9.0f};
  a.AddEntry(a0, at(0));
  bb.AddEntry(b0, at(1));
  a.AddEntry(a1, at(2));
  a.AddEntry(a2, at(3));
  ASSERT_EQ(list->SaveToFile(), tfOk);

  const float big = 2147483648.0f, small = -2147483648.0f;
  TByteBuilder x;
  x.u8(22).raw("Track Recording File").u8(0x1A).u8(0x00).zeros(5);
  x.u32(2).u32(40 + 3).u16(43).zeros(2);  // S, first set header at 43, H = 41 + 2
  x.raw("L").u8(0x00).u8(0x1A);
  size_t s = x.b.size();
  x.u32(2).u16(21 + 5).u16(16).f64(1.0 / 1440).f64(at(0)).f64(at(3)).u32(3).text("A").padTo(s, 43);
  s = x.b.size();
  x.u32(3).u16(21 + 1).u16(20).f64(0.0).f64(at(1)).f64(at(1)).u32(1).text("BB").padTo(s, 43);
  s = x.b.size();
  x.f32(1000.0f)
      .f32(-50.0f)
      .text(
          "\xB0"
          "C")
      .padTo(s, 19)
      .text("T0")
      .padTo(s, 26);
  s = x.b.size();
  x.f32(big).f32(small).text("").padTo(s, 19).text("Temp1").padTo(s, 26);
  for (const char* name : {"a", "b", "c"}) {
    s = x.b.size();
    x.f32(big).f32(small).text("").padTo(s, 19).text(name).padTo(s, 22);
  }
  // Entry i of every set, pass by pass: (0,0), (1,0), (0,1), (0,2).
  x.u16(0).f64(at(0)).f32(1.5f).f32(2.5f);
  x.u16(1).f64(at(1)).f32(7.0f).f32(8.0f).f32(9.0f);
  x.u16(0).f64(at(2)).f32(3.0f).f32(4.0f);
  x.u16(0).f64(at(3)).f32(-1.0f).f32(0.25f);
  EXPECT_EQ(bytes(path_), x.b);
}

TEST_F(TrackFileTest, SaveAndLoadRoundTripIsBitExact) {
  auto list =
      makeList("Line \xC3\xA4 1", {{"Pyro 1", {"Object", "Ambient"}}, {"Pyro 2", {"T"}}, {"Empty", {}}});
  list->FileMemo = {"first comment", "", "Zeile \xC2\xB0 3"};
  TTracks& s0 = *list->Sets(0);
  s0.SetScaleStr(0,
                 "\xC2\xB0"
                 "F");
  s0.SetScaleStr(1, "mA");
  s0.SetDynRangeMax(1, 20.0f);
  s0.SetDynRangeMin(1, 4.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> values = {
      {0.1f, -999.9f}, {3.4e38f, 1e-40f}, {-0.0f, nan}, {25.34f, 9999.0f}};
  for (size_t i = 0; i < values.size(); ++i) s0.AddEntry(values[i], kDay + i * 0.123456789);
  const float t0[] = {42.0f};
  list->Sets(1)->AddEntry(t0, 0.5);
  ASSERT_EQ(list->SaveToFile(), tfOk);

  TTrackList loaded;
  ASSERT_EQ(load(loaded, path_), tfOk);
  EXPECT_EQ(loaded.Caption(), "Line \xC3\xA4 1");
  EXPECT_EQ(loaded.FileMemo, list->FileMemo);
  ASSERT_EQ(loaded.ListCount(), 3);
  for (int p = 0; p < 3; ++p) {
    const TTracks& a = *list->Sets(p);
    const TTracks& b = *loaded.Sets(p);
    SCOPED_TRACE(p);
    EXPECT_EQ(b.Caption(), a.Caption());
    ASSERT_EQ(b.TrackCount(), a.TrackCount());
    for (int q = 0; q < a.TrackCount(); ++q) {
      EXPECT_EQ(b.TrackName(q), a.TrackName(q));
      EXPECT_EQ(b.ScaleStr(q), a.ScaleStr(q));
      EXPECT_EQ(b.DynRangeMax(q), a.DynRangeMax(q));
      EXPECT_EQ(b.DynRangeMin(q), a.DynRangeMin(q));
    }
    ASSERT_EQ(b.EntryCount(), a.EntryCount());
    for (int i = 0; i < a.EntryCount(); ++i) {
      const TTrackEntry ea = a.Entry(i), eb = b.Entry(i);
      EXPECT_EQ(std::bit_cast<uint64_t>(eb.Time), std::bit_cast<uint64_t>(ea.Time));
      EXPECT_EQ(std::memcmp(ea.Values.data(), eb.Values.data(), ea.Values.size_bytes()), 0) << "entry " << i;
    }
  }
  double first = 0, last = 0;
  ASSERT_TRUE(TrackListTimeSpan(loaded, first, last));
  EXPECT_EQ(first, 0.5);
  EXPECT_EQ(last, kDay + 3 * 0.123456789);
}

TEST_F(TrackFileTest, LoadedListRaisesNoAlarms) {
  auto list = makeList("L", {{"A", {"T"}}});
  for (float v : {10.0f, 50.0f, 90.0f}) list->Sets(0)->AddEntry(std::span<const float>(&v, 1), kDay);
  ASSERT_EQ(list->SaveToFile(), tfOk);

  int alarms = 0;
  TTrackList loaded;
  loaded.OnAlarmStatusChanged = [&](TTracks&, int, TAlarmStatus) { ++alarms; };
  loaded.SetListCount(1);  // a set that already took the handler
  ASSERT_EQ(load(loaded, path_), tfOk);
  EXPECT_EQ(loaded.Sets(0)->EntryCount(), 3);
  EXPECT_EQ(alarms, 0);
}

TEST_F(TrackFileTest, DamagedFilesAreRejectedOrEndTheRecordsCleanly) {
  auto list = makeList("L", {{"A", {"T0", "Temp1"}}, {"BB", {"a", "b", "c"}}});
  for (int i = 0; i < 3; ++i) {
    const float v[] = {float(i), float(i) + 0.5f, 0.0f};
    list->Sets(0)->AddEntry(v, at(i));
    list->Sets(1)->AddEntry(v, at(i));
  }
  ASSERT_EQ(list->SaveToFile(), tfOk);
  const TBytes good = bytes(path_);
  // Offsets of the example layout: set headers at 43 (H 43), descriptors at
  // 129 (set 0: D 26, set 1: D 22), records from 247 (18 and 22 bytes).
  const size_t set0 = 43, set1 = 86, desc0 = 129, records = 247;
  ASSERT_EQ(good.size(), records + 3 * (18 + 22));

  auto patched = [&](size_t offset, std::initializer_list<uint8_t> b) {
    TBytes f = good;
    for (uint8_t byte : b) f.at(offset++) = byte;
    return f;
  };
  struct Case {
    const char* name;
    TBytes file;
  } rejected[] = {
      {"signature", patched(1, {'t'})},
      {"cut in the header", TBytes(good.begin(), good.begin() + 30)},
      {"cut in the set headers", TBytes(good.begin(), good.begin() + 100)},
      {"cut in the descriptors", TBytes(good.begin(), good.begin() + 200)},
      {"negative set count", patched(28, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"set count beyond the file", patched(28, {0x00, 0x10, 0x00, 0x00})},
      {"set header offset beyond the file", patched(32, {0x00, 0x00, 0x10, 0x00})},
      {"set header offset without text block", patched(32, {40, 0, 0, 0})},
      {"set header size above 296", patched(36, {0x29, 0x01})},
      {"set header size below its fields", patched(36, {20, 0})},
      {"text block without its end", patched(42, {'x'})},
      {"huge track count", patched(set0, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"entry size not 8 + 4T", patched(set0 + 6, {20, 0})},
      {"descriptor size above 276", patched(set1 + 4, {0x15, 0x01})},
      {"descriptor size below its fields", patched(set1 + 4, {10, 0})},
      {"caption longer than the set header", patched(set0 + 36, {10})},
      {"scale string above 10", patched(desc0 + 8, {11})},
      {"name longer than the descriptor", patched(desc0 + 19, {7})},
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(c.name);
    put(path_, c.file);
    TTrackList loaded;
    loaded.SetListCount(2);
    EXPECT_EQ(load(loaded, path_), tfNoTrackFile);
    EXPECT_EQ(loaded.ListCount(), 0);
  }

  struct RecordCase {
    const char* name;
    TBytes file;
    int entries0, entries1;
  } cut[] = {
      {"intact", good, 3, 3},
      {"unknown set index in the fourth record", patched(records + 40 + 18, {5, 0}), 2, 1},
      {"short final record", TBytes(good.begin(), good.end() - 3), 3, 2},
      {"a set index cut short", TBytes(good.begin(), good.end() - 21), 3, 2},
      {"no records", TBytes(good.begin(), good.begin() + records), 0, 0},
      {"a NaN time", patched(records + 80 + 2, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}), 2, 3},
      {"an infinite time", patched(records + 80 + 18 + 2, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}), 3, 2},
  };
  for (const RecordCase& c : cut) {
    SCOPED_TRACE(c.name);
    put(path_, c.file);
    TTrackList loaded;
    ASSERT_EQ(load(loaded, path_), tfOk);
    ASSERT_EQ(loaded.ListCount(), 2);
    EXPECT_EQ(loaded.Sets(0)->EntryCount(), c.entries0);
    EXPECT_EQ(loaded.Sets(1)->EntryCount(), c.entries1);
    if (c.entries0 > 0) {
      EXPECT_EQ(loaded.Sets(0)->Entry(c.entries0 - 1).Values[1], c.entries0 - 0.5f);
    }
  }

  TTrackList missing;
  EXPECT_EQ(load(missing, (dir_ / "none.trk").string()), tfOpenFailed);
}

// Loading keeps what sets of the default capacity keep when fed every record
// in file order, with a record of an unknown set late in the file.
// What the open dialog's preview may be pointed at: refused, never waited on.
TEST_F(TrackFileTest, FifoAndDevicesAreNoTrackFiles) {
  const fs::path fifo = dir_ / "fifo.trk", zero = dir_ / "zero.trk";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  for (const fs::path& p : {fifo, zero}) {
    TTrackFile file(p.string());
    EXPECT_EQ(file.ReadHeader(), tfNoTrackFile) << p;
  }
}

TEST_F(TrackFileTest, LoadKeepsTheNewestRecordsOfEachSet) {
  struct Case {
    const char* name;
    int tracks1;
    bool badRecordEnds;  // records of several sizes cannot be told apart after it
  } cases[] = {{"one entry size", 2, false}, {"two entry sizes", 3, true}};
  constexpr int kRecords = 150000, kBad = 140000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTrackFile file(path_);
    file.Sets.resize(2);
    file.Sets[0].Tracks.resize(2);
    file.Sets[1].Tracks.resize(c.tracks1);
    ASSERT_EQ(file.WriteHeader(), tfOk);
    auto setOf = [](int i) { return i % 5 < 3 ? 0 : 1; };
    uint64_t badOffset = file.RecordsOffset();
    for (int i = 0; i < kRecords; ++i) {
      const float v[] = {float(i), 0.5f * i, -1.0f * i};
      ASSERT_EQ(file.WriteRecord(setOf(i), at(i), v), tfOk);
      if (i < kBad) badOffset += 2 + file.Sets[setOf(i)].EntrySize();
    }
    ASSERT_EQ(file.RewriteSetHeaders(), tfOk);
    TBytes b = bytes(path_);
    b[badOffset] = 7;
    put(path_, b);

    TTrackList expected;
    expected.SetListCount(2);
    expected.Sets(0)->SetTrackCount(2);
    expected.Sets(1)->SetTrackCount(c.tracks1);
    for (int i = 0; i < (c.badRecordEnds ? kBad : kRecords); ++i) {
      const float v[] = {float(i), 0.5f * i, -1.0f * i};
      if (i != kBad) expected.Sets(setOf(i))->AddEntry(v, at(i));
    }
    TTrackList loaded;
    ASSERT_EQ(load(loaded, path_), tfOk);
    for (int p = 0; p < 2; ++p) {
      const TTracks& want = *expected.Sets(p);
      const TTracks& got = *loaded.Sets(p);
      ASSERT_EQ(got.EntryCount(), want.EntryCount()) << "set " << p;
      for (int k = 0; k < want.EntryCount(); ++k) {
        ASSERT_EQ(got.Entry(k).Time, want.Entry(k).Time) << "set " << p << " entry " << k;
        ASSERT_TRUE(std::equal(want.Entry(k).Values.begin(), want.Entry(k).Values.end(),
                               got.Entry(k).Values.begin()));
      }
    }
  }
}

TEST_F(TrackFileTest, SaveToFileReportsFailures) {
  auto list = makeList("L", {{"A", {"T"}}});
  list->FileName.clear();
  EXPECT_EQ(list->SaveToFile(), tfWriteFailed);
  list->FileName = (dir_ / "missing" / "x.trk").string();
  EXPECT_EQ(list->SaveToFile(), tfCreateFailed);
}

// A save into a file system that fills keeps the recording that was there.
TEST_F(TrackFileTest, FailedSaveKeepsTheFileThatWasThere) {
  auto list = makeList("L", {{"A", {"T"}}});
  const float v[] = {1.0f};
  for (int i = 0; i < 10; ++i) list->Sets(0)->AddEntry(v, at(i));
  ASSERT_EQ(list->SaveToFile(), tfOk);
  const TBytes old = bytes(path_);
  for (int i = 10; i < 5000; ++i) list->Sets(0)->AddEntry(v, at(i));

  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit unlimited = limit;
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = old.size() + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const int result = list->SaveToFile();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
  signal(SIGXFSZ, oldSignal);

  EXPECT_EQ(result, tfWriteFailed);
  EXPECT_EQ(bytes(path_), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "no temporary file left";

  ASSERT_EQ(list->SaveToFile(), tfOk);
  TTrackFile file(path_);
  ASSERT_EQ(file.ReadHeader(), tfOk);
  EXPECT_EQ(file.Sets[0].Count, 5000);
  EXPECT_EQ(fs::file_size(path_), file.RecordsOffset() + 5000u * 14u);
}

TEST_F(TrackFileTest, ContinuousRecordingAppendsAndCountsAtStop) {
  auto list = makeList("Bus", {{"A", {"T0", "T1"}}, {"B", {"U"}}});
  const float before[] = {1.0f, 2.0f};
  list->Sets(0)->AddEntry(before, at(0));  // recorded before: not in the file
  list->SetSave(true);
  ASSERT_TRUE(list->Save());
  for (int i = 1; i <= 5; ++i) {
    const float v[] = {float(i), float(-i)};
    list->Sets(i % 2)->AddEntry(v, at(i));
  }
  {
    TTrackFile during(path_);
    ASSERT_EQ(during.ReadHeader(), tfOk);
    EXPECT_EQ(during.Sets[0].Count, 0);  // what a crash leaves
  }
  list->SetSave(false);
  EXPECT_FALSE(list->Save());

  TTrackFile file(path_);
  ASSERT_EQ(file.ReadHeader(), tfOk);
  EXPECT_EQ(file.Sets[0].Count, 2);
  EXPECT_EQ(file.Sets[1].Count, 3);
  EXPECT_EQ(file.Sets[0].FirstTime, at(2));
  EXPECT_EQ(file.Sets[0].LastTime, at(4));
  std::vector<int> order;
  while (file.ReadRecord() == tfOk) order.push_back(file.RecordSet());
  EXPECT_EQ(order, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(TrackFileTest, RestartedRecordingNeverReplacesAFile) {
  const TBytes old = {'k', 'e', 'e', 'p'};
  put(path_, old);
  auto list = makeList("Bus: 1/2", {{"A", {"T"}}});
  list->SetSave(true);  // as a configuration saved while recording does
  ASSERT_TRUE(list->Save());
  EXPECT_EQ(bytes(path_), old);
  const std::string fresh = list->FileName;
  EXPECT_NE(fresh, path_);
  EXPECT_EQ(fs::path(fresh).parent_path(), dir_);
  EXPECT_EQ(fs::path(fresh).filename().string().rfind("Bus_ 1_2 ", 0), 0u) << fresh;
  EXPECT_NE(log_.find("exists"), std::string::npos) << log_;
  list->SetSave(false);

  // Again, within the same second: another fresh name.
  list->FileName = path_;
  list->SetSave(true);
  ASSERT_TRUE(list->Save());
  EXPECT_NE(list->FileName, fresh);
  EXPECT_NE(list->FileName, path_);
  list->SetSave(false);
  TTrackFile check(fresh);
  EXPECT_EQ(check.ReadHeader(), tfOk);
}

TEST_F(TrackFileTest, FailedStartIsReportedAndLeavesSaveOff) {
  std::vector<std::string> failures;
  InstallTrackFileRecorder(dir_.string(), [&failures](const std::string& file, const std::string& reason) {
    failures.push_back(file + " | " + reason);
  });
  auto list = makeList("Bus", {{"A", {"T"}}});
  list->FileName = (dir_ / "missing" / "x.trk").string();
  list->SetSave(true);
  EXPECT_FALSE(list->Save());
  EXPECT_NE(log_.find("x.trk"), std::string::npos) << log_;
  EXPECT_NE(log_.find("cannot be created: No such file or directory"), std::string::npos) << log_;
  EXPECT_EQ(std::count(log_.begin(), log_.end(), '\n'), 1) << log_;
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], list->FileName + " | cannot be created: No such file or directory; recording is off");
}

// The owner hears of the first failed append, then once a minute while
// appends keep failing; every entry that could not be appended is counted.
TEST_F(TrackFileTest, FailedAppendsReachTheOwnerOnceAMinute) {
  std::vector<std::string> failures;
  InstallTrackFileRecorder(dir_.string(), [&failures](const std::string& file, const std::string& reason) {
    failures.push_back(fs::path(file).filename().string() + " | " + reason);
  });
  auto list = makeList("Bus", {{"A", {"T"}}});
  list->SetSave(true);
  ASSERT_TRUE(list->Save());
  const auto& recorder = static_cast<const TTrackFileRecorder&>(*list->TrackFile());
  const float v[] = {1.0f};
  list->Sets(0)->AddEntry(v, at(0));
  EXPECT_TRUE(failures.empty());

  fs::remove(path_);  // a pulled stick, a deleted file
  for (int second : {1, 30, 60, 62, 63, 125}) list->Sets(0)->AddEntry(v, at(second));
  EXPECT_EQ(recorder.LostSamples(), 6);
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "rec.trk | cannot be opened: No such file or directory; 1 sample lost",
                          "rec.trk | cannot be opened: No such file or directory; 4 samples lost",
                          "rec.trk | cannot be opened: No such file or directory; 6 samples lost",
                      }));
  EXPECT_NE(log_.find("4 samples lost"), std::string::npos) << log_;
  list->SetSave(false);
}

// The recordings in the folder, each loaded, in the order of their records.
std::vector<std::unique_ptr<TTrackList>> LoadRecordings(const fs::path& dir) {
  std::vector<std::unique_ptr<TTrackList>> lists;
  for (const auto& e : fs::directory_iterator(dir)) {
    lists.push_back(std::make_unique<TTrackList>());
    lists.back()->FileName = e.path().string();
    EXPECT_EQ(lists.back()->LoadFromFile(), tfOk) << e.path();
  }
  auto first = [](const TTrackList& l) {
    double a = 0, b = 0;
    return TrackListTimeSpan(l, a, b) ? a : 0.0;
  };
  std::sort(lists.begin(), lists.end(), [&](const auto& a, const auto& b) { return first(*a) < first(*b); });
  return lists;
}

// Captions of a loaded recording's sets with their entries' first values.
std::string Describe(const TTrackList& list) {
  std::string out;
  for (int p = 0; p < list.ListCount(); ++p) {
    const TTracks& t = *list.Sets(p);
    out += (p ? " " : "") + t.Caption() + ":" + std::to_string(t.TrackCount());
    for (int k = 0; k < t.EntryCount(); ++k) out += "," + std::to_string(static_cast<int>(t.Entry(k).Values[0]));
  }
  return out;
}

// Whatever changes the sets under a running recording, each entry lands in a
// file whose header describes its set as it was when the entry came.
TEST_F(TrackFileTest, ChangedSetsContinueInANewFile) {
  std::vector<std::string> notes;
  InstallTrackFileRecorder(dir_.string(), {}, [&notes](const std::string& text) { notes.push_back(text); });
  auto list = makeList("Bus", {{"A", {"T0", "T1"}}, {"B", {"U"}}});
  list->SetSave(true);
  const float v1[] = {1.0f, 0.0f, 0.0f}, v2[] = {2.0f, 0.0f, 0.0f}, v3[] = {3.0f, 0.0f, 0.0f},
              v4[] = {4.0f, 0.0f, 0.0f}, v5[] = {5.0f, 0.0f, 0.0f}, v6[] = {6.0f, 0.0f, 0.0f};
  list->Sets(0)->AddEntry(v1, at(1));
  list->Sets(0)->SetTrackCount(3);  // a burst mode switched on
  list->Sets(0)->AddEntry(v2, at(2));
  list->Sets(1)->AddEntry(v3, at(3));
  // Shrunk and grown again: the set made anew is recorded too.
  list->SetListCount(1);
  list->SetListCount(2);
  list->Sets(1)->SetCaption("C");
  list->Sets(1)->SetTrackCount(1);
  list->NotifyViewUpdate();
  list->Sets(1)->AddEntry(v4, at(4));
  list->Sets(0)->AddEntry(v5, at(5));
  list->Sets(1)->SetCaption("D");  // another instrument in that place
  list->Sets(1)->AddEntry(v6, at(6));
  list->SetSave(false);

  const auto files = LoadRecordings(dir_);
  std::vector<std::string> seen;
  for (const auto& f : files) seen.push_back(Describe(*f));
  EXPECT_EQ(seen, (std::vector<std::string>{"A:2,1 B:1", "A:3,2 B:1,3", "A:3,5 C:1,4", "A:3 D:1,6"}));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("the sets of the list changed"), std::string::npos) << notes[0];
  EXPECT_EQ(list->FileName, files.back()->FileName);
  for (const auto& f : files) {
    TTrackFile header(f->FileName);
    ASSERT_EQ(header.ReadHeader(), tfOk);
    int counted = 0;
    for (const TTrackFileSet& set : header.Sets) counted += set.Count;
    int loaded = 0;
    for (int p = 0; p < f->ListCount(); ++p) loaded += f->Sets(p)->EntryCount();
    EXPECT_EQ(counted, loaded) << "headers of a finished file count its records";
  }
}

// A recording process killed in the middle loses nothing it had recorded.
TEST_F(TrackFileTest, RecordingKilledMidwayLoadsEveryRecord) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto list = makeList("Bus", {{"A", {"T0", "T1"}}, {"B", {"U"}}});
    list->SetSave(true);
    if (!list->Save()) _exit(2);
    for (int i = 0;; ++i) {
      const float v[] = {float(i), float(-i)};
      list->Sets(i % 2)->AddEntry(v, at(i));
      const char c = 1;
      if (write(fds[1], &c, 1) != 1) _exit(3);
      usleep(100);
    }
  }
  close(fds[1]);
  // Each byte from the child follows one recorded entry.
  constexpr int kRecorded = 300;
  int seen = 0;
  char buf[64];
  for (ssize_t n = 1; seen < kRecorded && n > 0; seen += static_cast<int>(std::max<ssize_t>(n, 0)))
    n = read(fds[0], buf, std::min<int>(sizeof buf, kRecorded - seen));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_GE(seen, kRecorded) << "the recording child ended early";
  ASSERT_TRUE(WIFSIGNALED(status));

  TTrackFile header(path_);
  ASSERT_EQ(header.ReadHeader(), tfOk);
  EXPECT_EQ(header.Sets[0].Count, 0);
  EXPECT_EQ(header.Sets[1].Count, 0);
  header.Close();

  TTrackList loaded;
  ASSERT_EQ(load(loaded, path_), tfOk);
  const int total = loaded.Sets(0)->EntryCount() + loaded.Sets(1)->EntryCount();
  EXPECT_GE(total, kRecorded);
  for (int p = 0; p < 2; ++p) {
    const TTracks& t = *loaded.Sets(p);
    for (int k = 0; k < t.EntryCount(); ++k) {
      const int i = 2 * k + p;
      ASSERT_EQ(t.Entry(k).Time, at(i));
      ASSERT_EQ(t.Entry(k).Values[0], float(i));
    }
  }
  // The span comes from what was loaded: the cut-off headers hold no counts.
  double first = 0, last = 0;
  ASSERT_TRUE(TrackListTimeSpan(loaded, first, last));
  EXPECT_EQ(first, at(0));
  EXPECT_EQ(last, at(total - 1));
}

TEST(TrackFileNames, SanitizeAndRecordingNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Line 1", "Line 1"},
      {"a/b\\c", "a_b_c"},
      {"../../etc/passwd", "____etc_passwd"},
      {"C:*?\"<>|", "C_______"},
      {"tab\there\x01", "tab_here_"},
      {"", "_"},
      {".", "_"},
      {"x..y", "x_y"},
      {"25 \xC2\xB0"
       "C",
       "25 \xC2\xB0"
       "C"},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeFileName(c.in), c.out) << c.in;

  const double t = kDay + (13 * 3600 + 5 * 60 + 9) / 86400.0;
  EXPECT_EQ(RecordingFileName("/data/Recordings", "Bus 1/2", t, TFormatProfile::Pinned()),
            "/data/Recordings/Bus 1_2 29_02_2024 13_05_09.trk");
  // A long caption is cut, at a whole character; the stamp and the extension stay.
  std::string longCaption = "x";
  for (int i = 0; i < 200; ++i) longCaption += "\xC2\xB0";
  const std::string name = RecordingFileName("", longCaption, t, TFormatProfile::Pinned());
  EXPECT_LE(name.size(), 255u - 12u);
  EXPECT_TRUE(name.ends_with("\xC2\xB0 29_02_2024 13_05_09.trk")) << name;
  EXPECT_TRUE(IsValidUtf8(name));
}

TEST(TrackFileDurations, TextAndBack) {
  const TFormatProfile pinned = TFormatProfile::Pinned();
  struct Case {
    double days;
    const char* text;
  } cases[] = {
      {0.0, "00:00:00"},       {1.0 / 1440, "00:01:00"}, {1.5, "36:00:00"},
      {99.9 / 24, "99:54:00"}, {100.0 / 24, "99:59:59"}, {30.0, "99:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationToText(c.days, pinned), c.text) << c.days;
  TFormatProfile dots = pinned;
  dots.TimeSeparator = ".";
  EXPECT_EQ(DurationToText((3600 + 2 * 60 + 3) / 86400.0, dots), "01.02.03");

  struct Parse {
    const char* text;
    bool ok;
    double seconds;
  } parses[] = {
      {"01:02:03", true, 3723},    {"::1:00", true, 3600},
      {"25:00:00", true, 90000},   {"00:00:01,5", true, 1.5},
      {"00:00:01,25", true, 1.25}, {"1:2", true, 3720},
      {"12", true, 43200},         {"xx", false, 0},
      {"01:61:00", false, 0},      {"01:02:03 x", false, 0},
  };
  for (const Parse& p : parses) {
    double days = -1;
    EXPECT_EQ(TextToDuration(p.text, days, pinned), p.ok) << p.text;
    if (p.ok) {
      EXPECT_NEAR(days * 86400, p.seconds, 1e-6) << p.text;
    }
  }
}
