#pragma once
// Two kernel pseudo-terminal pairs joined back to back like a null-modem
// cable: what one program writes to slave A arrives at slave B and the other
// way round. Each vindrel-cli process opens one slave as its serial device.
//
// A pseudo-terminal carries bytes at once. With a baud rate the bridge hands
// each chunk over only when a line of that rate would have carried it (ten
// bits per character, each direction on its own).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

class TPtyBridge {
public:
  explicit TPtyBridge(uint32_t baud = 0);
  ~TPtyBridge();
  TPtyBridge(const TPtyBridge&) = delete;
  TPtyBridge& operator=(const TPtyBridge&) = delete;

  const std::string& PathA() const { return a_.SlavePath; }
  const std::string& PathB() const { return b_.SlavePath; }
  uint64_t BytesAtoB() const { return aToB_; }
  uint64_t BytesBtoA() const { return bToA_; }

private:
  struct TPair {
    int Master = -1;
    // Kept open: a pty whose slave nobody holds hangs up its master.
    int Slave = -1;
    std::string SlavePath;
  };
  static TPair Open();
  void Run();
  using TClock = std::chrono::steady_clock;
  // Copies what `from` has to `to`; false when `from` is gone or the bridge
  // stops.
  bool Copy(int from, int to, std::atomic<uint64_t>& count, TClock::time_point& busyUntil);

  const uint32_t baud_;
  TPair a_, b_;
  int stopFd_ = -1;
  std::atomic<uint64_t> aToB_{0}, bToA_{0};
  std::thread thread_;
};
