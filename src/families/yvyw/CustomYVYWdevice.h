#pragma once
// The YV, XV, YW and XW families: one- and two-colour pyrometers on a short
// dialect of the ASCII command protocol (exact one-letter codes, "X" + one
// letter; answers recognised without the address).
//
// An instrument refuses ("*") a command it does not have. Before the device
// is initialised a refusal is read as -1, "absent": the setting stays -1 in
// the record and in setup files, and the guarded setters leave it alone.
// Every getter is a cached read, every setter writes a changed value; the
// record changes when the instrument's echo is decoded.

#include <mutex>
#include <string>
#include <vector>

#include "families/ascii/AsciiDynTexts.h"
#include "families/ascii/AsciiTableDevice.h"
#include "families/yvyw/YVYWcommands.h"

class TYVYWSimulation;

class TCustomYVYWdevice : public TAsciiTableDevice {
public:
  enum TLaser : uint8_t { LaserOff, LaserOn, LaserOverheat, NoLaser };

  ~TCustomYVYWdevice() override;

  // Registers YW, XW, YV and XV in this order (each once).
  static void Register();

  // ---- device operations
  void InitSimulation() override;
  void SetInitialized(bool value) override;
  std::string GetDynamicValueUnit(int i) override;
  void SetCommMalfunction(bool value) override;
  std::string GetDevType() override;
  char GetDevMarker() override;
  std::string GetSerialText() override;
  bool HasMaintenance() override { return true; }
  bool GetBurstMode() override;
  void SetBurstMode(bool value) override;
  int GetUnitCode() override;
  void SetUnitCode(int code) override;
  bool SupportsFullDuplex() override;
  void RequestDynamicData() override;
  void WriteSetup(const std::vector<uint8_t>& setup) override;
  void LoadConfig(TIniFile& ini, const std::string& section) override;
  std::string BuildAnswerPrefix(const std::string& code) override;

  // ---- the family's operations
  void Initialize();
  std::vector<uint8_t> ReadIdentity();
  std::vector<uint8_t> ReadDynamic();
  void WriteControl(const std::vector<uint8_t>&) {}
  std::vector<uint8_t> ReadControl();
  std::vector<uint8_t> ReadSetup();
  // "XF": the instrument goes back to its factory setup.
  void RestoreDefaults();

  // ---- published properties (a value below 0: the instrument lacks it)
  int BaudRate() const;
  void SetBaudRate(int bitsPerSecond);
  int PollAddr();
  void SetPollAddr(int address);
  float UpperRange();
  void SetUpperRange(float v);
  float LowerRange();
  void SetLowerRange(float v);
  float AverageTime();
  void SetAverageTime(float v);
  float Emissivity();
  void SetEmissivity(float v);
  float PeakHoldTime();
  void SetPeakHoldTime(float v);
  float ValleyHoldTime();
  void SetValleyHoldTime(float v);
  float HoldTreshold();
  void SetHoldTreshold(float v);
  // No command carries it: read from the record, never sent.
  float HoldHysteresis() const;
  void SetHoldHysteresis(float v);
  float DecayRate();
  void SetDecayRate(float v);
  float UpperAlarm();
  void SetUpperAlarm(float v);
  float LowerAlarm();
  void SetLowerAlarm(float v);
  float DeadBand();
  void SetDeadBand(float v);
  int RelayMode();
  void SetRelayMode(int v);
  char DeviceMode();
  void SetDeviceMode(char v);
  bool OutputMode4();
  void SetOutputMode4(bool v);
  bool PanelLock();
  void SetPanelLock(bool v);
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);
  TLaser Laser();
  // Only LaserOff and LaserOn are sent.
  void SetLaser(TLaser v);
  // Whole mA; 0 hands the output back to the instrument.
  int OutputCurrent();
  void SetOutputCurrent(int mA);

  // Dynamic values, read each time they are asked for.
  float TempTarget();
  float TempIntern();
  float Power();
  bool Trigger();

  bool TwoWireMode() const;
  bool HasBusAddress() const;
  std::string DefaultBurstFormat() const;
  TYVYWSimulation* YVYWSimulation() const;

  // The model limits in °C of the first table row whose model code occurs in
  // identifier; false when none does.
  static bool ModelLimits(const std::string& identifier, float& lower, float& upper);

protected:
  TCustomYVYWdevice(TNexComSocket* socket, int dynamicValueCount, const TAsciiFamilyInfo& info,
                    const std::string& typeText, const std::string& simIdentifier, bool ratio);

  void ErrorBitsDecoded(uint32_t, TAsciiParseContext&, std::optional<std::string>&) override {}
  void RewriteFrame(std::string& text, size_t addressDigits, const std::string& command) override;

  // The family's part of reading and writing a setup.
  virtual int SetupReadSteps() const = 0;
  virtual void ReadFamilySetup() = 0;
  virtual void WriteFamilySetup(const TAsciiRecord& image) = 0;
  // Display ranges once the limits are known.
  virtual void SetRanges(float lower, float upper, int unitCode) = 0;

  // Makes the line an ASCII line holding `count` devices of the family at
  // the addresses 0 .. count-1 (on a simulated line each plays its own
  // instrument).
  static void RegisterOnce(const char* code, const char* defaultType, TDeviceClass family);
  static void PutFamilyInstruments(TNexComSocket& line, int count, TDeviceClass family);
  // The setup files of the family named by code.
  void UseSetupFilesOf(const std::string& code);
  static float InUnit(float celsius, int unitCode);

  // Cached read and guarded write of a setting that may be absent.
  float Setting(const TAsciiField& field);
  void SetSetting(const TAsciiField& field, float v);
  void SetPresentSetting(const TAsciiField& field, float v);

  std::string DefaultBurst;

private:
  // Writes through fn with the device's time-outs raised, then 200 ms and 0.
  void withTimeOuts(int answerTimeOut, uint32_t pause, const std::function<void()>& fn);
  void writeSetupFrom(const TAsciiRecord& image);

  const std::string typeText_;
  const bool ratio_;
};
