// A record list of 32 columns saving at full speed (a sample stored, its
// notification queued, the drain writing the line into the grid and the
// completed line into the file with its own open, append and close), against
// open, append and close of the same bytes in a plain loop.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/DrainScheduler.h"
#include "views/ListView.h"

namespace {

constexpr int kColumns = 32;

class TNoDrain : public TDrainScheduler {
public:
  void Request() override {}
};

std::filesystem::path TempDir() {
  char tmpl[] = "/tmp/vindrel-bench-XXXXXX";
  if (!mkdtemp(tmpl))
    std::abort();
  return tmpl;
}

// The line the list writes for one sample.
std::string SampleLine() {
  std::string line = "14:03:07";
  for (int c = 0; c < kColumns; ++c)
    line += "\t123.4";
  return line + "\r\n";
}

void BM_RecordListSaving(benchmark::State& state) {
  const std::filesystem::path dir = TempDir();
  TTrackList list;
  list.SetComponentName("TrackList1");
  list.SetListCount(1);
  TTracks& set = *list.Sets(0);
  set.SetTrackCount(kColumns);
  set.SetMaxEntryCount(1000);
  TNoDrain drain;
  TNexListView view(drain, nullptr, nullptr);
  std::vector<int> sets(kColumns, 0), tracks(kColumns);
  for (int c = 0; c < kColumns; ++c)
    tracks[static_cast<size_t>(c)] = c;
  view.SetIndexMask(sets);
  view.SetEntryMask(tracks);
  view.SetTrackList(&list);
  view.SetFileName((dir / "list.txt").string());
  view.SetSaving(true);
  const std::vector<float> values(kColumns, 123.4f);
  double t = DateTimeNow();
  for (auto _ : state) {
    set.AddEntry(values, t += 1.0 / 86400);
    view.DrainQueue();
  }
  view.SetSaving(false);
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordListSaving)->Unit(benchmark::kMicrosecond);

void BM_PlainOpenAppendClose(benchmark::State& state) {
  const std::filesystem::path dir = TempDir();
  const std::string file = (dir / "plain.txt").string();
  const std::string line = SampleLine();
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      std::abort();
    ::close(fd);
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlainOpenAppendClose)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
