#include "views/controls/JpegFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "recording/FileIo.h"

namespace {

// The library's default error handler ends the process: a failure jumps back
// to the encoder's caller instead.
struct TJpegError {
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Text[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->Text);
  std::longjmp(e->Jump, 1);
}

// Only trivially destructible locals here: a longjmp skips destructors.
// The compressed bytes are in *out (malloc'ed by the library) on success.
bool Encode(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
            unsigned long* size, char* errorText) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = ErrorExit;
  err.Text[0] = '\0';
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    // After the buffer grew, *out may name the block the library freed:
    // the buffer of a failed picture is left, never freed twice.
    *out = nullptr;
    std::strncpy(errorText, err.Text, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool Fail(std::string& error, const std::string& fileName, const std::string& why) {
  error = fileName + ": " + why;
  return false;
}

}  // namespace

bool WriteJpegFile(const std::string& fileName, std::span<const std::uint8_t> rgb, int width, int height,
                   int quality, TJpegWriteMode mode, std::string& error) {
  error.clear();
  // The format's limit is 65535 pixels a side.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return Fail(error, fileName, "no picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  if (rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    return Fail(error, fileName, "fewer pixels than the picture's size");
  if (quality < 1 || quality > 100)
    return Fail(error, fileName, "quality " + std::to_string(quality) + " outside 1 .. 100");

  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  char text[JMSG_LENGTH_MAX] = {};
  const bool encoded = Encode(rgb.data(), width, height, quality, &jpeg, &size, text);
  struct TFree {
    unsigned char*& p;
    ~TFree() { std::free(p); }
  } freeJpeg{jpeg};
  if (!encoded)
    return Fail(error, fileName, std::string("JPEG encoder: ") + text);

  if (mode == TJpegWriteMode::Exclusive) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
      return Fail(error, fileName, std::strerror(errno));
    const bool written = WriteAll(fd, jpeg, size);
    const int writeErr = errno;
    if (::close(fd) != 0 || !written) {
      ::unlink(fileName.c_str());
      return Fail(error, fileName, std::strerror(written ? errno : writeErr));
    }
    return true;
  }
  std::string temp;
  const int fd = CreateTempBeside(fileName, 0644, temp);
  if (fd < 0)
    return Fail(error, fileName, std::strerror(errno));
  const bool written = WriteAll(fd, jpeg, size);
  const int writeErr = errno;
  if (::close(fd) != 0 || !written) {
    const int e = written ? errno : writeErr;
    ::unlink(temp.c_str());
    return Fail(error, fileName, std::strerror(e));
  }
  if (!ReplaceByTemp(temp, fileName))
    return Fail(error, fileName, std::strerror(errno));
  return true;
}
