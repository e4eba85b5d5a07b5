#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/Diagnostic.h"
#include "views/ListStringGrid.h"
#include "ViewsTestSupport.h"

namespace {

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  return lines;
}

size_t Fields(const std::string& line) { return static_cast<size_t>(std::count(line.begin(), line.end(), '\t')); }

class DiagnosticTest : public testing::Test {
protected:
  void SetUp() override {
    // A date with "/", which no file name may hold.
    TFormatProfile p = TFormatProfile::Pinned();
    p.DateSeparator = "/";
    TFormatProfile::SetCurrent(p);
    ASSERT_TRUE(EncodeDateTime(2027, 1, 1, 10, 0, 0, now));
    snapshot.Lines.resize(1);
    snapshot.Lines[0].TransferCount = 42;
    snapshot.SetEntries = {{5, 6, 7}};
  }
  void TearDown() override { TFormatProfile::SetCurrent(TFormatProfile::Pinned()); }
  static bool EncodeDateTime(int y, int mo, int d, int h, int mi, int s, double& out) {
    double date = 0, time = 0;
    if (!EncodeDate(y, mo, d, date) || !EncodeTime(h, mi, s, 0, time))
      return false;
    out = date + time;
    return true;
  }
  void Seconds(int s) { now += s / 86400.0; }

  TTempDir dir;
  double now = 0;
  std::vector<std::string> told;
  TListStringGrid grid;
  TDiagnosticSnapshot snapshot;
};

}  // namespace

TEST_F(DiagnosticTest, RowsOfOneLineAndThreeSets) {
  TDiagnostic diag(grid, dir.File("diag.txt"), [this] { return now; }, nullptr);
  diag.Tick(snapshot);
  ASSERT_EQ(grid.RowCount(), 34);  // 20 + 9 + 2 + 3
  EXPECT_EQ(grid.Cell(0, 0), "Heap Status");
  EXPECT_EQ(grid.Cell(1, 0), "KBytes");
  EXPECT_EQ(grid.Cell(0, 4), "TotalAllocated:");
  EXPECT_EQ(grid.Cell(0, 10), "HeapErrorCode:");
  EXPECT_EQ(grid.Cell(0, 18), "free user MB");
  EXPECT_EQ(grid.Cell(0, 20), "ComSocket");
  EXPECT_EQ(grid.Cell(0, 21), "ThreadListCount");
  EXPECT_EQ(grid.Cell(0, 27), "TransferCount");
  EXPECT_EQ(grid.Cell(1, 27), "42");
  EXPECT_EQ(grid.Cell(0, 29), "BurstDispatchCount");
  EXPECT_EQ(grid.Cell(0, 30), "");
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(grid.Cell(0, 31 + j), "List0.Tracks[" + std::to_string(j) + "]");
    EXPECT_EQ(grid.Cell(1, 31 + j), std::to_string(5 + j));
  }
  // Two lines and a second list of one set.
  snapshot.Lines.resize(2);
  snapshot.SetEntries.push_back({1});
  diag.Tick(snapshot);
  EXPECT_EQ(grid.RowCount(), 20 + 18 + 2 + 4);
  EXPECT_EQ(grid.Cell(0, grid.RowCount() - 1), "List1.Tracks[0]");
}

// Opened at 10:00:00: the header at the first tick, the first values at
// the first tick at or after 10:10:00, then every ten minutes.
TEST_F(DiagnosticTest, LogHeaderAtOnceValuesEveryTenMinutes) {
  const std::string name = TDiagnostic::LogFileName(now);
  EXPECT_EQ(name, "Diag_01_01_2027 10_00_00.txt");
  TDiagnostic diag(grid, dir.File(name), [this] { return now; }, nullptr);
  ASSERT_TRUE(std::filesystem::exists(diag.LogFile()));
  EXPECT_EQ(std::filesystem::file_size(diag.LogFile()), 0u);
  diag.Tick(snapshot);
  std::vector<std::string> lines = Lines(diag.LogFile());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 13), "\tHeap Status\t");
  EXPECT_EQ(Fields(lines[0]), 34u);
  for (int s = 1; s < 600; ++s) {
    Seconds(1);
    diag.Tick(snapshot);
  }
  EXPECT_EQ(Lines(diag.LogFile()).size(), 1u);  // 10:09:59
  Seconds(1);
  diag.Tick(snapshot);
  lines = Lines(diag.LogFile());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 20), "01/01/2027 10:10:00\t");
  EXPECT_EQ(Fields(lines[1]), 34u);
  Seconds(599);
  diag.Tick(snapshot);
  EXPECT_EQ(Lines(diag.LogFile()).size(), 2u);
  Seconds(1);
  diag.Tick(snapshot);
  EXPECT_EQ(Lines(diag.LogFile()).size(), 3u);
}

TEST_F(DiagnosticTest, ALogThatCannotBeWrittenIsToldOnce) {
  TDiagnostic diag(grid, dir.File("no/such/folder/diag.txt"), [this] { return now; },
                   [this](const std::string& s) { told.push_back(s); });
  for (int i = 0; i < 3; ++i) {
    Seconds(600);
    diag.Tick(snapshot);
  }
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("no/such/folder/diag.txt"), std::string::npos) << told[0];
  EXPECT_EQ(grid.RowCount(), 34);
}

TEST(DiagnosticSnapshot, HeapMemoryAndSets) {
  TTrackList list;
  list.SetListCount(2);
  const float v[] = {1.0f};
  list.Sets(1)->SetTrackCount(1);
  list.Sets(1)->AddEntry(v, 45000.0);
  const TDiagnosticSnapshot before = TakeDiagnosticSnapshot({}, {&list});
  EXPECT_EQ(before.SetEntries, (std::vector<std::vector<int>>{{0, 1}}));
  EXPECT_GT(before.Memory[0], 0.0);  // physical memory
  EXPECT_LE(before.Memory[1], before.Memory[0]);
  EXPECT_GE(before.MemoryLoad, 0);
  EXPECT_LE(before.MemoryLoad, 100);
  EXPECT_GT(before.Memory[5], 0.0);  // free user address space

  auto block = std::make_unique<char[]>(16 << 20);
  std::memset(block.get(), 1, 16 << 20);
  const TDiagnosticSnapshot after = TakeDiagnosticSnapshot({}, {});
  EXPECT_GE(after.Heap[3] - before.Heap[3], 15.0 * (1 << 20));  // TotalAllocated
  EXPECT_EQ(block[12345], 1);
}
