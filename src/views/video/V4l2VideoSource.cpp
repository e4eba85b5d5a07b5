#include "views/video/V4l2VideoSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "views/video/VideoConvert.h"

namespace {

// Formats we convert, the preferred first for a size several give.
constexpr std::uint32_t Formats[] = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_UYVY, V4L2_PIX_FMT_MJPEG};

int FormatRank(std::uint32_t f) {
  for (int i = 0; i < 3; ++i)
    if (Formats[i] == f)
      return i;
  return -1;
}

std::string CardName(const v4l2_capability& cap) {
  return std::string(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
}

// The node number of "videoN", or -1.
int NodeNumber(const std::string& name) {
  if (name.size() <= 5 || name.compare(0, 5, "video") != 0)
    return -1;
  int n = 0;
  for (std::size_t i = 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > 100000)
      return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

bool IsStreamingCapture(const v4l2_capability& cap) {
  const std::uint32_t caps = cap.capabilities & V4L2_CAP_DEVICE_CAPS ? cap.device_caps : cap.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::string OpenFailure(const std::string& path, int error) {
  std::string text = "Cannot open the camera " + path + ": " + std::strerror(error) + ".";
  if (error == EACCES || error == EPERM)
    text += " Make the user a member of the group that owns it (usually video), then log in again.";
  else if (error == EBUSY)
    text += " Another program is using the camera; close it and try again.";
  else if (error == ENOENT || error == ENODEV || error == ENXIO)
    text += " Check that the camera is plugged in.";
  return text;
}

}  // namespace

const TV4l2Operations& SystemV4l2Operations() {
  static const TV4l2Operations ops{
      [](const char* path, int flags) { return ::open(path, flags); },
      [](int fd) { return ::close(fd); },
      [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); },
      [](std::size_t length, int fd, off_t offset) {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
      },
      [](void* address, std::size_t length) { return ::munmap(address, length); },
      [](pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); },
  };
  return ops;
}

TV4l2VideoSource::TV4l2VideoSource(TV4l2Operations ops, std::string folder)
    : FOps(std::move(ops)), FFolder(std::move(folder)) {}

TV4l2VideoSource::~TV4l2VideoSource() {
  Stop();
  CloseDevice();
}

int TV4l2VideoSource::Ioctl(unsigned long request, void* arg) const {
  int r;
  do
    r = FOps.Ioctl(FFd, request, arg);
  while (r == -1 && errno == EINTR);
  return r;
}

std::string TV4l2VideoSource::Failed(const char* what) const {
  return std::string("The camera ") + FPath + " refused " + what + ": " + std::strerror(errno) + ".";
}

std::vector<std::string> TV4l2VideoSource::Devices() {
  std::vector<std::pair<int, std::string>> nodes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(FFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (const int n = NodeNumber(name); n >= 0)
      nodes.emplace_back(n, entry.path().string());
  }
  std::sort(nodes.begin(), nodes.end());
  std::vector<std::string> names;
  FPaths.clear();
  for (const auto& [n, path] : nodes) {
    const int fd = FOps.Open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    v4l2_capability cap{};
    if (FOps.Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0 && IsStreamingCapture(cap)) {
      names.push_back(CardName(cap) + " (" + path + ")");
      FPaths.push_back(path);
    }
    FOps.Close(fd);
  }
  return names;
}

bool TV4l2VideoSource::SetDevice(int index, std::string& error) {
  if (FPaths.empty())
    Devices();
  if (FPaths.empty()) {
    error = "No camera found in " + FFolder + ".";
    return false;
  }
  FDevice = Clamped(index, FPaths.size());
  return OpenDevice(FPaths[static_cast<std::size_t>(FDevice)], error);
}

bool TV4l2VideoSource::OpenDevice(const std::string& path, std::string& error) {
  const bool wasRunning = Running();
  Stop();
  CloseDevice();
  FPath = path;
  FInput = FSize = FStandard = 0;
  const int fd = FOps.Open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = OpenFailure(path, errno);
    return false;
  }
  FFd = fd;
  v4l2_capability cap{};
  if (Ioctl(VIDIOC_QUERYCAP, &cap) != 0 || !IsStreamingCapture(cap)) {
    error = path + " is no video capture device with streaming.";
    CloseDevice();
    return false;
  }
  ListChoices();
  if (FSizes.empty()) {
    error = "The camera " + path + " offers none of the pixel formats YUYV, UYVY and MJPEG.";
    CloseDevice();
    return false;
  }
  return !wasRunning || Start(error);
}

void TV4l2VideoSource::CloseDevice() {
  if (FFd >= 0)
    FOps.Close(FFd);
  FFd = -1;
  FInputs.clear();
  FSizes.clear();
  FStandards.clear();
  FFormats.clear();
  FStandardIds.clear();
}

void TV4l2VideoSource::ListChoices() {
  for (std::uint32_t i = 0; i < 64; ++i) {
    v4l2_input in{};
    in.index = i;
    if (Ioctl(VIDIOC_ENUMINPUT, &in) != 0)
      break;
    FInputs.emplace_back(reinterpret_cast<const char*>(in.name), strnlen(reinterpret_cast<const char*>(in.name), sizeof in.name));
  }
  for (std::uint32_t i = 0; i < 64; ++i) {
    v4l2_standard st{};
    st.index = i;
    if (Ioctl(VIDIOC_ENUMSTD, &st) != 0)
      break;
    FStandards.emplace_back(reinterpret_cast<const char*>(st.name), strnlen(reinterpret_cast<const char*>(st.name), sizeof st.name));
    FStandardIds.push_back(st.id);
  }
  std::vector<TFormatSize> found;
  for (std::uint32_t i = 0; i < 64; ++i) {
    v4l2_fmtdesc fd{};
    fd.index = i;
    fd.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (Ioctl(VIDIOC_ENUM_FMT, &fd) != 0)
      break;
    if (FormatRank(fd.pixelformat) < 0)
      continue;
    for (std::uint32_t j = 0; j < 256; ++j) {
      v4l2_frmsizeenum fs{};
      fs.index = j;
      fs.pixel_format = fd.pixelformat;
      if (Ioctl(VIDIOC_ENUM_FRAMESIZES, &fs) != 0)
        break;
      if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
        found.push_back({fd.pixelformat, static_cast<int>(fs.discrete.width), static_cast<int>(fs.discrete.height), 0});
        continue;
      }
      // Stepwise or continuous: the usual sizes inside the range.
      for (const auto& [w, h] : {std::pair{320, 240}, std::pair{640, 480}, std::pair{1280, 720}})
        if (w >= static_cast<int>(fs.stepwise.min_width) && w <= static_cast<int>(fs.stepwise.max_width) &&
            h >= static_cast<int>(fs.stepwise.min_height) && h <= static_cast<int>(fs.stepwise.max_height))
          found.push_back({fd.pixelformat, w, h, 0});
      break;
    }
  }
  // Largest first; each size once, in its preferred format.
  std::stable_sort(found.begin(), found.end(), [](const TFormatSize& a, const TFormatSize& b) {
    if (a.Width * a.Height != b.Width * b.Height)
      return a.Width * a.Height > b.Width * b.Height;
    return FormatRank(a.Format) < FormatRank(b.Format);
  });
  for (const auto& f : found) {
    if (!FFormats.empty() && FFormats.back().Width == f.Width && FFormats.back().Height == f.Height)
      continue;
    FFormats.push_back(f);
    FSizes.push_back(VideoSizeText(f.Width, f.Height));
  }
}

bool TV4l2VideoSource::Start(std::string& error) {
  if (Running())
    return true;
  if (FFd < 0 && !SetDevice(FDevice, error))
    return false;
  if (!StartStream(error)) {
    StopStream();
    return false;
  }
  FStopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (FStopFd < 0) {
    error = std::string("No event for the capture thread: ") + std::strerror(errno) + ".";
    StopStream();
    return false;
  }
  ArmLostReport();
  FThread = std::thread(&TV4l2VideoSource::Run, this, FFormats[static_cast<std::size_t>(FSize)]);
  return true;
}

bool TV4l2VideoSource::StartStream(std::string& error) {
  if (!FInputs.empty()) {
    int input = FInput;
    if (Ioctl(VIDIOC_S_INPUT, &input) != 0) {
      error = Failed("the input");
      return false;
    }
  }
  if (!FStandardIds.empty()) {
    v4l2_std_id id = FStandardIds[static_cast<std::size_t>(FStandard)];
    if (Ioctl(VIDIOC_S_STD, &id) != 0) {
      error = Failed("the analog standard");
      return false;
    }
  }
  const TFormatSize& want = FFormats[static_cast<std::size_t>(FSize)];
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.width = static_cast<std::uint32_t>(want.Width);
  fmt.fmt.pix.height = static_cast<std::uint32_t>(want.Height);
  fmt.fmt.pix.pixelformat = want.Format;
  fmt.fmt.pix.field = V4L2_FIELD_ANY;
  if (Ioctl(VIDIOC_S_FMT, &fmt) != 0) {
    error = Failed("the picture format");
    return false;
  }
  // The driver may adjust the size; it is what the frames have.
  const int w = static_cast<int>(fmt.fmt.pix.width);
  FFormats[static_cast<std::size_t>(FSize)] = {fmt.fmt.pix.pixelformat, w, static_cast<int>(fmt.fmt.pix.height),
                                               std::max(static_cast<int>(fmt.fmt.pix.bytesperline), 2 * w)};
  if (FormatRank(fmt.fmt.pix.pixelformat) < 0) {
    error = "The camera " + FPath + " gave a pixel format we cannot convert.";
    return false;
  }
  if (FFrameRate > 0.0) {
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1000;
    parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(FFrameRate * 1000.0 + 0.5);
    // A camera with a fixed rate refuses; it keeps its own.
    Ioctl(VIDIOC_S_PARM, &parm);
  }
  v4l2_requestbuffers req{};
  req.count = BufferCount;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  if (Ioctl(VIDIOC_REQBUFS, &req) != 0 || req.count == 0) {
    error = Failed("capture buffers");
    return false;
  }
  for (std::uint32_t i = 0; i < req.count; ++i) {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = i;
    if (Ioctl(VIDIOC_QUERYBUF, &buf) != 0) {
      error = Failed("a capture buffer");
      return false;
    }
    void* p = FOps.Mmap(buf.length, FFd, static_cast<off_t>(buf.m.offset));
    if (p == MAP_FAILED) {
      error = Failed("mapping a capture buffer");
      return false;
    }
    FBuffers.push_back({p, buf.length});
    if (Ioctl(VIDIOC_QBUF, &buf) != 0) {
      error = Failed("queueing a capture buffer");
      return false;
    }
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (Ioctl(VIDIOC_STREAMON, &type) != 0) {
    error = Failed("to stream");
    return false;
  }
  return true;
}

void TV4l2VideoSource::StopStream() {
  if (FFd < 0)
    return;
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  Ioctl(VIDIOC_STREAMOFF, &type);
  for (const TBuffer& b : FBuffers)
    FOps.Munmap(b.Address, b.Length);
  FBuffers.clear();
  v4l2_requestbuffers req{};
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  Ioctl(VIDIOC_REQBUFS, &req);
}

void TV4l2VideoSource::Stop() {
  if (!Running())
    return;
  const std::uint64_t one = 1;
  if (::write(FStopFd, &one, sizeof one) < 0) {
    // The counter cannot overflow here; a failed write leaves the thread's
    // own end (a lost device) as the only way out, which join waits for.
  }
  FThread.join();
  ::close(FStopFd);
  FStopFd = -1;
  StopStream();
}

void TV4l2VideoSource::Run(TFormatSize format) {
  for (;;) {
    pollfd fds[2] = {{FFd, POLLIN, 0}, {FStopFd, POLLIN, 0}};
    const int r = FOps.Poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR)
        continue;
      ReportLost(Failed("waiting for a frame"));
      return;
    }
    if (fds[1].revents)
      return;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      ReportLost("The camera " + FPath + " was lost.");
      return;
    }
    if (!(fds[0].revents & POLLIN))
      continue;
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    if (Ioctl(VIDIOC_DQBUF, &buf) != 0) {
      if (errno == EAGAIN)
        continue;
      ReportLost(errno == ENODEV || errno == EIO ? "The camera " + FPath + " was lost." : Failed("a frame"));
      return;
    }
    bool good = buf.index < FBuffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR);
    TVideoFrame frame = TakeSpare();
    if (good) {
      const auto* data = static_cast<const std::uint8_t*>(FBuffers[buf.index].Address);
      const std::size_t used = std::min<std::size_t>(buf.bytesused, FBuffers[buf.index].Length);
      if (format.Format == V4L2_PIX_FMT_MJPEG) {
        std::string ignored;
        // A damaged frame is skipped; the next one comes soon.
        good = MjpegToRgb(data, used, frame, ignored);
      } else {
        const int stride = format.Stride;
        good = used >= static_cast<std::size_t>(stride) * static_cast<std::size_t>(format.Height);
        if (good)
          PackedYuvToRgb(format.Format == V4L2_PIX_FMT_YUYV ? TPackedYuv::Yuyv : TPackedYuv::Uyvy, data, format.Width,
                         format.Height, stride, frame);
      }
    }
    if (Ioctl(VIDIOC_QBUF, &buf) != 0) {
      ReportLost(errno == ENODEV || errno == EIO ? "The camera " + FPath + " was lost." : Failed("a buffer back"));
      return;
    }
    if (good) {
      frame.Sequence = NextSequence();
      Deliver(std::move(frame));
    }
  }
}
