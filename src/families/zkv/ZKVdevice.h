#pragma once
// The ZKV family: a communication box at one bus address that serves up to
// eight sensing heads on an internal bus of its own. Head commands carry
// the head's internal address in front of the code («?2E», «2E=0.950»,
// answered «!2E0.950»); per-head values are kept by the head's index in the
// head list (ascending addresses). The dynamic values (object and head
// temperature of each head, then box temperature and trigger) follow the
// head list whenever the box reports it.
//
// As in the other ASCII families every getter is a cached read (once per
// initialisation; a per-head field counts as read once its last head has
// been asked) and every setter writes only a changed value.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "families/ascii/AsciiTableDevice.h"
#include "families/zkv/ZKVcommands.h"

class TZKVSimulation;

class TZKVdevice : public TAsciiTableDevice {
public:
  enum TEmissMode : uint8_t { em_Int, em_Ext, em_Dig };
  enum TAmbControl : uint8_t { ac_int, ac_ext, ac_AnalogInp };
  enum TTriggerMode : uint8_t { tm_Trigger, tm_Hold };
  enum TOutputMode : uint8_t { om_0to20, om_4to20, om_TCJ, om_TCK, om_TCR, om_TCS, om_0to5, om_0to10, om_disable };
  enum TRelayMode : uint8_t { rm_On = 1, rm_Off = 0, rm_NormallyOpen = 2, rm_NormallyClosed = 3 };

  static constexpr int DefaultAnswerTimeOut = 300;
  static constexpr float MinSpanValue = 20.0f;

  explicit TZKVdevice(TNexComSocket* socket);
  ~TZKVdevice() override;

  // Registers the family ("ZKV", type "ZKVCOMM", 115200 baud) once.
  static void Register();
  static TNexCustomDevice* New(TNexComSocket* socket);
  // Makes the line an ASCII line holding `count` ZKV boxes at the addresses
  // 0 .. count-1, each at 115200 baud.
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
  std::string BuildAnswerPrefix(const std::string& code) override;
  bool ProcessFrame(TFrameMsg& frame) override;
  void LoadConfig(TIniFile& ini, const std::string& section) override;
  void RequestDynamicData() override;
  void WriteSetup(const std::vector<uint8_t>& setup) override;

  // ---- the family's operations
  void Initialize();
  std::vector<uint8_t> ReadIdentity();
  std::vector<uint8_t> ReadControl();
  std::vector<uint8_t> ReadSetup();
  std::vector<uint8_t> ReadDynamic();
  // "XF", then a new initialisation and the panel lock on a background
  // writer; returns when the box has been read again.
  void ResetToDefaults();

  // ---- heads
  // The head addresses, ascending (the head index is the position).
  std::vector<int> Heads() const;
  int HeadCount() const { return static_cast<int>(Heads().size()); }
  // The heads the box has registered (boxes above 2.029; empty before
  // that is read): a registered head missing from Heads() does not answer.
  std::vector<int> RegisteredHeads() const;
  // The index of the head with this address; -1 when there is none.
  int HeadIndex(int address) const;
  // Asks the box for its head list again (never cached).
  void ReadHeadList();
  // Gives the head with index `head` a new address, then reads the head
  // list again.
  void SetHeadAddress(int head, int address);
  // The head model carries a laser ("7V" or "9V" in its unit ID).
  bool HeadHasLaser(int head) const;
  // The identifier does not name the compact box ("ZKVM").
  bool FullBox() const { return fullBox_; }
  // The calibration data of the head has been read (box above 2.109, head
  // above 2.0209).
  bool HasCalibration(int head) const;
  // The burst string format of the current head list («1T1I2T2IXJXT»).
  std::string DefaultBurstFormat() const;

  // Per-head setup fields: a cached read, then the head's value; the setter
  // writes only a changed value. Head indexes outside the list send nothing.
  double HeadNumber(const TAsciiField& field, int head);
  void SetHeadNumber(const TAsciiField& field, int head, double value);
  std::string HeadText(const TAsciiField& field, int head);
  float GetEmissivity(int head) { return static_cast<float>(HeadNumber(TZKVRecord::Emissivity, head)); }
  void SetEmissivity(int head, float v) { SetHeadNumber(TZKVRecord::Emissivity, head, v); }
  float GetTransmissivity(int head) { return static_cast<float>(HeadNumber(TZKVRecord::Transmissivity, head)); }
  void SetTransmissivity(int head, float v) { SetHeadNumber(TZKVRecord::Transmissivity, head, v); }
  float GetUpperLimit(int head) { return static_cast<float>(HeadNumber(TZKVRecord::UpperLimit, head)); }
  float GetLowerLimit(int head) { return static_cast<float>(HeadNumber(TZKVRecord::LowerLimit, head)); }
  float GetTempTarget(int head) const { return static_cast<float>(Number(TZKVRecord::TempTarget, head)); }
  float GetHeadAmbient(int head) const { return static_cast<float>(Number(TZKVRecord::HeadAmbient, head)); }
  // The emissivity and setpoint tables of a head (as read with the setup).
  float EmissivityTableEntry(int head, int i) const;
  float SetpointTableEntry(int head, int i) const;

  // ---- box properties
  int PollAddr();
  void SetPollAddr(int address);
  // In bits per second. A new rate gives the box 2000 ms for its echo and
  // after it; the device follows the echo.
  int BaudRate();
  void SetBaudRate(int bitsPerSecond);
  // Analog outputs 0..3; outputs 0 and 1 exist when ExtensionModule() > 0,
  // 2 and 3 when it is > 2.
  int ExtensionModule() const { return static_cast<int>(Number(TZKVRecord::ExtensionModule)); }
  int OutputCount() const;
  float UpperRange(int o);
  void SetUpperRange(int o, float v);
  float LowerRange(int o);
  void SetLowerRange(int o, float v);
  TOutputMode OutputMode(int o);
  void SetOutputMode(int o, TOutputMode v);
  std::string OutputCurrent(int o);
  void SetOutputCurrent(int o, const std::string& text);
  int RelayMode();
  void SetRelayMode(int v);
  bool PanelLock();
  void SetPanelLock(bool v);
  std::string BurstMask();
  void SetBurstMask(const std::string& mask);

  double RevisionCode() const { return Number(TZKVRecord::RevisionCode); }
  TZKVSimulation* ZKVSimulation() const;

  // ---- texts shared by all ZKV devices (language file)
  static std::string CallServiceText();
  static std::string WrongHeadParmText();

protected:
  void ItemHead(std::string& items, TAsciiParseContext& ctx) override;
  std::string HeadCode(int head) const override;
  bool IsLastHead(int head) const override;
  void ErrorBitsDecoded(uint32_t bits, TAsciiParseContext& ctx, std::optional<std::string>& statusText) override;
  std::vector<float> DynamicValuesOf(const TAsciiRecord& record) const override;

private:
  // The dynamic layout of these heads; UI thread.
  void rebuildLayout(const std::vector<int>& heads);
  void newHeadRule();
  void setRanges();
  void readHeadSetup(int head);
  bool readTables(int head);
  bool writeTables(const TAsciiRecord& image, int head);
  bool tableStep(const std::string& code, const std::string& frame, const TAsciiField& table, int element);
  void writeSetupFrom(const TAsciiRecord& image);
  bool validHead(int head) const { return head >= 0 && head < HeadCount(); }

  mutable std::mutex layoutLock_;
  std::vector<int> layout_;                         // head addresses of the dynamic values
  std::map<std::string, std::string> dynTexts_;     // language texts "DynPar"/"DynShort" i
  std::atomic<bool> fullBox_{true};
};
