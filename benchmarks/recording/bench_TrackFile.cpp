// Saving and loading a track file of 1 000 000 entries of 4 tracks, against
// plain write() and read() of the same number of bytes: in chunks of the
// track file's buffer size (256 KiB), and in one call from or into a buffer
// holding the whole file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "recording/TrackFile.h"

namespace {

constexpr int kEntries = 1000000;
constexpr int kTracks = 4;
constexpr size_t kChunk = 256 * 1024;

struct TFixture {
  std::filesystem::path dir;
  std::string trk, plain;
  std::unique_ptr<TTrackList> list;
  size_t fileSize = 0;

  TFixture() {
    char tmpl[] = "/tmp/vindrel-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    trk = (dir / "bench.trk").string();
    plain = (dir / "plain.bin").string();
    list = std::make_unique<TTrackList>();
    list->SetCaption("Bench");
    list->FileName = trk;
    list->SetListCount(1);
    TTracks& t = *list->Sets(0);
    t.SetMaxEntryCount(kEntries);
    t.SetTrackCount(kTracks);
    float v[kTracks];
    for (int i = 0; i < kEntries; ++i) {
      for (int k = 0; k < kTracks; ++k) v[k] = static_cast<float>(i % 1000) + 0.25f * k;
      t.AddEntry(v, 45000.0 + i / 86400.0);
    }
    if (list->SaveToFile() != tfOk) std::abort();
    fileSize = std::filesystem::file_size(trk);
  }
  ~TFixture() { std::filesystem::remove_all(dir); }
};

TFixture& fixture() {
  static TFixture f;
  return f;
}

void BM_SaveToFile(benchmark::State& state) {
  TFixture& f = fixture();
  for (auto _ : state)
    if (f.list->SaveToFile() != tfOk) state.SkipWithError("SaveToFile failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.fileSize));
}

// Argument: bytes per write() call, 0 for the whole file at once.
void BM_PlainWrite(benchmark::State& state) {
  TFixture& f = fixture();
  const size_t chunkSize = state.range(0) > 0 ? static_cast<size_t>(state.range(0)) : f.fileSize;
  const std::vector<char> chunk(chunkSize, 'x');
  for (auto _ : state) {
    const int fd = ::open(f.plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (size_t done = 0; done < f.fileSize;) {
      const ssize_t n = ::write(fd, chunk.data(), std::min(chunkSize, f.fileSize - done));
      if (n <= 0) {
        state.SkipWithError("write failed");
        break;
      }
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.fileSize));
}

void BM_LoadFromFile(benchmark::State& state) {
  TFixture& f = fixture();
  TTrackList loaded;
  loaded.FileName = f.trk;
  for (auto _ : state)
    if (loaded.LoadFromFile() != tfOk) state.SkipWithError("LoadFromFile failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.fileSize));
  state.counters["entries kept"] = loaded.Sets(0)->EntryCount();
}

// Argument: bytes per read() call, 0 for the whole file at once.
void BM_PlainRead(benchmark::State& state) {
  TFixture& f = fixture();
  std::vector<char> chunk(state.range(0) > 0 ? static_cast<size_t>(state.range(0)) : f.fileSize);
  for (auto _ : state) {
    const int fd = ::open(f.trk.c_str(), O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) total += static_cast<size_t>(n);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.fileSize));
}

}  // namespace

BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Arg(kChunk)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Arg(kChunk)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
