#pragma once
// The approximation dialog of a YD instrument: WQ's, with the ratio taken
// from the internal temperature.

#include "families/gui/AsciiEmissTransmDlg.h"

extern const TAsciiEmissTransmFamily YDEmissTransm;

class TYDEmissTransmDlg : public TAsciiEmissTransmDlg {
public:
  explicit TYDEmissTransmDlg(TMode mode, QWidget* parent = nullptr) : TAsciiEmissTransmDlg(YDEmissTransm, mode, parent) {}
};
