// The graph over long recordings, offscreen: a full redraw (decimation of
// every entry in view into the pens' buffers, then painting), the painting
// of the decimated points alone (the floor), a plain min/max pass over the
// same values, the append of one new entry, and repaints of a graph over
// 10 000 000 entries after its first decimation (an expose, a pen hidden or
// shown).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "recording/TrackList.h"
#include "views/NexGraph.h"

namespace {

constexpr double Second = 1.0 / 86400;
constexpr int Pens = 4;
constexpr int PlotLength = 1920;
constexpr double T0 = 46000.5;

// A list of one set of four tracks holding `count` entries, one per 10 ms,
// and a graph whose plot is 1920 pixels long showing all of them.
struct TGraphFixture {
  explicit TGraphFixture(int count) {
    list.SetListCount(1);
    TTracks* set = list.Sets(0);
    set->SetTrackCount(Pens);
    set->SetMaxEntryCount(count + 1);
    float v[Pens];
    for (int i = 0; i < count; ++i) {
      for (int k = 0; k < Pens; ++k)
        v[k] = static_cast<float>(500 + 300 * std::sin(i * 1e-4 * (k + 1)) + (i * 7919 % 101) * 0.5);
      set->AddEntry(v, T0 + i * 0.01 * Second);
    }
    // Hidden, the widget is laid out by hand.
    graph.resize(PlotLength + 200, 1000);
    graph.Layout();
    TGraphPlot& plot = graph.Plot();
    const int extra = graph.width() - plot.PlotXLength();
    graph.resize(PlotLength + extra, 1000);
    graph.Layout();
    plot.YAxis().SetRange(900, 100);
    plot.XAxis().SetRange(T0 + count * 0.01 * Second, T0);
    for (int k = 0; k < Pens; ++k)
      plot.Pens().Add("p", 0, 1, 0, DefaultPenColor(k), k);
    plot.SetTrackList(&list);
    plot.Redraw();
    graph.PaintPlot(image);
  }
  ~TGraphFixture() { graph.Plot().SetTrackList(nullptr); }

  TTrackList list;
  TNexCustomGraph graph;
  QImage image;
};

std::unique_ptr<TGraphFixture>& Fixture(int count) {
  static std::unique_ptr<TGraphFixture> f;
  static int made = 0;
  if (made != count) {
    f.reset();
    f = std::make_unique<TGraphFixture>(count);
    made = count;
  }
  return f;
}

void Report(benchmark::State& state, const TGraphFixture& f) {
  state.counters["plotPx"] = f.graph.Plot().PlotXLength();
  size_t points = 0;
  for (int k = 0; k < Pens; ++k)
    points += f.graph.Plot().Pens()[k].Points().size();
  state.counters["points"] = static_cast<double>(points);
}

// Decimation of 4 × N entries and painting.
void BM_Redraw(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.graph.Plot().Redraw();
    f.graph.PaintPlot(f.image);
  }
  Report(state, f);
}

// Painting the decimated points alone: the floor of every redraw. The
// points count as changed each time (no line is reused).
void BM_PaintFloor(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int k = 0; k < Pens; ++k)
      f.graph.Plot().Pens()[k].ShiftPoints(0);
    f.graph.PaintPlot(f.image);
  }
  Report(state, f);
}

// An expose: the plot composed from the lines already painted.
void BM_Expose(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state)
    f.graph.PaintPlot(f.image);
  Report(state, f);
}

// Reading the same values with a plain min/max per pixel column.
void BM_MinMaxPass(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  const TTracks& set = *f.list.Sets(0);
  std::vector<float> lo(PlotLength + 1), hi(PlotLength + 1);
  const double t0 = set.EntryTime(0), scale = PlotLength / (set.EntryTime(set.EntryCount() - 1) - t0);
  for (auto _ : state) {
    for (int k = 0; k < Pens; ++k) {
      std::fill(lo.begin(), lo.end(), 1e30f);
      std::fill(hi.begin(), hi.end(), -1e30f);
      for (int i = 0; i < set.EntryCount(); ++i) {
        const TTrackEntry e = set.Entry(i);
        const size_t c = static_cast<size_t>((e.Time - t0) * scale);
        lo[c] = std::min(lo[c], e.Values[static_cast<size_t>(k)]);
        hi[c] = std::max(hi[c], e.Values[static_cast<size_t>(k)]);
      }
    }
    benchmark::DoNotOptimize(lo.data());
    benchmark::DoNotOptimize(hi.data());
  }
}

// One new entry: stored, queued and appended to the four pens.
void BM_AppendOneEntry(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  TTracks& set = *f.list.Sets(0);
  double t = set.EntryTime(set.EntryCount() - 1);
  const float v[Pens] = {500, 510, 520, 530};
  for (auto _ : state) {
    t += 0.01 * Second;
    set.AddEntry(v, t);
    f.graph.Plot().Drain();
  }
  Report(state, f);
}

// A pen hidden or shown: a repaint from the buffers, no decimation.
void BM_RepaintPenToggled(benchmark::State& state) {
  TGraphFixture& f = *Fixture(static_cast<int>(state.range(0)));
  TTrackPen& pen = f.graph.Plot().Pens()[1];
  const int redraws = f.graph.Plot().RedrawCount();
  for (auto _ : state) {
    pen.SetVisible(!pen.Visible());
    f.graph.PaintPlot(f.image);
  }
  pen.SetVisible(true);
  state.counters["redraws"] = f.graph.Plot().RedrawCount() - redraws;
  Report(state, f);
}

}  // namespace

BENCHMARK(BM_Redraw)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFloor)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMaxPass)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendOneEntry)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintFloor)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expose)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPenToggled)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
