#pragma once
// What the QJ setup dialog shows for the choices made in it: the list items
// one choice excludes from another, the rows each choice brings, the labels
// of the range fields and the jumper picture.

#include "families/DeviceDialogRules.h"

struct TQJSetupChoices {
  int EmissMode = 0, AmbControl = 0, PostProcessing = ppOff, OutputMode = 0, RelayMode = 0;
  int HeadWord1 = 0;  // the first head parameter
};

struct TQJSetupView {
  int LeftOutEmissMode = -1;   // "Digital Selected" while the ambient comes from the analog input
  int LeftOutAmbControl = -1;  // "Analog Input" while the emissivity is digital
  bool Emissivity = false;     // the internal emissivity field
  bool ExternalInput = false;  // the analog emissivity input's information
  bool Table = false;          // the emissivity table
  bool TriggerMode = false;
  bool AmbientValue = false;   // the user's ambient temperature
  bool AnalogRange = false;    // the analog ambient input's range
  TPostProcessingFields Hold;
  bool AverageTimeLabel = false;  // the time field is an average time, else a hold time
  bool Ranges = false;
  const char* LowerRangeUnit = "";  // "(0 mA)", "(4 mA)", "(0 V)"
  const char* UpperRangeUnit = "";  // "(20 mA)", "(5 V)"
  bool AlarmLimit = false;
  bool SecondTempOutputLabel = false;  // the relay list drives the second temperature output
  bool Setpoints = false;             // the table's setpoints are in use
  bool HeadWords34 = false;           // head parameters 3 and 4
  int Jumper = 3;  // "JUMPER1" thermocouples, "JUMPER2" mV, "JUMPER3" current outputs
};

TQJSetupView QJSetupViewOf(const TQJSetupChoices& choices);
