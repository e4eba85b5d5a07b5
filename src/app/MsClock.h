#pragma once
// Monotonic millisecond clock of the application shell's timers. Timers take
// it as a parameter so that tests can drive time by hand.

#include <chrono>
#include <cstdint>
#include <functional>

using TMsClock = std::function<int64_t()>;

inline int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
