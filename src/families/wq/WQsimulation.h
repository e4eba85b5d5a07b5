#pragma once
// The simulated WQ instrument: model "WQPMRKSV", firmware 1.0, 9600 baud,
// relay off, laser off, output following the temperature. It answers the
// offset in the width of its firmware.

#include "families/qj/QJsimulation.h"

class TWQSimulation : public TQJSimulation {
public:
  explicit TWQSimulation(int deviceIndex = 0);

protected:
  void Defaults(TAsciiRecord& record) override;
  const TAsciiCommandTable& TableOf(const TAsciiRecord& record) const override;
};
