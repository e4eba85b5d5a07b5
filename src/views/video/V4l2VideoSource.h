#pragma once
// Cameras through Video4Linux2: capture nodes with streaming, their inputs
// and analog standards, YUYV, UYVY and MJPEG sizes, memory-mapped buffers
// and a poll/dequeue/convert/queue thread stopped through an eventfd.
//
// Every call to the device goes through an operations table (the system's
// calls by default) so that a scripted camera can drive the capture loop.

#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "views/video/VideoSource.h"

struct TV4l2Operations {
  std::function<int(const char* path, int flags)> Open;
  std::function<int(int fd)> Close;
  std::function<int(int fd, unsigned long request, void* arg)> Ioctl;
  std::function<void*(std::size_t length, int fd, off_t offset)> Mmap;  // shared, read and write
  std::function<int(void* address, std::size_t length)> Munmap;
  std::function<int(pollfd* fds, nfds_t count, int timeoutMs)> Poll;
};

// The system's calls; failures leave errno set as the calls do.
const TV4l2Operations& SystemV4l2Operations();

class TV4l2VideoSource : public TVideoSource {
public:
  static constexpr int BufferCount = 4;

  // folder: where the videoN nodes are ("/dev").
  explicit TV4l2VideoSource(TV4l2Operations ops = SystemV4l2Operations(), std::string folder = "/dev");
  ~TV4l2VideoSource() override;

  bool Available() const override { return true; }
  // The capture devices as "card name (path)", in node number order.
  std::vector<std::string> Devices() override;
  const std::vector<std::string>& DevicePaths() const { return FPaths; }
  bool SetDevice(int index, std::string& error) override;
  // A node given by path: refused by name when it is missing, cannot be
  // opened or is no capture device with streaming.
  bool OpenDevice(const std::string& path, std::string& error);
  bool Start(std::string& error) override;
  void Stop() override;
  bool Running() const override { return FThread.joinable(); }

private:
  struct TFormatSize {
    std::uint32_t Format = 0;
    int Width = 0, Height = 0;
    int Stride = 0;  // bytes a row, once the driver told it
  };
  struct TBuffer {
    void* Address = nullptr;
    std::size_t Length = 0;
  };

  int Ioctl(unsigned long request, void* arg) const;
  void CloseDevice();
  void ListChoices();
  bool StartStream(std::string& error);
  void StopStream();
  void Run(TFormatSize format);
  std::string Failed(const char* what) const;

  TV4l2Operations FOps;
  std::string FFolder;
  std::vector<std::string> FPaths;
  std::string FPath;
  int FFd = -1;
  int FStopFd = -1;
  std::vector<TFormatSize> FFormats;  // one per entry of the size list
  std::vector<std::uint64_t> FStandardIds;
  std::vector<TBuffer> FBuffers;
  std::thread FThread;
};
