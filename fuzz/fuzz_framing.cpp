// The receive framing driven by any sequence of line events, received bytes
// and clock steps (FramingScript.h). Every completed frame holds bytes that
// were fed, in the order fed, no more than were fed and no more than a record
// holds; with an event character a frame holds it only as its last byte; a
// half-duplex send leaves nothing of what was being received.

#include <optional>

#include "../tests/bus/support/FramingDriver.h"
#include "FramingScript.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TFramingLine line;
  line.Mode = static_cast<TFrameEndMode>((data[0] & 7) % 5);
  line.FullDuplex = data[0] & 8;
  line.MaxFrameSize = fuzz::FramingFrameSizes[(data[0] >> 5) & 3];
  line.EvtChar = data[1];
  line.CharTime = 1.04;  // 9600 baud
  TFramingDriver d(line);
  d.Logging = data[0] & 128;
  if (data[0] & 16)
    d.Check = [evt = line.EvtChar](TFrameMsg* m) {
      if (m->Count == 7) throw std::runtime_error("check failed");
      return m->Count > 0 && m->Bytes()[m->Count - 1] == evt;
    };

  std::string fed;      // every byte fed, in order
  size_t matched = 0;   // how far the frames so far have been found in it
  size_t checked = 0;   // frames checked
  uint32_t now = 0;
  d.Start(now);
  size_t pos = 2;
  while (pos < size) {
    const uint8_t step = data[pos] & 7;
    const uint8_t a = data[pos] >> 3;
    ++pos;
    switch (step) {
      case fuzz::fsChars: {
        const size_t n = std::min(fuzz::ChunkLength(a), size - pos);
        const std::string bytes = fuzz::Bytes(data + pos, n);
        pos += n;
        fed += bytes;
        d.Chars(now, bytes);
        break;
      }
      case fuzz::fsEventChar: d.EventChar(now); break;
      case fuzz::fsModem: d.Modem(now, a & 1); break;
      case fuzz::fsTick:
        now += static_cast<uint32_t>(a) * a;
        d.Tick(now);
        break;
      case fuzz::fsSend:
        d.Send(now, a);
        if (!line.FullDuplex) {
          fuzz::Check(!d.Framing.InFrame() && d.Framing.Receiving()->Count == 0, "a send left a frame running");
          const std::optional<uint32_t> wait =
              line.Mode == feTimeOut ? std::optional<uint32_t>(CharsToMs(a + 1u, line.CharTime)) : std::nullopt;
          fuzz::Check(d.Framing.WaitMs(now) == wait, "a send left a receive time-out armed");
        }
        break;
      case fuzz::fsTxEmpty: d.TxEmpty(now); break;
      case fuzz::fsError: d.Error(now, a); break;
      case fuzz::fsIdle:
        d.Idle();
        fuzz::Check(!d.Framing.InFrame(), "idle left a frame running");
        break;
    }
    for (; checked < d.Frames.size(); ++checked) {
      const std::string& f = d.Frames[checked].Bytes;
      fuzz::Check(!f.empty() && f.size() <= static_cast<size_t>(FrameMsgSize), "frame size out of range");
      fuzz::Check(f.size() <= fed.size(), "frame longer than the bytes fed");
      fuzz::Check(d.Frames[checked].SendCount <= d.Framing.SendCount(), "frame from a later send");
      if (line.Mode == feEventChar) {
        const size_t evt = f.find(static_cast<char>(line.EvtChar));
        fuzz::Check(evt == std::string::npos || evt == f.size() - 1, "event character inside a frame");
      }
      for (const char c : f) {
        matched = fed.find(c, matched);
        fuzz::Check(matched != std::string::npos, "frame bytes not in the order fed");
        ++matched;
      }
    }
  }
  return 0;
}
