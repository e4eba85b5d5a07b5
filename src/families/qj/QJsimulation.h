#pragma once
// The simulated QJ instrument: model "QJPX5", firmware 2.07, 9600 baud.
// Its object temperature walks between the model limits, head and box
// temperature near 30 °C; temperatures are sent 6 characters wide and in
// °F while its unit is "F".

#include <atomic>

#include "families/ascii/AsciiSimulation.h"

class TQJSimulation : public TAsciiSimulation {
public:
  // deviceIndex: the device's place in its line (part of the serial number).
  explicit TQJSimulation(int deviceIndex = 0);
  void SetDeviceIndex(int deviceIndex);

protected:
  // A variant's instrument: its table and record sizes.
  TQJSimulation(int deviceIndex, const TAsciiCommandTable& table, const TAsciiSectionSizes& sizes);
  void Defaults(TAsciiRecord& record) override;
  // The factory values QJ and its variants share (all but the model,
  // firmware, relay, output and head calibration).
  void SharedDefaults(TAsciiRecord& record) const;
  TAsciiAnswerContext AnswerContext(const TAsciiRecord& record) const override;
  bool Special(const std::string& command, std::string& answer) override;
  void Advance(int index) override;

private:
  std::string burstString();
  void walk(const TAsciiField& field);

  std::atomic<int> deviceIndex_;
};
