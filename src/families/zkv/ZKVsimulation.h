#pragma once
// The simulated ZKV box: model "ZKVCOMM", firmware 2.12, four analog
// outputs, three heads at the addresses 1, 2 and 3 (the first with a
// laser), calibrated now. Head commands carry the head address and so do
// their answers; a head given a new address keeps its values. Object
// temperatures walk between the head's limits, head and box temperatures
// near 30 °C.

#include <atomic>
#include <string>
#include <vector>

#include "families/ascii/AsciiSimulation.h"

class TZKVSimulation : public TAsciiSimulation {
public:
  // deviceIndex: the device's place in its line (part of the serial number).
  explicit TZKVSimulation(int deviceIndex = 0);
  void SetDeviceIndex(int deviceIndex);
  // The head list as the box reports it (a head that keeps address 9, a
  // new head, ...).
  void SetHeads(const std::vector<int>& addresses);
  // A box that ignores head address writes.
  void SetHeadAddressesFixed(bool fixed) { addressesFixed_ = fixed; }

protected:
  void Defaults(TAsciiRecord& record) override;
  TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const override;
  bool Special(const std::string& command, std::string& answer) override;
  void Advance(int index) override;
  int TakeHead(std::string& code, std::string& headText) const override;

private:
  std::string burstString();
  bool tableCommand(const std::string& command, std::string& answer);
  bool headAddressCommand(const std::string& command, std::string& answer);
  void walk(int head);
  // Puts the heads in ascending address order, each keeping its values.
  void sortHeads();

  std::atomic<int> deviceIndex_;
  std::atomic<bool> addressesFixed_{false};
};
