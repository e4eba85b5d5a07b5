#pragma once
// The simulated YD instrument: model "YDKR", firmware 1.0, 9600 baud, at
// address 0 whatever the device's (only "XA=" would move it). Its object
// temperature walks between the model limits, the internal and box
// temperatures near 30 °C; temperatures are sent 6 characters wide, and
// every item of a burst string is followed by a blank.

#include <atomic>

#include "families/ascii/AsciiSimulation.h"

class TYDSimulation : public TAsciiSimulation {
public:
  explicit TYDSimulation(int deviceIndex = 0);
  void SetDeviceIndex(int deviceIndex);

protected:
  void Defaults(TAsciiRecord& record) override;
  TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const override;
  bool Special(const std::string& command, std::string& answer) override;
  void Advance(int index) override;

private:
  void walk(const TAsciiField& field);

  std::atomic<int> deviceIndex_;
};
