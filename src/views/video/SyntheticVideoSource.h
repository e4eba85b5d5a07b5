#pragma once
// A camera without hardware: the simulated line's instruments have one.
// Each frame is a function of its sequence number, so tests can tell frames
// apart and see their order.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "views/video/VideoSource.h"

class TSyntheticVideoSource : public TVideoSource {
public:
  static constexpr double DefaultFrameRate = 25.0;

  TSyntheticVideoSource();
  ~TSyntheticVideoSource() override;

  bool Available() const override { return true; }
  std::vector<std::string> Devices() override { return {"Synthetic Camera"}; }
  bool SetDevice(int index, std::string& error) override;
  bool Start(std::string& error) override;
  void Stop() override;
  bool Running() const override { return FThread.joinable(); }

  // Frame `sequence` as the source draws it, at its size and input
  // (input 0 "Pattern": colour bars moving a pixel a frame; 1 "Noise").
  static void Draw(std::uint64_t sequence, int input, int width, int height, TVideoFrame& frame);
  // The sequence number drawn into a frame of the pattern (its top-left
  // pixels), for tests.
  static std::uint64_t SequenceOf(const TVideoFrame& frame);

private:
  void Run(int input, int width, int height, double fps);

  std::thread FThread;
  std::mutex FStopLock;
  std::condition_variable FStopSignal;
  bool FStopping = false;
};
