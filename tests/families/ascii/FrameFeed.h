#pragma once
// Hands a received frame to a device as a transfer does: the frame's
// post-processing runs unless the device ignored it (result 2).

#include <algorithm>
#include <memory>
#include <string>

#include "bus/NexCustomDevice.h"

struct TFeedResult {
  bool ForDevice;
  int Result;
  uint32_t CommErrors;
  bool Final;
};

inline TFeedResult FeedFrame(TNexCustomDevice& dev, const std::string& text, const std::string& cmd = "") {
  auto f = std::make_unique<TFrameMsg>();
  f->Clear();
  f->Cmd = cmd;
  f->Count = static_cast<int>(text.size());
  std::copy(text.begin(), text.end(), f->Bytes());
  f->SetLengthByte();
  const bool forDevice = dev.ProcessFrame(*f);
  if (forDevice && f->Result != 2 && f->PostProcess) f->PostProcess();
  return {forDevice, f->Result, f->CommErrors, f->Final};
}
