#pragma once
// The YD family: compact thermometers with one measuring channel, an
// internal temperature, a millivolt or thermocouple output fixed by the
// model and one alarm relay with a dead band. One instrument on a line, at
// address 0; there is no bus address or panel lock to set.
//
// Getters are cached reads and setters changed-value writes, as in every
// table-driven ASCII family. Error bits 1, 2, 4 and 8 mark readings out of
// range: the values are replaced by the instrument error codes while they
// are set.

#include <string>
#include <vector>

#include "families/ascii/AsciiTableDevice.h"
#include "families/yd/YDcommands.h"

class TYDSimulation;

class TYDdevice : public TAsciiTableDevice {
public:
  enum TRelayMode : uint8_t { rm_off, rm_on, rm_TargetNo, rm_TargetNc, rm_TIntNo, rm_TIntNc };
  enum TOutputMode : uint8_t { om_mV, om_TCJ, om_TCK };

  static constexpr const char* DefaultBurstFormat = "TI";
  static constexpr int DefaultAnswerTimeOut = 500;
  static constexpr int FactoryDefaultTimeOut = 10000;
  static constexpr float OutputByUnit = 255.0f;
  // Error bits of readings out of range (target over, under; internal over,
  // under) and of a defect that needs the service.
  static constexpr uint32_t RangeBits = 0x0F;
  static constexpr uint32_t ServiceBits = 0x170;

  explicit TYDdevice(TNexComSocket* socket);
  ~TYDdevice() override;

  // Registers the family ("YD", type "YDKR", 9600 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding one YD device at address 0; a
  // line holds no more than one.
  static void PutInstruments(TNexComSocket& line, int count);

  // ---- device operations
  void InitSimulation() override;
  void SetInitialized(bool value) override;
  int GetDynamicValueCount() const override { return 2; }
  std::string GetDynamicValueName(int i) override;
  std::string GetDynamicValueShort(int i) override;
  int GetDynamicValueGroup(int i) override;
  void SetCommMalfunction(bool value) override;
  std::string GetDevType() override;
  std::string GetSerialText() override;
  bool HasMaintenance() override { return true; }
  bool GetBurstMode() override;
  void SetBurstMode(bool value) override;
  int GetUnitCode() override;
  void SetUnitCode(int code) override;
  void ReadLanguage(const TIniFile& lngFile, const std::string& section) override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;
  void RequestDynamicData() override;
  void WriteSetup(const std::vector<uint8_t>& setup) override;

  // ---- the family's operations
  void Initialize();
  std::vector<uint8_t> ReadIdentity();
  std::vector<uint8_t> ReadControl();
  std::vector<uint8_t> ReadSetup();
  // The dynamic values, read together when older than the refresh time.
  std::vector<uint8_t> ReadDynamic();
  // Writes the control section's output on a background writer.
  void WriteControl(const std::vector<uint8_t>& control);
  // "XF" (given 10 s): the instrument goes back to its factory setup.
  void RestoreDefaults();
  // The three hold times are taken as 0 (nothing is sent): the next setup
  // written sends only the time it sets.
  void ForgetHoldTimes();
  // RestoreDefaults and a new initialisation on a background writer;
  // returns when the instrument has been read again.
  void ResetToDefaults();

  // ---- published properties
  float UpperRange();
  void SetUpperRange(float v);
  float LowerRange();
  void SetLowerRange(float v);
  float Emissivity();
  void SetEmissivity(float v);
  float Transmissivity();
  void SetTransmissivity(float v);
  float Gain();
  void SetGain(float v);
  float Offset();
  void SetOffset(float v);
  float DeadBand();
  void SetDeadBand(float v);
  float AverageTime();
  void SetAverageTime(float v);
  float PeakHoldTime();
  void SetPeakHoldTime(float v);
  float ValleyHoldTime();
  void SetValleyHoldTime(float v);
  float Alarm();
  void SetAlarm(float v);
  TRelayMode RelayMode();
  void SetRelayMode(TRelayMode v);
  TOutputMode OutputMode();
  // The output forced in percent of its span; OutputByUnit hands it back.
  float OutputVoltage();
  void SetOutputVoltage(float v);
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);

  // Dynamic values, read at most every refresh time.
  float TempTarget();
  float TempIntern();
  float BoxTemp();
  int Power();
  uint32_t ErrorCode() const;

  double RevisionCode() const;
  TYDSimulation* YDSimulation() const;

  // ---- texts shared by all YD devices (language file)
  static std::string DynParText(int i);
  static std::string DynShortText(int i);
  static std::string CallServiceText();

protected:
  std::optional<std::string> LogPrefixOf(TAsciiLogText which) const override;
  void ItemsDecoded(TAsciiRecord& record) override;
  void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) override;
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;

private:
  void writeSetupFrom(const TAsciiRecord& image);
  void setRanges();
};
