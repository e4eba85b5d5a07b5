#pragma once
// The JV family: two-wire 4-20 mA infrared transmitters on a HART loop.
//
// Identity and setup getters read their command once per initialisation,
// dynamic getters at most every 1200 ms (a bursting device is not asked at
// all); setters write only a changed value, some of them combined into one
// suspended write that the next write sends.

#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <string>

#include "families/jv/CustomJVdevice.h"

class TJVdevice : public TCustomJVdevice {
public:
  explicit TJVdevice(TNexComSocket* socket);
  ~TJVdevice() override;

  // Registers the family ("JV", protocol "HART", 1200 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line a HART line holding `count` JV devices at the polling
  // addresses 0 .. count-1 (on a simulated line each plays its own
  // instrument): enough for a headless program to open, scan and poll it.
  static void PutInstruments(TNexComSocket& line, int count);

  // Milliseconds between two reads of the same dynamic value.
  static constexpr uint32_t DynamicRefreshMs = 1200;

  // ---- device operations
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;
  bool HasMaintenance() override;
  bool GetBurstMode() override;
  void SetBurstMode(bool value) override;
  int GetUnitCode() override;
  void SetUnitCode(int code) override;
  void Initialize() override;
  // Restores the setup of the device's own setup file: 0 started, else the
  // file's read result (4: a file of another unit tag). An instrument never
  // read is read first; off the user-interface thread that is refused
  // (EJVEncodeError).
  int WriteSetupFromFile() override;

  // Writes a whole setup to the instrument on a background writer (each
  // changed value, then the EEPROM store).
  void WriteSetup(const TJVSetup& setup);
  // Sends a pending suspended write, then stores the setup in the EEPROM.
  void WriteToEEPROM();

  // ---- read-once list
  bool WasRead(uint8_t cmd) const;
  bool NeverRead() const;

  // ---- identity (read once)
  uint32_t DeviceID();
  uint8_t SoftwareRev();
  uint8_t HardwareRev();
  uint32_t SerialNo();
  float PVupperLimit();
  float PVlowerLimit();
  float PVminSpan();
  uint8_t PValarmCode();
  uint8_t PVtransfCode();
  uint8_t PrivateLabel();
  uint32_t FinalAssNumber();
  std::string UnitTAG();
  std::string UnitDescriptor();
  double UnitDate();
  char SpecialChar();
  uint16_t SpecialNumber();
  uint8_t DeviceStatus();

  // ---- dynamic values (cached reads)
  float TempTarget();
  float TempIntern();
  float Current();
  float Percent();
  uint8_t Alarmstatus();
  uint8_t HoldStatus();
  float PowerIntern();
  float PowerTarget();
  float FixOutCurrent();
  // Fixes the loop current (0 returns it to the measured value); always sent.
  void SetFixOutCurrent(float mA);

  // ---- setup (read once, changed-value writes)
  uint8_t PollAddr();
  void SetPollAddr(uint8_t address);
  std::string DevTag();
  void SetDevTag(const std::string& tag);
  std::string DevMessage();
  void SetDevMessage(const std::string& message);
  std::string DevDescriptor();
  void SetDevDescriptor(const std::string& descriptor);
  double DevDate();
  void SetDevDate(double date);
  float PVupperRange();
  void SetPVupperRange(float v);
  float PVlowerRange();
  void SetPVlowerRange(float v);
  float PVdampingValue();
  void SetPVdampingValue(float v);
  float Emissivity();
  void SetEmissivity(float v);
  float Transmissivity();
  void SetTransmissivity(float v);
  uint8_t HoldMode();
  void SetHoldMode(uint8_t v);
  float HoldTime();
  void SetHoldTime(float v);
  uint8_t AlarmMode();
  void SetAlarmMode(uint8_t v);
  float AlarmUpperLimit();
  void SetAlarmUpperLimit(float v);
  float AlarmLowerLimit();
  void SetAlarmLowerLimit(float v);
  uint8_t AmbientControl();
  void SetAmbientControl(uint8_t v);
  float AmbientValue();
  void SetAmbientValue(float v);
  uint8_t FailSafeMode();
  void SetFailSafeMode(uint8_t v);
  float HoldTriggerTemp();
  void SetHoldTriggerTemp(float v);
  float HoldHysterese();
  void SetHoldHysterese(float v);
  uint8_t ResponsePreambles();
  void SetPreambleNo(uint8_t count);

  // ---- control
  uint8_t WriteProtect();
  // Not possible yet: a new value raises "WrProtectControl not implemented yet".
  void SetWriteProtect(uint8_t v);
  uint8_t BurstModeCommand();
  void SetBurstModeCommand(uint8_t cmd);
  uint8_t BurstModeControl();
  void SetBurstModeControl(uint8_t v);
  // Sent each time on instruments that know it.
  uint8_t ErrorCode();

private:
  // The command once per initialisation (255 stands for 0); allowed false:
  // the instrument does not know it. One progress step.
  void ReadOnce(uint8_t cmd, bool allowed = true);
  // At most every DynamicRefreshMs.
  void ReadCached(uint8_t cmd);
  // Initialises a device that was never read; true when it did.
  bool initializeIfNeverRead();
  void clearReadOnce();
  void writeSetupFrom(const TJVSetup& setup);
  // Setter helpers: log, one progress step.
  void setterDone(const char* name);
  void writeIfChanged(bool changed, uint8_t cmd, const TJVWriteData& data, const char* name);
  // A suspended change: fill takes the current values into a record that is
  // not pending yet, change stores the new value.
  template <class Fill, class Change>
  void suspend(uint8_t cmd, TJVPendingWrite& record, Fill fill, Change change, const char* name);

  mutable std::mutex readOnceLock_;
  std::bitset<256> readOnce_;  // guarded by readOnceLock_
};
