#pragma once
// What the QJ family and its variants (WQ) share: the properties, the read
// and write orders, the emissivity and setpoint tables, burst types, error
// bits and the family texts. A variant describes where its record differs
// (TQJVariant) and adds its own properties through the two setup hooks.
//
// Every property getter is a cached read (the instrument is asked once per
// initialisation; a device that is not initialised answers from its record
// without a transfer) and every setter writes only a changed value; the
// record changes when the instrument's echo is decoded.

#include <array>
#include <atomic>
#include <limits>
#include <string>
#include <vector>

#include "families/ascii/AsciiDynTexts.h"
#include "families/ascii/AsciiLngTexts.h"
#include "families/ascii/AsciiTableDevice.h"
#include "families/qj/QJcommands.h"

// The fields and firmware rules in which a variant's record and table differ
// from QJ's; every other field is TQJRecord's (same offset and type).
struct TQJVariant {
  TAsciiField DeviceAdjOffset;
  TAsciiField OutputCurrent;
  TAsciiField HeadCaliRdWr;  // not valid: the variant has no head calibration
  // Entries sent by index (0: the variant has none).
  int BurstStrContents = 0;
  int EmissModeOld = 0;
  int AmbientControlOld = 0;
  // Firmware from which (RevisionCode >=) ES and AC exist, and above which
  // SpecialStr is read and temperatures carry one more character.
  double EmissModeEntryFrom = -std::numeric_limits<double>::infinity();
  double AmbControlEntryFrom = -std::numeric_limits<double>::infinity();
  double SpecialStrAbove = -std::numeric_limits<double>::infinity();
  double WideTemperaturesAbove = -std::numeric_limits<double>::infinity();
};

// The texts all devices of one family share (built with QJ's defaults); the
// language read replaces them.
struct TQJFamilyTexts {
  TQJFamilyTexts();
  TAsciiDynTexts Dyn;
  TAsciiLngTexts Named;  // "CallService", "WrongHeadParm"
};

class TCustomQJdevice : public TAsciiTableDevice {
public:
  enum TEmissMode : uint8_t { em_Int, em_Ext, em_Dig };
  enum TAmbControl : uint8_t { ac_int, ac_ext, ac_AnalogInp };
  enum TOutputMode : uint8_t { om_0to20, om_4to20, om_TCJ, om_TCK, om_mV };
  enum TBurstType : uint8_t { bt_Temp, bt_ADC, bt_FTC };
  using THeadCali = std::array<int32_t, 4>;

  static constexpr const char* DefaultBurstFormat = "TIXJXT";

  ~TCustomQJdevice() override;

  // ---- device operations
  void SetInitialized(bool value) override;
  int GetDynamicValueCount() const override;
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
  // The dynamic values, read together when older than DynamicRefreshMs.
  std::vector<uint8_t> ReadDynamic();
  void WriteControl(const std::vector<uint8_t>&) {}
  std::vector<uint8_t> ReadControl();
  std::vector<uint8_t> ReadSetup();
  // "XF": the instrument goes back to its factory setup.
  void RestoreDefaults();
  // RestoreDefaults, then a new initialisation and the panel lock, on a
  // background writer; returns when the instrument has been read again.
  void ResetToDefaults();

  // ---- published properties
  int PollAddr();
  void SetPollAddr(int address);
  float UpperRange();
  void SetUpperRange(float v);
  float LowerRange();
  void SetLowerRange(float v);
  TEmissMode EmissMode();
  void SetEmissMode(TEmissMode v);
  float Emissivity();
  void SetEmissivity(float v);
  float Transmissivity();
  void SetTransmissivity(float v);
  float Gain();
  void SetGain(float v);
  TAmbControl AmbControl();
  void SetAmbControl(TAmbControl v);
  float TempAmbient();
  void SetTempAmbient(float v);
  float AverageTime();
  void SetAverageTime(float v);
  float PeakHoldTime();
  void SetPeakHoldTime(float v);
  float ValleyHoldTime();
  void SetValleyHoldTime(float v);
  float AdvHoldAvgTime();
  void SetAdvHoldAvgTime(float v);
  float HoldTreshold();
  void SetHoldTreshold(float v);
  float HoldHysteresis();
  void SetHoldHysteresis(float v);
  float Alarm();
  void SetAlarm(float v);
  TOutputMode OutputMode();
  void SetOutputMode(TOutputMode v);
  bool PanelLock();
  void SetPanelLock(bool v);
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);
  TBurstType BurstType() const { return burstType_; }
  // Only on an initialised device in service mode: switches the instrument
  // to the burst type and the device to its dynamic values.
  void SetBurstType(TBurstType v);
  bool CaliMode() const;
  // The head calibration words (zeros in a variant without them).
  THeadCali HeadCali();
  void SetHeadCali(const THeadCali& words);
  // The emissivity and setpoint tables (as read with the setup).
  float EmissivityTableEntry(int i) const;
  float SetpointTableEntry(int i) const;
  // Writes the entries that differ from the device's; false when a value
  // cannot be sent or a transfer did not take place (the line not open),
  // which ends the writing there.
  bool SetTables(const std::array<float, 8>& emissivity, const std::array<float, 8>& setpoint);

  // Dynamic values, read at most every DynamicRefreshMs.
  float TempTarget();
  float HeadAmbient();
  float BoxTemp();
  int Power();
  bool Trigger();

  double RevisionCode() const;
  const TQJVariant& Variant() const { return variant_; }

protected:
  TCustomQJdevice(TNexComSocket* socket, const TAsciiFamilyInfo& info, const TQJVariant& variant,
                  TQJFamilyTexts& texts);

  // Puts the simulated instrument back to its factory state at address 0
  // and 9600 baud (a remote-simulation line takes its state as the device's).
  void ResetSimulation();

  // The variant's own setup fields: read after BurstMask / written after it.
  virtual void ReadVariantSetup() {}
  virtual void WriteVariantSetup(const TAsciiRecord& /*image*/) {}
  // ReadIdentity has read the firmware revision (the first thing it reads).
  virtual void FirmwareRead() {}

  int TemperatureExtraWidth(const TAsciiRecord& record) const override;
  void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) override;
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;
  void SensorInitDecoded() override { burstType_ = bt_Temp; }

  TQJFamilyTexts& Texts;

private:
  // False when a step's transfer did not take place; the entries read or
  // written before it stay.
  bool readTables();
  bool writeTables(const TAsciiRecord& image);
  // "EP": the table entry that EV and SV then go to.
  bool selectTableEntry(int i);
  // Sends frame expecting the answer of cmd ("EV" or "?SV" ...), then
  // stores the answered EpsTableData into element i of table.
  bool tableStep(const std::string& cmd, const std::string& frame, const TAsciiField& table, int i);
  void writeSetupFrom(const TAsciiRecord& image);
  void setRanges();
  bool hasEmissModeEntry() const { return RevisionCode() >= variant_.EmissModeEntryFrom; }
  bool hasAmbControlEntry() const { return RevisionCode() >= variant_.AmbControlEntryFrom; }

  const TQJVariant& variant_;
  std::atomic<TBurstType> burstType_{bt_Temp};
};
