#include "views/video/SyntheticVideoSource.h"

#include <chrono>

namespace {

// The sequence number sits in the first row: 16 pixels of 8 px each, one
// bit each (white 1, black 0), low bit first, over the pattern.
constexpr int SequenceBits = 16;
constexpr int BitWidth = 8;

const std::uint8_t Bars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                 {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

}  // namespace

TSyntheticVideoSource::TSyntheticVideoSource() {
  FInputs = {"Pattern", "Noise"};
  FSizes = {VideoSizeText(320, 240), VideoSizeText(640, 480)};
  FStandards = {"PAL", "NTSC"};
}

TSyntheticVideoSource::~TSyntheticVideoSource() { Stop(); }

bool TSyntheticVideoSource::SetDevice(int index, std::string& error) {
  FDevice = Clamped(index, 1);
  FInput = FSize = FStandard = 0;
  return Restart(error);
}

bool TSyntheticVideoSource::Start(std::string&) {
  if (Running())
    return true;
  int w = 320, h = 240;
  ParseVideoSizeText(FSizes[static_cast<std::size_t>(FSize)], w, h);
  FStopping = false;
  ArmLostReport();
  FThread = std::thread(&TSyntheticVideoSource::Run, this, FInput, w, h,
                        FFrameRate > 0.0 ? FFrameRate : DefaultFrameRate);
  return true;
}

void TSyntheticVideoSource::Stop() {
  if (!Running())
    return;
  {
    std::lock_guard<std::mutex> lock(FStopLock);
    FStopping = true;
  }
  FStopSignal.notify_all();
  FThread.join();
}

void TSyntheticVideoSource::Run(int input, int width, int height, double fps) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto due = Clock::now();
  std::unique_lock<std::mutex> lock(FStopLock);
  for (;;) {
    if (FStopSignal.wait_until(lock, due, [this] { return FStopping; }))
      return;
    lock.unlock();
    TVideoFrame frame = TakeSpare();
    Draw(NextSequence(), input, width, height, frame);
    Deliver(std::move(frame));
    due += period;
    // After a stall the next frame comes at once, not a burst of them.
    if (const auto now = Clock::now(); due < now)
      due = now;
    lock.lock();
  }
}

void TSyntheticVideoSource::Draw(std::uint64_t sequence, int input, int width, int height, TVideoFrame& frame) {
  frame.Width = width;
  frame.Height = height;
  frame.Sequence = sequence;
  frame.Rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::uint8_t* p = frame.Rgb.data();
  std::uint32_t noise = static_cast<std::uint32_t>(sequence) * 2654435761u + 1u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 3) {
      if (input == 1) {
        noise = noise * 1664525u + 1013904223u;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(noise >> 24);
        continue;
      }
      const auto bar = static_cast<std::size_t>((x + static_cast<int>(sequence % static_cast<std::uint64_t>(width))) %
                                                width * 8 / width);
      p[0] = Bars[bar][0];
      p[1] = Bars[bar][1];
      p[2] = Bars[bar][2];
    }
  }
  // The number over the first rows of either input.
  const int rows = height < 4 ? height : 4;
  for (int bit = 0; bit < SequenceBits && (bit + 1) * BitWidth <= width; ++bit) {
    const std::uint8_t v = (sequence >> bit) & 1u ? 255 : 0;
    for (int y = 0; y < rows; ++y)
      for (int x = bit * BitWidth; x < (bit + 1) * BitWidth; ++x) {
        std::uint8_t* q = frame.Rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        q[0] = q[1] = q[2] = v;
      }
  }
}

std::uint64_t TSyntheticVideoSource::SequenceOf(const TVideoFrame& frame) {
  std::uint64_t n = 0;
  for (int bit = 0; bit < SequenceBits && (bit + 1) * BitWidth <= frame.Width; ++bit) {
    const std::size_t at = (static_cast<std::size_t>(bit) * BitWidth + BitWidth / 2) * 3;
    if (at < frame.Rgb.size() && frame.Rgb[at] > 127)
      n |= std::uint64_t{1} << bit;
  }
  return n;
}
