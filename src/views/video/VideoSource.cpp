#include "views/video/VideoSource.h"

#include <algorithm>
#include <charconv>
#include <chrono>

int TVideoSource::Clamped(int index, std::size_t count) {
  if (count == 0)
    return 0;
  return std::clamp(index, 0, static_cast<int>(count) - 1);
}

bool TVideoSource::Restart(std::string& error) {
  if (!Running())
    return true;
  Stop();
  return Start(error);
}

bool TVideoSource::SetInput(int index, std::string& error) {
  FInput = Clamped(index, FInputs.size());
  return Restart(error);
}

bool TVideoSource::SetSize(int index, std::string& error) {
  FSize = Clamped(index, FSizes.size());
  return Restart(error);
}

bool TVideoSource::SetStandard(int index, std::string& error) {
  FStandard = Clamped(index, FStandards.size());
  return Restart(error);
}

bool TVideoSource::SetFrameRate(double fps, std::string& error) {
  FFrameRate = fps > 0.0 ? fps : -1.0;
  return Restart(error);
}

void TVideoSource::Deliver(TVideoFrame&& frame) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    std::swap(FSlot, frame);
    FFull = true;
    // The frame pushed out (or the empty slot) becomes the next spare.
    FSpare = std::move(frame);
  }
  FArrived.notify_all();
  if (FOnReady)
    FOnReady();
}

TVideoFrame TVideoSource::TakeSpare() {
  std::lock_guard<std::mutex> lock(FLock);
  return std::move(FSpare);
}

bool TVideoSource::TakeFrame(TVideoFrame& frame) {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FFull)
    return false;
  std::swap(frame, FSlot);
  FFull = false;
  return true;
}

bool TVideoSource::WaitFrame(TVideoFrame& frame, int timeoutMs) {
  std::unique_lock<std::mutex> lock(FLock);
  if (!FArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FFull; }))
    return false;
  std::swap(frame, FSlot);
  FFull = false;
  return true;
}

void TVideoSource::ReportLost(const std::string& reason) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FLostTold)
      return;
    FLostTold = true;
  }
  if (FOnLost)
    FOnLost(reason);
}

std::string VideoSizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool ParseVideoSizeText(std::string_view text, int& width, int& height) {
  const auto x = text.find(" x ");
  if (x == std::string_view::npos)
    return false;
  const auto w = text.substr(0, x), h = text.substr(x + 3);
  int a = 0, b = 0;
  if (std::from_chars(w.data(), w.data() + w.size(), a).ptr != w.data() + w.size() ||
      std::from_chars(h.data(), h.data() + h.size(), b).ptr != h.data() + h.size() || a <= 0 || b <= 0)
    return false;
  width = a;
  height = b;
  return true;
}
