// Recording speed and memory of track sets.
//
// The global allocation functions are replaced to count allocations and the
// bytes the heap really hands out (malloc_usable_size), so that the figures
// show allocations per stored entry and bytes per entry.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "recording/NexTracks.h"

namespace {

size_t allocations = 0;
size_t liveBytes = 0;

void* Allocate(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++allocations;
  liveBytes += malloc_usable_size(p);
  return p;
}

void Release(void* p) {
  if (!p) return;
  liveBytes -= malloc_usable_size(p);
  std::free(p);
}

constexpr double Second = 1.0 / 86400.0;

struct TSubscriber {
  size_t Seen = 0;
  void NewData(TNexComponent*, int, int) { ++Seen; }
};

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

// A 4-track set of a polled instrument with one statistics level (1 s
// interval, samples every 10 ms) and a view subscribed to its new data, both
// sets preallocated as the track list does; the sets are full, so every
// sample reuses the oldest entry.
static void BM_AddEntry(benchmark::State& state) {
  TTracks source, stats;
  source.SetTrackCount(4);
  source.SetChainedTracks(&stats);
  stats.Statistics().SetInterval(Second);
  source.Statistics().SetStartTime(45000.5);
  source.Preallocate(source.MaxEntryCount());
  stats.Preallocate(stats.MaxEntryCount());
  TSubscriber view;
  source.Subscribe(tnNewData, 0, TTrackNotifyEvent::Of<&TSubscriber::NewData>(&view));
  float values[4] = {812.5f, 640.25f, 25.0f, 0.95f};
  double time = 45000.5;
  auto sample = [&] {
    values[0] += 0.125f;
    time += Second / 100;
    source.AddEntry(values, time);
  };
  // Fill both sets so that the timed loop runs in the steady state.
  while (stats.EntryCount() < stats.MaxEntryCount()) sample();

  const size_t before = allocations;
  for (auto _ : state) sample();
  const size_t allocated = allocations - before;

  benchmark::DoNotOptimize(view.Seen);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_entry"] = double(allocated) / double(state.iterations());
  state.counters["stats_entries"] = stats.EntryCount();
}
BENCHMARK(BM_AddEntry);

// Heap bytes per stored entry of a full set (default capacity, 50000
// entries), everything the set holds included, against 8 + 4 x TrackCount.
static void BM_EntryMemory(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  std::vector<float> values(tracks, 1.0f);
  double perEntry = 0;
  for (auto _ : state) {
    const size_t before = liveBytes;
    auto set = std::make_unique<TTracks>();
    set->SetTrackCount(tracks);
    for (int i = 0; i < set->MaxEntryCount(); ++i) set->AddEntry(values, i * Second);
    perEntry = double(liveBytes - before) / set->EntryCount();
    benchmark::DoNotOptimize(set.get());
  }
  const double ideal = 8 + 4 * tracks;
  state.counters["bytes_per_entry"] = perEntry;
  state.counters["ideal"] = ideal;
  state.counters["overhead_pct"] = 100.0 * (perEntry - ideal) / ideal;
}
BENCHMARK(BM_EntryMemory)->Arg(1)->Arg(3)->Arg(4)->Arg(16)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
