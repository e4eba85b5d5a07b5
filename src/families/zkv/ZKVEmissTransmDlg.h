#pragma once
// The approximation dialog of one head of a ZKV box, as the QJ one: the
// ratio is taken from that head's temperature; the start button is "Run".

#include "families/gui/AsciiEmissTransmDlg.h"

// The family description of the head with this index (0..7): the head's
// fields are single elements of the per-head fields.
const TAsciiEmissTransmFamily& ZKVEmissTransm(int head);

class TZKVEmissTransmDlg : public TAsciiEmissTransmDlg {
public:
  TZKVEmissTransmDlg(int head, TMode mode, QWidget* parent = nullptr)
      : TAsciiEmissTransmDlg(ZKVEmissTransm(head), mode, parent) {}
};
