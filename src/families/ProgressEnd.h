#pragma once
// Closes a device's progress display when it goes out of scope, also when an
// exception leaves the reading or writing that showed it.

#include "bus/NexCustomDevice.h"

class TProgressEnd {
public:
  explicit TProgressEnd(TNexCustomDevice& d) : d_(d) {}
  ~TProgressEnd() { d_.ProgressInit("", 0, false); }
  TProgressEnd(const TProgressEnd&) = delete;
  TProgressEnd& operator=(const TProgressEnd&) = delete;

private:
  TNexCustomDevice& d_;
};
