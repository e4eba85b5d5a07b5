#pragma once
// The approximation dialog of a WQ instrument: the ratio is taken from the
// head temperature; the status texts are fixed.

#include "families/gui/AsciiEmissTransmDlg.h"

extern const TAsciiEmissTransmFamily WQEmissTransm;

class TWQEmissTransmDlg : public TAsciiEmissTransmDlg {
public:
  explicit TWQEmissTransmDlg(TMode mode, QWidget* parent = nullptr) : TAsciiEmissTransmDlg(WQEmissTransm, mode, parent) {}
};
