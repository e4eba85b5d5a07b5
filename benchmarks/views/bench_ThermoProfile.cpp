// The thermo profile's row append at 1280 × 720 with 64 columns: a new
// value of the last column's set moves the image up a row and the image is
// drawn stretched into the drawing rectangle, against drawing the same
// stretched palette image bare in the same run. The widget's repaint of
// its changed region (render) is measured beside them. Qt spreads large
// stretched draws over its worker threads: the times are wall-clock.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "recording/TrackList.h"
#include "views/OrbScrollingImage.h"

namespace {

constexpr int Columns = 64;

struct TProfileFixture {
  TProfileFixture() : target(1280, 720, QImage::Format_ARGB32_Premultiplied) {
    list.SetListCount(Columns);
    std::vector<int> columns;
    for (int i = 0; i < Columns; ++i) {
      TTracks* set = list.Sets(i);
      set->SetCaption("Sensor " + std::to_string(i + 1));
      set->SetTrackCount(1);
      set->SetTrackName(0, "Tobj");
      set->SetMaxEntryCount(1000);
      columns.push_back(i);
    }
    image.setAttribute(Qt::WA_DontShowOnScreen);
    image.resize(1280, 720);
    image.show();
    QApplication::processEvents();
    TCustomScrollingImage& g = image.Logic();
    g.SetColumns(columns);
    g.SetTrackList(&list);
    // Every column has a value; rows then come with the last one's set.
    for (int i = 0; i < Columns; ++i)
      Add(i, 10.0f * i);
    target.fill(Qt::gray);
    // The bare picture: the same indexes and colours, drawn the same way.
    bare = QImage(Columns, TCustomScrollingImage::Rows, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (TColor c : ProfilePalette())
      table.push_back(qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    bare.setColorTable(table);
    for (int y = 0; y < bare.height(); ++y)
      for (int x = 0; x < Columns; ++x)
        bare.setPixel(x, y, static_cast<uint>((x * 3 + y) % ProfileColorCount));
  }
  ~TProfileFixture() { image.Logic().SetTrackList(nullptr); }
  void Add(int set, float v) {
    const float values[] = {v};
    list.Sets(set)->AddEntry(values, time += 1.0 / 86400);
  }

  TTrackList list;
  TOrbScrollingImage image{nullptr};
  QImage target;
  QImage bare;
  double time = 46000.0;
  float value = 0;
};

void BM_AppendRow(benchmark::State& state) {
  TProfileFixture f;
  const QRect rect = f.image.DrawingRect();
  state.counters["width"] = rect.width();
  state.counters["height"] = rect.height();
  QPainter p(&f.target);
  p.setClipRect(rect);
  for (auto _ : state) {
    f.Add(Columns - 1, f.value = std::fmod(f.value + 7.0f, 100.0f));
    f.image.PaintImage(p);
  }
}

void BM_AppendRowRender(benchmark::State& state) {
  TProfileFixture f;
  const QRect rect = f.image.DrawingRect();
  for (auto _ : state) {
    f.Add(Columns - 1, f.value = std::fmod(f.value + 7.0f, 100.0f));
    f.image.render(&f.target, rect.topLeft(), QRegion(rect));
  }
}

void BM_BareStretch(benchmark::State& state) {
  TProfileFixture f;
  const QRect rect = f.image.DrawingRect();
  QPainter p(&f.target);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (auto _ : state)
    p.drawImage(rect, f.bare);
}

}  // namespace

BENCHMARK(BM_BareStretch)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendRow)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendRowRender)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
