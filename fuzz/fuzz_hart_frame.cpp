// Bytes from a HART line: the incremental frame check, fed as the bytes
// arrive in chunks, then the decoding of the frame by a JV device that has
// been read. The first byte chooses the chunk size; the rest is the line.

#include "FuzzSupport.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVdevice.h"
#include "families/jv/JVsimulation.h"
#include "serial/UiDispatcher.h"

namespace {

struct TSetup {
  TNexComSocket line;
  TJVdevice* dev = nullptr;
  TJVRecords known;
  TSetup() {
    setUiThread();
    TJVdevice::Register();
    line.SetProtocolName(HartProtocolName);
    line.SetDeviceCount(1);
    dev = dynamic_cast<TJVdevice*>(line.Devices(0));
    if (!dev) std::abort();
    known = TJVSimulation(0).Records();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TSetup s;
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 16;
  const std::string bytes = fuzz::Bytes(data + 1, size - 1);
  s.dev->SetRecords(s.known);
  TFrameMsg f;
  f.Clear();
  bool complete = false;
  for (size_t at = 0; at < bytes.size() && !complete && f.Count < FrameMsgSize; at += chunk) {
    const size_t n = std::min({chunk, bytes.size() - at, static_cast<size_t>(FrameMsgSize - f.Count)});
    for (size_t i = 0; i < n; ++i) f.Bytes()[f.Count + i] = static_cast<uint8_t>(bytes[at + i]);
    f.Count += static_cast<int>(n);
    f.SetLengthByte();
    complete = JVCheckFrameComplete(f, nullptr);
  }
  JVFrameAddress(f);
  s.dev->IsFrameForDevice(f);
  const bool forDevice = s.dev->ProcessFrame(f);
  if (forDevice && f.Result != 2 && f.PostProcess) f.PostProcess();
  return 0;
}
