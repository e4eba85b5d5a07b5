#pragma once
// The QJ family: compact infrared thermometers (sensing head and electronics
// box) on the ASCII command protocol, polled or sending bursts on their own.
// What QJ shares with its variants is TCustomQJdevice.

#include <string>

#include "families/qj/CustomQJdevice.h"

class TQJSimulation;

class TQJdevice : public TCustomQJdevice {
public:
  enum TRelayMode : uint8_t { rm_off, rm_on, rm_Tno, rm_Tnc, rm_Hno, rm_Hnc, rm_HdAmb };
  enum TTriggerMode : uint8_t { tm_Trigger, tm_Hold };

  explicit TQJdevice(TNexComSocket* socket);
  ~TQJdevice() override;

  // Registers the family ("QJ", type "QJPX5", 9600 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding `count` QJ devices at the addresses
  // 0 .. count-1 (on a simulated line each plays its own instrument):
  // enough for a headless program to open, scan and poll the line.
  static void PutInstruments(TNexComSocket& line, int count);

  void InitSimulation() override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;

  // ---- the properties whose types are QJ's own
  int Offset();
  void SetOffset(int v);
  TRelayMode RelayMode();
  void SetRelayMode(TRelayMode v);
  TTriggerMode TriggerMode();
  void SetTriggerMode(TTriggerMode v);
  // The output current forced in mA; OutputCurrentByUnit hands the output
  // back to the instrument.
  float OutputCurrent();
  void SetOutputCurrent(float v);
  static constexpr float OutputCurrentByUnit = 60.0f;

  TQJSimulation* QJSimulation() const;

  // ---- texts shared by all QJ devices (language file)
  static std::string DynParText(int i);
  static std::string DynShortText(int i);
  static std::string CallServiceText();
  static std::string WrongHeadParmText();
};

// Where QJ's record and table stand apart from its variants'.
const TQJVariant& QJVariant();
