#pragma once
// The simulated ZQ instrument: model "ZQ7KRTB2N", 450..3000 °C in both
// ranges, a camera and no laser, answering at the device's rate. Its
// object temperature walks between the model limits and its internal
// temperature near 30 °C; its trigger input changes every tenth query of
// the dynamic values. A set of "BR" (bits per second) or "D" (hundreds)
// moves it to another rate.

#include <atomic>

#include "families/ascii/AsciiSimulation.h"

class TZQSimulation : public TAsciiSimulation {
public:
  explicit TZQSimulation(int deviceIndex = 0);
  void SetDeviceIndex(int deviceIndex);

protected:
  void Defaults(TAsciiRecord& record) override;
  TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const override;
  bool Special(const std::string& command, std::string& answer) override;
  void Advance(int index) override;

private:
  void dynamicQueried();

  std::atomic<int> deviceIndex_;
  int dynamicQueries_ = 0;  // state locked
};
