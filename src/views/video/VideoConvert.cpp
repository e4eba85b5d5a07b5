#include "views/video/VideoConvert.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

inline std::uint8_t Clip(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Integer BT.601 from studio range (Y 16 .. 235, U and V 16 .. 240).
inline void YuvPixel(int y, int u, int v, std::uint8_t* out) {
  const int c = 298 * (y - 16) + 128;
  const int d = u - 128, e = v - 128;
  out[0] = Clip((c + 409 * e) >> 8);
  out[1] = Clip((c - 100 * d - 208 * e) >> 8);
  out[2] = Clip((c + 516 * d) >> 8);
}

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

// Only trivially destructible locals between setjmp and longjmp; the frame's
// buffer is sized before decoding starts.
bool Decode(jpeg_decompress_struct& cinfo, TJpegError& err, const std::uint8_t* data, std::size_t size,
            TVideoFrame& frame) {
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    std::snprintf(err.Text, sizeof err.Text, "unexpected colour components");
    return false;
  }
  frame.Width = w;
  frame.Height = h;
  frame.Rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = frame.Rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

void PackedYuvToRgb(TPackedYuv layout, const std::uint8_t* src, int width, int height, int stride,
                    TVideoFrame& frame) {
  frame.Width = width;
  frame.Height = height;
  frame.Rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  const int y0 = layout == TPackedYuv::Yuyv ? 0 : 1;
  const int u = layout == TPackedYuv::Yuyv ? 1 : 0;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* in = src + static_cast<std::size_t>(row) * stride;
    std::uint8_t* out = frame.Rgb.data() + static_cast<std::size_t>(row) * width * 3;
    for (int x = 0; x + 1 < width; x += 2, in += 4, out += 6) {
      YuvPixel(in[y0], in[u], in[u + 2], out);
      YuvPixel(in[y0 + 2], in[u], in[u + 2], out + 3);
    }
  }
}

bool MjpegToRgb(const std::uint8_t* data, std::size_t size, TVideoFrame& frame, std::string& error) {
  jpeg_decompress_struct cinfo;
  TJpegError err;
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = ErrorExit;
  err.Text[0] = '\0';
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
    error = "not a JPEG frame";
    return false;
  }
  if (!Decode(cinfo, err, data, size, frame)) {
    error = err.Text;
    return false;
  }
  return true;
}
