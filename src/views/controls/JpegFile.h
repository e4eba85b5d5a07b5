#pragma once
// Pictures saved as JPEG files (the thermo profile's image, grabbed video
// frames).

#include <cstdint>
#include <span>
#include <string>

enum class TJpegWriteMode {
  Overwrite,  // an existing file is replaced whole (a reader never sees half of it)
  Exclusive,  // an existing file is left alone and the write fails
};

// Writes width × height pixels of 8-bit RGB (rows top first, 3 bytes a
// pixel, no padding) at quality 1 .. 100 as a baseline JPEG. False with the
// reason in error: bad sizes, a file that exists (Exclusive), or what the
// system or the encoder refused; nothing is left behind then.
bool WriteJpegFile(const std::string& fileName, std::span<const std::uint8_t> rgb, int width, int height,
                   int quality, TJpegWriteMode mode, std::string& error);
