#pragma once
// Where the video view's pictures come from. A source captures on a thread
// of its own and hands each frame over through a one-slot mailbox: the
// newest frame replaces one nobody took yet, so a slow reader never makes
// the camera wait and never sees old pictures.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One picture: 8-bit RGB, rows top first, 3 bytes a pixel, no padding.
struct TVideoFrame {
  int Width = 0;
  int Height = 0;
  // Counts the frames since the source was created, from 1.
  std::uint64_t Sequence = 0;
  std::vector<std::uint8_t> Rgb;
};

class TVideoSource {
public:
  // Both run on the capture thread: keep them short (queue work elsewhere).
  using TReadyEvent = std::function<void()>;
  using TLostEvent = std::function<void(const std::string& reason)>;

  virtual ~TVideoSource() = default;
  TVideoSource(const TVideoSource&) = delete;
  TVideoSource& operator=(const TVideoSource&) = delete;

  // The platform can capture at all (false: no video support).
  virtual bool Available() const = 0;

  // ---- devices and their choices (indexes into the lists; the lists
  // belong to the device chosen last)
  virtual std::vector<std::string> Devices() = 0;
  int Device() const { return FDevice; }
  // False with the reason (a device that cannot be opened names itself and
  // the fix); the choices then start at 0.
  virtual bool SetDevice(int index, std::string& error) = 0;
  const std::vector<std::string>& Inputs() const { return FInputs; }
  bool HasInputs() const { return FInputs.size() > 1; }
  int Input() const { return FInput; }
  const std::vector<std::string>& Sizes() const { return FSizes; }
  int Size() const { return FSize; }
  const std::vector<std::string>& Standards() const { return FStandards; }
  int Standard() const { return FStandard; }
  // An index outside its list is clamped into it. A running source takes
  // the change at once (it restarts its stream).
  bool SetInput(int index, std::string& error);
  bool SetSize(int index, std::string& error);
  bool SetStandard(int index, std::string& error);
  // Frames per second; 0 or less: the device's own rate.
  double FrameRate() const { return FFrameRate; }
  bool SetFrameRate(double fps, std::string& error);

  // ---- capture
  virtual bool Start(std::string& error) = 0;
  // Ends the capture thread (bounded in time); nothing when stopped.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  // Takes the newest frame, if one came since the last take.
  bool TakeFrame(TVideoFrame& frame);
  // Waits up to timeoutMs for a frame to take (tests, the command line).
  bool WaitFrame(TVideoFrame& frame, int timeoutMs);

  // Set while stopped.
  void SetOnFrameReady(TReadyEvent e) { FOnReady = std::move(e); }
  void SetOnLost(TLostEvent e) { FOnLost = std::move(e); }

protected:
  TVideoSource() = default;
  static int Clamped(int index, std::size_t count);
  // Restarts a running source so that it takes a changed choice.
  bool Restart(std::string& error);
  // From the capture thread.
  void Deliver(TVideoFrame&& frame);
  // Told once per start.
  void ReportLost(const std::string& reason);
  // Start resets the report.
  void ArmLostReport() { FLostTold = false; }
  std::uint64_t NextSequence() { return ++FSequence; }
  // The frame the thread fills next (its buffer is reused).
  TVideoFrame TakeSpare();

  int FDevice = 0, FInput = 0, FSize = 0, FStandard = 0;
  double FFrameRate = -1.0;
  std::vector<std::string> FInputs, FSizes, FStandards;

private:
  std::mutex FLock;
  std::condition_variable FArrived;
  TVideoFrame FSlot, FSpare;
  bool FFull = false;
  bool FLostTold = false;
  std::uint64_t FSequence = 0;
  TReadyEvent FOnReady;
  TLostEvent FOnLost;
};

// The sizes as the lists show them: "640 x 480".
std::string VideoSizeText(int width, int height);
// False unless text is "W x H" with both above 0.
bool ParseVideoSizeText(std::string_view text, int& width, int& height);
