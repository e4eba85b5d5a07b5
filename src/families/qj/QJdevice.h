#pragma once
// The QJ family: compact infrared thermometers (sensing head and electronics
// box) on the ASCII command protocol, polled or sending bursts on their own.
//
// Every property getter is a cached read (the instrument is asked once per
// initialisation; a device that is not initialised answers from its record
// without a transfer) and every setter writes only a changed value; the
// record changes when the instrument's echo is decoded.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "families/ascii/AsciiTableDevice.h"
#include "families/qj/QJcommands.h"

class TQJSimulation;

class TQJdevice : public TAsciiTableDevice {
public:
  enum TEmissMode : uint8_t { em_Int, em_Ext, em_Dig };
  enum TAmbControl : uint8_t { ac_int, ac_ext, ac_AnalogInp };
  enum TRelayMode : uint8_t { rm_off, rm_on, rm_Tno, rm_Tnc, rm_Hno, rm_Hnc, rm_HdAmb };
  enum TOutputMode : uint8_t { om_0to20, om_4to20, om_TCJ, om_TCK, om_mV };
  enum TTriggerMode : uint8_t { tm_Trigger, tm_Hold };
  enum TBurstType : uint8_t { bt_Temp, bt_ADC, bt_FTC };
  using THeadCali = std::array<int32_t, 4>;

  static constexpr const char* DefaultBurstFormat = "TIXJXT";

  explicit TQJdevice(TNexComSocket* socket);
  ~TQJdevice() override;

  // Registers the family ("QJ", type "QJPX5", 9600 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding `count` QJ devices at the addresses
  // 0 .. count-1 (on a simulated line each plays its own instrument):
  // enough for a headless program to open, scan and poll the line.
  static void PutInstruments(TNexComSocket& line, int count);

  // ---- device operations
  void InitSimulation() override;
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
  int Offset();
  void SetOffset(int v);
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
  TRelayMode RelayMode();
  void SetRelayMode(TRelayMode v);
  TOutputMode OutputMode();
  void SetOutputMode(TOutputMode v);
  TTriggerMode TriggerMode();
  void SetTriggerMode(TTriggerMode v);
  bool PanelLock();
  void SetPanelLock(bool v);
  // The output current forced in mA; OutputCurrentByUnit hands the output
  // back to the instrument.
  float OutputCurrent();
  void SetOutputCurrent(float v);
  static constexpr float OutputCurrentByUnit = 60.0f;
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);
  TBurstType BurstType() const { return burstType_; }
  // Only on an initialised device in service mode: switches the instrument
  // to the burst type and the device to its dynamic values.
  void SetBurstType(TBurstType v);
  bool CaliMode() const;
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
  TQJSimulation* QJSimulation() const;

  // ---- texts shared by all QJ devices (language file)
  static std::string DynParText(int i);
  static std::string DynShortText(int i);
  static std::string CallServiceText();
  static std::string WrongHeadParmText();

protected:
  int TemperatureExtraWidth(const TAsciiRecord& record) const override;
  void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) override;
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;
  void SensorInitDecoded() override { burstType_ = bt_Temp; }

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
  // Firmware that knows the entries ES and AC.
  bool hasEmissModeEntry() const { return RevisionCode() >= 2.04; }
  bool hasAmbControlEntry() const { return RevisionCode() >= 2.05; }

  std::atomic<TBurstType> burstType_{bt_Temp};
};
