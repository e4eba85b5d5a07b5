#pragma once
// The input of fuzz_framing: a line, then steps of the receive thread.
//   byte 0: frame end mode (bits 0-2, modulo 5), full duplex (bit 3), a
//           complete check (bit 4), MaxFrameSize 1, 16, 255 or 1024 (bits 5-6),
//           log lines built (bit 7)
//   byte 1: the event character
//   then one byte per step: the step in bits 0-2, its argument a (0..31) above;
//   Chars is followed by its bytes.

#include <cstdint>
#include <string>

namespace fuzz {

enum TFramingStep : uint8_t {
  fsChars,      // ChunkLength(a) bytes follow
  fsEventChar,
  fsModem,      // active when a is odd
  fsTick,       // the clock moves on a * a ms
  fsSend,       // a request of a bytes
  fsTxEmpty,
  fsError,      // error bits a
  fsIdle,
};

inline constexpr uint32_t FramingFrameSizes[4] = {1, 16, 255, 1024};

inline size_t ChunkLength(uint8_t a) { return a < 16 ? a + 1u : (a - 15u) * 64u; }

// Writes scripts for the seed corpus.
class TFramingScript {
public:
  TFramingScript(uint8_t mode, bool fullDuplex, bool check, int frameSizeIndex, char evtChar, bool logLines = false) {
    bytes_ += static_cast<char>((mode & 7) | (fullDuplex ? 8 : 0) | (check ? 16 : 0) | ((frameSizeIndex & 3) << 5) |
                                (logLines ? 128 : 0));
    bytes_ += evtChar;
  }
  TFramingScript& Step(TFramingStep step, uint8_t a = 0) {
    bytes_ += static_cast<char>(step | (a << 3));
    return *this;
  }
  // Bytes as chunks the step can carry (up to 16 bytes each).
  TFramingScript& Chars(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += 16) {
      const std::string piece = text.substr(i, 16);
      Step(fsChars, static_cast<uint8_t>(piece.size() - 1));
      bytes_ += piece;
    }
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

private:
  std::string bytes_;
};

}  // namespace fuzz
