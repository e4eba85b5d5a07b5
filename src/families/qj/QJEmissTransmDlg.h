#pragma once
// The approximation dialog of a QJ instrument: the ratio is taken from the
// head temperature.

#include "families/gui/AsciiEmissTransmDlg.h"

extern const TAsciiEmissTransmFamily QJEmissTransm;

class TQJEmissTransmDlg : public TAsciiEmissTransmDlg {
public:
  explicit TQJEmissTransmDlg(TMode mode, QWidget* parent = nullptr) : TAsciiEmissTransmDlg(QJEmissTransm, mode, parent) {}
};
