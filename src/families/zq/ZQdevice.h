#pragma once
// The ZQ family: infrared thermometers with a sighting laser, a video
// camera, a motor focus, two temperature ranges and an RS-485 interface
// whose rate and two- or four-wire mode the program sets.
//
// As in every table-driven ASCII family, a getter is a cached read and a
// setter writes only a changed value; the record changes when the
// instrument's echo is decoded.

#include <atomic>
#include <string>
#include <vector>

#include "families/ascii/AsciiTableDevice.h"
#include "families/zq/ZQcommands.h"

class TZQSimulation;

class TZQdevice : public TAsciiTableDevice {
public:
  // Ordinals of the enumerations go into setup files.
  enum TEmissMode : uint8_t { em_Int, em_Ext };
  enum TOutputMode : uint8_t { om_0to20, om_4to20 };
  enum TAmbControl : uint8_t { ac_int, ac_ext, ac_AnalogInp };
  enum TRelayMode : uint8_t { rm_off, rm_on, rm_no, rm_nc, rm_TIntNo, rm_TIntNc, rm_TargetNo, rm_TargetNc };
  enum TBurstType : uint8_t { bt_Temp, bt_ADC };
  // NoLaser and NoVideo are what an instrument without the part reports;
  // they are never written.
  enum TLaser : uint8_t { LaserOff, LaserOn, NoLaser, LaserOverTrigger };
  enum TVideo : uint8_t { vOff, vOn, NoVideo };
  enum TTempRange : uint8_t { trStandard, trExtended };

  static constexpr const char* DefaultBurstFormat = "TIXTEC";
  // The answer time-out outside the operations that need longer (ms).
  static constexpr int DefaultAnswerTimeOut = 500;

  explicit TZQdevice(TNexComSocket* socket);
  ~TZQdevice() override;

  // Registers the family ("ZQ", type "ZQ7KRTB2N", 38400 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding `count` ZQ devices at the addresses
  // 0 .. count-1 (on a simulated line each plays its own instrument).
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
  // Only four-wire RS-485 instruments let the line send while they answer.
  bool SupportsFullDuplex() override;
  bool ProcessFrame(TFrameMsg& frame) override;
  void LoadConfig(TIniFile& ini, const std::string& section) override;
  void ReadLanguage(const TIniFile& lngFile, const std::string& section) override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;
  void RequestDynamicData() override;
  void VideoOff() override { SetVideo(vOff); }
  void VideoOn() override { SetVideo(vOn); }
  void WriteSetup(const std::vector<uint8_t>& setup) override;

  // ---- the family's operations
  void Initialize();
  std::vector<uint8_t> ReadIdentity();
  std::vector<uint8_t> ReadDynamic();
  // Writes a changed output current on a background writer.
  void WriteControl(const std::vector<uint8_t>& control);
  std::vector<uint8_t> ReadControl();
  std::vector<uint8_t> ReadSetup();
  // "XF": the instrument goes back to its factory setup (it takes its time).
  void RestoreDefaults();
  // RestoreDefaults, a new initialisation and the panel lock on a background
  // writer; returns when the instrument has been read again.
  void ResetToDefaults();
  // Asks the instrument for its focus position again on a worker
  // ("ReadFocusAgain"); OnFocusControlFinished follows on the UI thread.
  void ReadFocusAgain();
  TDeviceNotify OnFocusControlFinished;
  // The model limits (standard and extended range, span) of a dialog's copy
  // whose setup write has just changed the unit: the instrument does not
  // send them again. The display range of the temperature follows.
  void SetModelLimits(const TAsciiRecord& from);

  // ---- published properties
  int BaudRate();
  // Bits per second; the device follows the instrument's echo.
  void SetBaudRate(int bitsPerSecond);
  int PollAddr();
  void SetPollAddr(int address);
  int CommunicationMode();
  void SetCommunicationMode(int mode);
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
  TAmbControl AmbControl();
  void SetAmbControl(TAmbControl v);
  // These three are compared in hundredths: finer differences send nothing.
  float AmbCtrlLo();
  void SetAmbCtrlLo(float v);
  float AmbCtrlHi();
  void SetAmbCtrlHi(float v);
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
  float Decay();
  void SetDecay(float v);
  float UpperAlarm();
  void SetUpperAlarm(float v);
  float LowerAlarm();
  void SetLowerAlarm(float v);
  float TintUpperAlarm();
  void SetTintUpperAlarm(float v);
  float DeadBand();
  void SetDeadBand(float v);
  TRelayMode RelayMode();
  void SetRelayMode(TRelayMode v);
  TOutputMode OutputMode();
  void SetOutputMode(TOutputMode v);
  bool PanelLock();
  void SetPanelLock(bool v);
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);
  TLaser Laser();
  void SetLaser(TLaser v);
  TVideo Video();
  void SetVideo(TVideo v);
  TTempRange TempRange();
  void SetTempRange(TTempRange v);
  float GetFocusControl();
  void SetFocusControl(float v);
  float OutputCurrent();
  void SetOutputCurrent(float v);
  TBurstType BurstType() const { return burstType_; }
  // Only on an initialised device in service mode.
  void SetBurstType(TBurstType v);
  bool CaliMode() const;

  // Dynamic values, read at most every RefreshMs of the family.
  float TempTarget();
  float TempIntern();
  int Power();
  bool Trigger();

  double RevisionCode() const;
  TZQSimulation* ZQSimulation() const;

  // ---- texts shared by all ZQ devices (language file)
  static std::string DynParText(int i);
  static std::string DynShortText(int i);
  static std::string TintOverRangeText();
  static std::string TintUnderRangeText();
  static std::string CallServiceText();

protected:
  std::optional<std::string> LogPrefixOf(TAsciiLogText which) const override;
  void ItemsDecoded(TAsciiRecord& record) override;
  void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) override;
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;
  void SensorInitDecoded() override { burstType_ = bt_Temp; }

private:
  void writeSetupFrom(const TAsciiRecord& image);
  void readExtendedLimits();
  void readFocus();
  void setRanges();
  void setHundredths(const TAsciiField& field, float v);

  std::atomic<TBurstType> burstType_{bt_Temp};
};
