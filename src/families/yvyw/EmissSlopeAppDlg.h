#pragma once
// The approximation dialog of the YV, XV, YW and XW families ("EmissSlopeDlg"):
// the emissivity, or on a YW/XW instrument the slope, from the internal
// temperature. These instruments read in whole degrees and need no settling
// time between the steps. On a YW/XW instrument the emissivity brings the
// one-colour temperature to the reference, the slope the ratio temperature.

#include "families/gui/AsciiEmissTransmDlg.h"

extern const TAsciiEmissTransmFamily YVYWEmissSlope;

class TEmissSlopeAppDlg : public TAsciiEmissTransmDlg {
  Q_OBJECT
public:
  static constexpr TMode Slope = Transmissivity;

  explicit TEmissSlopeAppDlg(TMode mode, QWidget* parent = nullptr);

  // Slope mode on an instrument that is no YW/XW raises before anything is shown.
  void SetDevice(TNexCustomDevice& device) override;

protected:
  const TAsciiField& TargetField() const override;

private:
  bool ratio_ = false;
};
