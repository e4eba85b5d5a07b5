#pragma once
// The approximation dialog of a ZQ instrument: the ratio is taken from the
// internal temperature, the emissivity may reach 1.15 and the status texts
// are fixed.

#include "families/gui/AsciiEmissTransmDlg.h"

extern const TAsciiEmissTransmFamily ZQEmissTransm;

class TZQEmissTransmDlg : public TAsciiEmissTransmDlg {
public:
  explicit TZQEmissTransmDlg(TMode mode, QWidget* parent = nullptr) : TAsciiEmissTransmDlg(ZQEmissTransm, mode, parent) {}
};
