#pragma once
// The simulated YV, XV, YW and XW instruments: model letter "A", firmware
// "F1", 38400 baud, limits 1000..2000 °C. Object temperatures walk between
// the limits, the internal one near 30 °C. Commands the family's instrument
// lacks are refused with "*" (a YV has no slope, attenuation or valley
// hold, a YW no ambient temperature), as real instruments do.

#include <atomic>
#include <string>

#include "families/ascii/AsciiSimulation.h"

class TYVYWSimulation : public TAsciiSimulation {
public:
  // identifier: the model string ("YV7P"); ratio: a two-colour instrument.
  TYVYWSimulation(std::string identifier, bool ratio, int deviceIndex = 0);
  void SetDeviceIndex(int deviceIndex);

protected:
  void Defaults(TAsciiRecord& record) override;
  TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const override;
  bool Special(const std::string& command, std::string& answer) override;
  void Advance(int index) override;

private:
  bool lacks(std::string_view code) const;
  void walk(const TAsciiField& field);
  std::string burstString();

  const std::string identifier_;
  const bool ratio_;
  std::atomic<int> deviceIndex_;
};
