#pragma once
// Camera pixel formats into the 8-bit RGB of TVideoFrame.

#include <cstddef>
#include <cstdint>
#include <string>

#include "views/video/VideoSource.h"

enum class TPackedYuv {
  Yuyv,  // Y0 U Y1 V
  Uyvy,  // U Y0 V Y1
};

// A packed 4:2:2 picture (BT.601, studio range) of width × height, rows
// `stride` bytes apart, into frame (resized). width must be even.
void PackedYuvToRgb(TPackedYuv layout, const std::uint8_t* src, int width, int height, int stride,
                    TVideoFrame& frame);

// One motion-JPEG frame into frame (its size from the picture). Cameras
// leave the Huffman tables out; the standard ones stand in for them. False
// with the decoder's reason for a damaged frame.
bool MjpegToRgb(const std::uint8_t* data, std::size_t size, TVideoFrame& frame, std::string& error);
