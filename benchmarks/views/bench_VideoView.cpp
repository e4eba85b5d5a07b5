// The video view's work per camera frame: a 640 × 480 YUYV frame converted
// to RGB, given its on-screen text and drawn at fit zoom (150 %) into
// 960 × 720, against drawing the same RGB frame bare into the same place in
// the same run. Reported: the frame's time, its share of the 60 Hz frame
// budget (16.7 ms; the target is at most 0.25) and its ratio to the bare draw.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <vector>

#include "views/video/OrbVideoView.h"
#include "views/video/VideoConvert.h"

namespace {

constexpr int W = 640, H = 480;
constexpr double FrameBudgetMs = 1000.0 / 60.0;

// A camera fed by the benchmark: each frame is converted from YUYV as the
// capture thread does it.
class TFedCamera : public TVideoSource {
public:
  bool Available() const override { return true; }
  std::vector<std::string> Devices() override { return {"Bench"}; }
  bool SetDevice(int, std::string&) override { return true; }
  bool Start(std::string&) override { return true; }
  void Stop() override {}
  bool Running() const override { return false; }
  void Feed(const std::vector<std::uint8_t>& yuyv) {
    TVideoFrame f = TakeSpare();
    PackedYuvToRgb(TPackedYuv::Yuyv, yuyv.data(), W, H, W * 2, f);
    f.Sequence = NextSequence();
    Deliver(std::move(f));
  }
};

void BM_VideoFrame(benchmark::State& state) {
  std::vector<std::uint8_t> yuyv(static_cast<std::size_t>(W) * H * 2);
  for (std::size_t i = 0; i < yuyv.size(); ++i)
    yuyv[i] = static_cast<std::uint8_t>(i % 2 ? 128 + (i / 7) % 64 : 16 + (i / 3) % 219);
  TOrbVideoView view(nullptr);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  auto camera = std::make_unique<TFedCamera>();
  TFedCamera* cam = camera.get();
  view.SetSource(std::move(camera));
  TCustomVideoView& logic = view.Logic();
  logic.SetTitleVisible(false);
  logic.SetFitVideo(true);
  logic.SetShow(true, true, true);
  view.resize(966, 726);
  view.show();
  QApplication::processEvents();
  cam->Feed(yuyv);
  view.FrameArrived();
  const TVideoPictureRect& r = logic.Picture();
  const QRect picture(r.Left, r.Top, r.Width, r.Height);
  QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::gray);
  // The bare draw: the converted frame, no text, straight into the rectangle.
  TVideoFrame rgb;
  PackedYuvToRgb(TPackedYuv::Yuyv, yuyv.data(), W, H, W * 2, rgb);
  const QImage bare(rgb.Rgb.data(), W, H, W * 3, QImage::Format_RGB888);
  using Clock = std::chrono::steady_clock;
  double full = 0.0, plain = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    cam->Feed(yuyv);
    view.FrameArrived();
    view.render(&target, picture.topLeft(), QRegion(picture));
    const auto t1 = Clock::now();
    {
      QPainter p(&target);
      p.drawImage(picture, bare);
    }
    const auto t2 = Clock::now();
    const double f = std::chrono::duration<double>(t1 - t0).count();
    full += f;
    plain += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(f);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zoom"] = r.Zoom;
  state.counters["frame_ms"] = full / n * 1e3;
  state.counters["bare_ms"] = plain / n * 1e3;
  state.counters["budget_share"] = full / n * 1e3 / FrameBudgetMs;
  state.counters["ratio_to_bare"] = plain > 0 ? full / plain : 0.0;
}

// The conversion alone, the largest part of the frame's own work.
void BM_YuyvToRgb(benchmark::State& state) {
  std::vector<std::uint8_t> yuyv(static_cast<std::size_t>(W) * H * 2, 128);
  TVideoFrame rgb;
  for (auto _ : state) {
    PackedYuvToRgb(TPackedYuv::Yuyv, yuyv.data(), W, H, W * 2, rgb);
    benchmark::DoNotOptimize(rgb.Rgb.data());
  }
}

}  // namespace

BENCHMARK(BM_YuyvToRgb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
