#pragma once
// The WQ family: QJ instruments with a sighting laser and an analog output
// forced in percent. Everything but the fields, firmware rules and
// properties below is TCustomQJdevice.

#include <string>

#include "families/qj/CustomQJdevice.h"
#include "families/wq/WQcommands.h"

class TWQSimulation;

class TWQDevice : public TCustomQJdevice {
public:
  enum TRelayMode : uint8_t { rm_off, rm_on, rm_Tno, rm_Tnc, rm_Hno, rm_Hnc };
  enum TTriggerMode : uint8_t { tm_Trigger, tm_Hold, tm_Laser };
  enum TLaser : uint8_t { LaserOff, LaserOn, NoLaser, LaserOverheat };

  // OutputCurrent: 0..100 % of the output span, or one of these.
  static constexpr int OutputByUnit = 255;
  static constexpr int OutputUnderRange = -1;
  static constexpr int OutputOverRange = -2;

  explicit TWQDevice(TNexComSocket* socket);
  ~TWQDevice() override;

  // Registers the family ("WQ", type "WQPMRKSV", 9600 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding `count` WQ devices at the
  // addresses 0 .. count-1 (on a simulated line each plays its own).
  static void PutInstruments(TNexComSocket& line, int count);

  void InitSimulation() override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;

  // ---- the properties whose types are WQ's own
  float Offset();
  void SetOffset(float v);
  TRelayMode RelayMode();
  void SetRelayMode(TRelayMode v);
  TTriggerMode TriggerMode();
  void SetTriggerMode(TTriggerMode v);
  int OutputCurrent();
  void SetOutputCurrent(int v);
  TLaser Laser();
  // Switches the laser off or on; other values, and an instrument without
  // laser or with an overheated one, send nothing.
  void SetLaser(TLaser v);

  TWQSimulation* WQSimulation() const;

  static std::string CallServiceText();

protected:
  void ReadVariantSetup() override;
  void WriteVariantSetup(const TAsciiRecord& image) override;
  void FirmwareRead() override;
};
