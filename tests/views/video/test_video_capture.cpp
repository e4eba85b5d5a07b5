// The capture layer: pixel converters, the mailbox, the synthetic camera,
// Video4Linux2 against a scripted camera and without one, the backend choice.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>

#include "../ViewsTestSupport.h"
#include "views/controls/JpegFile.h"
#include "views/video/SyntheticVideoSource.h"
#include "views/video/V4l2VideoSource.h"
#include "views/video/VideoBackend.h"
#include "views/video/VideoConvert.h"

namespace {

std::array<int, 3> PixelAt(const TVideoFrame& f, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * f.Width + x) * 3;
  return {f.Rgb[at], f.Rgb[at + 1], f.Rgb[at + 2]};
}

// ---- converters -----------------------------------------------------------

TEST(VideoConvert, PackedYuvPixelsInBothLayouts) {
  struct TCase {
    int Y, U, V;
    std::array<int, 3> Rgb;
  };
  // Studio-range white, black and red.
  const TCase cases[] = {{235, 128, 128, {255, 255, 255}}, {16, 128, 128, {0, 0, 0}}, {81, 90, 240, {255, 0, 0}}};
  for (const TCase& c : cases) {
    for (const TPackedYuv layout : {TPackedYuv::Yuyv, TPackedYuv::Uyvy}) {
      // Two rows of two pixels, each row padded to 6 bytes.
      std::uint8_t pair[4];
      if (layout == TPackedYuv::Yuyv) {
        const std::uint8_t p[] = {static_cast<std::uint8_t>(c.Y), static_cast<std::uint8_t>(c.U),
                                  static_cast<std::uint8_t>(c.Y), static_cast<std::uint8_t>(c.V)};
        std::memcpy(pair, p, 4);
      } else {
        const std::uint8_t p[] = {static_cast<std::uint8_t>(c.U), static_cast<std::uint8_t>(c.Y),
                                  static_cast<std::uint8_t>(c.V), static_cast<std::uint8_t>(c.Y)};
        std::memcpy(pair, p, 4);
      }
      std::uint8_t src[12] = {};
      std::memcpy(src, pair, 4);
      std::memcpy(src + 6, pair, 4);
      TVideoFrame f;
      PackedYuvToRgb(layout, src, 2, 2, 6, f);
      ASSERT_EQ(f.Rgb.size(), 12u);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
          EXPECT_EQ(PixelAt(f, x, y), c.Rgb) << "Y " << c.Y << " layout " << static_cast<int>(layout);
    }
  }
}

// A JPEG in memory as the encoder writes it (standard Huffman tables).
std::vector<std::uint8_t> EncodeSolid(int w, int h, std::array<std::uint8_t, 3> rgb) {
  TTempDir dir;
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < w * h; ++i)
    pixels.insert(pixels.end(), rgb.begin(), rgb.end());
  std::string error;
  EXPECT_TRUE(WriteJpegFile(dir.File("a.jpg"), pixels, w, h, 90, TJpegWriteMode::Overwrite, error)) << error;
  std::ifstream in(dir.File("a.jpg"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Cameras send motion-JPEG frames without their Huffman tables.
std::vector<std::uint8_t> WithoutHuffmanTables(const std::vector<std::uint8_t>& jpeg) {
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  std::size_t i = 2;
  while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != 0xDA) {
    const std::size_t len = static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
    if (jpeg[i + 1] != 0xC4)
      out.insert(out.end(), jpeg.begin() + static_cast<long>(i), jpeg.begin() + static_cast<long>(i + 2 + len));
    i += 2 + len;
  }
  out.insert(out.end(), jpeg.begin() + static_cast<long>(i), jpeg.end());
  return out;
}

TEST(VideoConvert, MotionJpegWithoutHuffmanTablesAndDamagedFrames) {
  const auto jpeg = EncodeSolid(32, 16, {200, 40, 10});
  const auto bare = WithoutHuffmanTables(jpeg);
  ASSERT_LT(bare.size(), jpeg.size());
  TVideoFrame f;
  std::string error;
  ASSERT_TRUE(MjpegToRgb(bare.data(), bare.size(), f, error)) << error;
  EXPECT_EQ(f.Width, 32);
  EXPECT_EQ(f.Height, 16);
  const auto p = PixelAt(f, 5, 5);
  EXPECT_NEAR(p[0], 200, 4);
  EXPECT_NEAR(p[1], 40, 4);
  EXPECT_NEAR(p[2], 10, 4);

  const std::vector<std::uint8_t> notJpeg(100, 0x55);
  EXPECT_FALSE(MjpegToRgb(notJpeg.data(), notJpeg.size(), f, error));
  const std::vector<std::uint8_t> cut(bare.begin(), bare.begin() + 40);
  error.clear();
  EXPECT_FALSE(MjpegToRgb(cut.data(), cut.size(), f, error));
  EXPECT_FALSE(error.empty());
}

// ---- mailbox ----------------------------------------------------------------

class TFedSource : public TVideoSource {
public:
  bool Available() const override { return true; }
  std::vector<std::string> Devices() override { return {"Fed"}; }
  bool SetDevice(int, std::string&) override { return true; }
  bool Start(std::string&) override { return true; }
  void Stop() override {}
  bool Running() const override { return false; }
  void Feed(std::uint64_t n) {
    TVideoFrame f = TakeSpare();
    f.Sequence = n;
    Deliver(std::move(f));
  }
  void Lose() { ReportLost("gone"); }
};

TEST(VideoSource, NewestFrameWinsAndLossIsToldOnce) {
  TFedSource s;
  int ready = 0, lost = 0;
  s.SetOnFrameReady([&] { ++ready; });
  s.SetOnLost([&](const std::string&) { ++lost; });
  TVideoFrame f;
  EXPECT_FALSE(s.TakeFrame(f));
  s.Feed(1);
  s.Feed(2);
  EXPECT_EQ(ready, 2);
  ASSERT_TRUE(s.TakeFrame(f));
  EXPECT_EQ(f.Sequence, 2u);
  EXPECT_FALSE(s.TakeFrame(f));
  s.Lose();
  s.Lose();
  EXPECT_EQ(lost, 1);
}

TEST(VideoSource, SizeTexts) {
  int w = 0, h = 0;
  EXPECT_TRUE(ParseVideoSizeText(VideoSizeText(640, 480), w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  for (const char* bad : {"", "640x480", "0 x 480", "640 x ", "a x 2", "640 x 480 "})
    EXPECT_FALSE(ParseVideoSizeText(bad, w, h)) << bad;
}

// ---- synthetic camera ---------------------------------------------------------

TEST(SyntheticVideoSource, ListsAndFramesTellTheirSequence) {
  TSyntheticVideoSource s;
  EXPECT_EQ(s.Devices(), std::vector<std::string>{"Synthetic Camera"});
  EXPECT_EQ(s.Inputs(), (std::vector<std::string>{"Pattern", "Noise"}));
  EXPECT_TRUE(s.HasInputs());
  EXPECT_EQ(s.Sizes(), (std::vector<std::string>{"320 x 240", "640 x 480"}));
  EXPECT_EQ(s.Standards(), (std::vector<std::string>{"PAL", "NTSC"}));
  std::string error;
  // Indexes outside the lists are clamped into them.
  ASSERT_TRUE(s.SetSize(7, error));
  EXPECT_EQ(s.Size(), 1);
  ASSERT_TRUE(s.SetFrameRate(200, error));
  ASSERT_TRUE(s.Start(error));
  TVideoFrame a, b;
  ASSERT_TRUE(s.WaitFrame(a, 5000));
  ASSERT_TRUE(s.WaitFrame(b, 5000));
  const auto t0 = std::chrono::steady_clock::now();
  s.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_FALSE(s.Running());
  EXPECT_EQ(a.Width, 640);
  EXPECT_EQ(a.Height, 480);
  EXPECT_LT(a.Sequence, b.Sequence);
  EXPECT_EQ(TSyntheticVideoSource::SequenceOf(a), a.Sequence);
  EXPECT_EQ(TSyntheticVideoSource::SequenceOf(b), b.Sequence);
  TVideoFrame again;
  TSyntheticVideoSource::Draw(b.Sequence, 0, 640, 480, again);
  EXPECT_EQ(again.Rgb, b.Rgb);
  TSyntheticVideoSource::Draw(b.Sequence + 1, 0, 640, 480, again);
  EXPECT_NE(again.Rgb, b.Rgb);
}

// ---- Video4Linux2 -------------------------------------------------------------

// A camera played by the test: one YUYV size of 8 × 2 pixels, two buffers;
// each frame's luminance is 16 + its number. After FailAfter frames a
// dequeue fails with ENODEV (the camera was unplugged).
struct TScriptedCamera {
  static constexpr int W = 8, H = 2, Length = W * H * 2;
  std::mutex Lock;
  int Fd = -1;
  std::vector<std::vector<std::uint8_t>> Buffers;
  std::deque<std::uint32_t> Queued;
  int Frames = 0;
  int FailAfter = 1 << 30;
  bool Streaming = false;
  int Opens = 0;
  std::vector<unsigned long> Requests;

  TV4l2Operations Ops() {
    TV4l2Operations ops;
    ops.Open = [this](const char*, int) {
      std::lock_guard<std::mutex> l(Lock);
      ++Opens;
      Fd = eventfd(0, EFD_CLOEXEC);
      return Fd;
    };
    ops.Close = [](int fd) { return ::close(fd); };
    ops.Ioctl = [this](int, unsigned long request, void* arg) { return Ioctl(request, arg); };
    ops.Mmap = [this](std::size_t, int, off_t offset) -> void* {
      std::lock_guard<std::mutex> l(Lock);
      return Buffers.at(static_cast<std::size_t>(offset / 4096)).data();
    };
    ops.Munmap = [](void*, std::size_t) { return 0; };
    // A frame every 2 ms unless the stop event comes first.
    ops.Poll = [](pollfd* fds, nfds_t, int) {
      const int r = ::poll(&fds[1], 1, 2);
      if (r > 0)
        return r;
      fds[0].revents = POLLIN;
      return 1;
    };
    return ops;
  }

  int Fail(int e) {
    errno = e;
    return -1;
  }

  int Ioctl(unsigned long request, void* arg) {
    std::lock_guard<std::mutex> l(Lock);
    Requests.push_back(request);
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::strcpy(reinterpret_cast<char*>(cap->card), "Scripted Camera");
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
      }
      case VIDIOC_ENUMINPUT: {
        auto* in = static_cast<v4l2_input*>(arg);
        if (in->index > 0)
          return Fail(EINVAL);
        std::strcpy(reinterpret_cast<char*>(in->name), "Camera 1");
        return 0;
      }
      case VIDIOC_ENUMSTD:
        return Fail(ENODATA);
      case VIDIOC_ENUM_FMT: {
        auto* f = static_cast<v4l2_fmtdesc*>(arg);
        if (f->index > 1)
          return Fail(EINVAL);
        // A format we do not convert is left out.
        f->pixelformat = f->index == 0 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_NV12;
        return 0;
      }
      case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        if (s->index > 0)
          return Fail(EINVAL);
        s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        s->discrete.width = W;
        s->discrete.height = H;
        return 0;
      }
      case VIDIOC_S_INPUT:
      case VIDIOC_S_PARM:
        return 0;
      case VIDIOC_S_FMT: {
        auto* f = static_cast<v4l2_format*>(arg);
        f->fmt.pix.bytesperline = W * 2;
        return 0;
      }
      case VIDIOC_REQBUFS: {
        auto* r = static_cast<v4l2_requestbuffers*>(arg);
        r->count = std::min(r->count, 2u);
        Buffers.assign(r->count, std::vector<std::uint8_t>(Length));
        Queued.clear();
        return 0;
      }
      case VIDIOC_QUERYBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->length = Length;
        b->m.offset = b->index * 4096;
        return 0;
      }
      case VIDIOC_QBUF:
        Queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
      case VIDIOC_DQBUF: {
        if (Frames >= FailAfter)
          return Fail(ENODEV);
        if (Queued.empty())
          return Fail(EAGAIN);
        auto* b = static_cast<v4l2_buffer*>(arg);
        b->index = Queued.front();
        Queued.pop_front();
        ++Frames;
        auto& buf = Buffers[b->index];
        for (int i = 0; i < Length; i += 2) {
          buf[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(16 + Frames % 200);
          buf[static_cast<std::size_t>(i + 1)] = 128;
        }
        b->bytesused = Length;
        return 0;
      }
      case VIDIOC_STREAMON:
        Streaming = true;
        return 0;
      case VIDIOC_STREAMOFF:
        Streaming = false;
        return 0;
      default:
        return Fail(ENOTTY);
    }
  }
};

TEST(V4l2VideoSource, ScriptedCameraStreamsAndStopsInBoundedTime) {
  TTempDir dir;
  std::ofstream(dir.File("video0")).put('x');
  TScriptedCamera cam;
  TV4l2VideoSource s(cam.Ops(), dir.File(""));
  EXPECT_EQ(s.Devices(), std::vector<std::string>{"Scripted Camera (" + dir.File("video0") + ")"});
  std::string error;
  ASSERT_TRUE(s.SetDevice(0, error)) << error;
  EXPECT_EQ(s.Sizes(), std::vector<std::string>{"8 x 2"});
  EXPECT_EQ(s.Inputs(), std::vector<std::string>{"Camera 1"});
  EXPECT_FALSE(s.HasInputs());
  EXPECT_TRUE(s.Standards().empty());
  ASSERT_TRUE(s.Start(error)) << error;
  TVideoFrame a, b;
  ASSERT_TRUE(s.WaitFrame(a, 5000));
  ASSERT_TRUE(s.WaitFrame(b, 5000));
  const auto t0 = std::chrono::steady_clock::now();
  s.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_EQ(a.Width, 8);
  EXPECT_EQ(a.Height, 2);
  EXPECT_LT(a.Sequence, b.Sequence);
  // Grey: luminance 16 + n in every pixel, U and V at 128.
  const auto p = PixelAt(b, 3, 1);
  EXPECT_EQ(p[0], p[1]);
  EXPECT_EQ(p[1], p[2]);
  std::lock_guard<std::mutex> l(cam.Lock);
  EXPECT_FALSE(cam.Streaming);
}

TEST(V4l2VideoSource, UnpluggedCameraIsToldOnce) {
  TTempDir dir;
  std::ofstream(dir.File("video0")).put('x');
  TScriptedCamera cam;
  cam.FailAfter = 3;
  TV4l2VideoSource s(cam.Ops(), dir.File(""));
  std::atomic<int> lost{0};
  std::string reason;
  std::mutex reasonLock;
  s.SetOnLost([&](const std::string& r) {
    std::lock_guard<std::mutex> l(reasonLock);
    reason = r;
    ++lost;
  });
  std::string error;
  ASSERT_TRUE(s.SetDevice(0, error)) << error;
  ASSERT_TRUE(s.Start(error)) << error;
  for (int i = 0; i < 500 && lost == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The thread has ended by itself; nothing more is told.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  s.Stop();
  EXPECT_EQ(lost.load(), 1);
  std::lock_guard<std::mutex> l(reasonLock);
  EXPECT_NE(reason.find("was lost"), std::string::npos) << reason;
}

TEST(V4l2VideoSource, WithoutCamera) {
  TTempDir empty;
  TV4l2VideoSource s(SystemV4l2Operations(), empty.File(""));
  std::string error;
  EXPECT_FALSE(s.OpenDevice("/nonexistent/video7", error));
  EXPECT_NE(error.find("/nonexistent/video7"), std::string::npos) << error;
  EXPECT_FALSE(s.Start(error));  // no camera in a folder without any
  EXPECT_FALSE(s.Running());
  error.clear();
  EXPECT_FALSE(s.OpenDevice("/dev/null", error));
  EXPECT_NE(error.find("is no video capture device"), std::string::npos) << error;
  EXPECT_FALSE(s.Running());

  TV4l2VideoSource inEmpty(SystemV4l2Operations(), empty.File(""));
  EXPECT_TRUE(inEmpty.Devices().empty());
  error.clear();
  EXPECT_FALSE(inEmpty.SetDevice(0, error));
  EXPECT_FALSE(error.empty());
  // A node name on something that is no camera is not listed.
  std::ofstream(empty.File("video0")).put('x');
  EXPECT_TRUE(inEmpty.Devices().empty());
}

// ---- backend ------------------------------------------------------------------

TEST(VideoBackend, SettingEnvironmentAndLine) {
  struct TCase {
    const char* Setting;
    const char* Env;
    bool Simulated;
    TVideoBackend Want;
  };
  const TCase cases[] = {
      {"auto", nullptr, true, TVideoBackend::Synthetic}, {"auto", nullptr, false, TVideoBackend::V4l2},
      {"", "", false, TVideoBackend::V4l2},              {"V4L2", nullptr, true, TVideoBackend::V4l2},
      {"synthetic", nullptr, false, TVideoBackend::Synthetic}, {"None", nullptr, true, TVideoBackend::None},
      {"none", "synthetic", false, TVideoBackend::Synthetic},  {"v4l2", "none", true, TVideoBackend::None},
      {"garbage", nullptr, true, TVideoBackend::Synthetic},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChooseVideoBackend(c.Setting, c.Env, c.Simulated), c.Want)
        << c.Setting << " / " << (c.Env ? c.Env : "-") << " / " << c.Simulated;
  EXPECT_EQ(MakeVideoSource(TVideoBackend::None), nullptr);
  EXPECT_EQ(MakeVideoSource(TVideoBackend::Synthetic)->Devices(), std::vector<std::string>{"Synthetic Camera"});
}

}  // namespace
