#pragma once
// Base class of every instrument on a bus line.
//
// A device belongs to one bus master (TNexComSocket), has an address, a baud
// rate, a caption, a unit text and a fixed set of dynamic values, and feeds
// one set of tracks. The families derive from it and implement the pure
// virtual operations; the base does the common bookkeeping.
//
// Devices are held by std::shared_ptr (the bus master's list and any worker
// acting on a device), so a device is never freed under a running worker.
// A family registers NewDevice<T> as its device class; other code creates
// devices with Create<T>(socket, ...). Both complete the construction with
// the calls a constructor cannot make to the family (ApplyLineSettings).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bus/BusTypes.h"
#include "bus/DeviceSetupFile.h"
#include "recording/NexComponent.h"
#include "recording/ValueToStr.h"

class TNexComSocket;
class TTracks;
class TIniFile;

using TDeviceNotify = std::function<void(TNexCustomDevice* sender)>;

// Instrument error code written into values the instrument could not deliver.
constexpr float SubstituteValueDefault = -999.9f;
// Formatter of a dynamic value by default: fixed, 1 decimal below 1000.
constexpr int DefaultValueFormatter = 5;

// ---------------------------------------------------------------- dialogs
// The core never opens a window: the GUI registers, per family code, the
// functions that create, show (modally) and free the family's dialogs.

enum class TDeviceDialogKind { Setup, Maintenance };

struct TDeviceDialogRequest {
  TNexCustomDevice& Device;
  TIniFile* ConfigIni;   // folder settings, may be null
  const TIniFile* LngFile;  // language texts, may be null
  std::string HelpFile;  // full path of the family's help file
};
using TDeviceDialogFactory = std::function<void(const TDeviceDialogRequest&)>;

// A message for the operator in the language of LngFile: Text and Caption
// are the built-in defaults of Key and CaptionKey; "#" in the text stands
// for Param.
struct TDeviceMessage {
  const TIniFile* LngFile;
  std::string Key, Text, CaptionKey, Caption, Param;
};
using TDeviceMessageBox = std::function<void(const TDeviceMessage&)>;

class TDeviceDialogs {
public:
  static void Register(const std::string& family, TDeviceDialogKind kind, TDeviceDialogFactory factory);
  static TDeviceDialogFactory Find(const std::string& family, TDeviceDialogKind kind);
  static bool Has(const std::string& family, TDeviceDialogKind kind) { return static_cast<bool>(Find(family, kind)); }
  static void Clear();
  // Where a request for a dialog that no family registered is told (the
  // program log and the status bar); without one it goes unsaid.
  static void SetMissingDialogReport(std::function<void(const std::string& text)> report);
  static void ReportMissingDialog(const std::string& text);
  // Without a registered message box the text goes to the exception display.
  static void SetMessageBox(TDeviceMessageBox box);
  static void ShowMessage(const TDeviceMessage& message);
  // Folder of the application's help files.
  static void SetHelpFolder(const std::string& folder);
  static std::string HelpFolder();
};

// ---------------------------------------------------------------- device

// The component name ("Device" + n) names the device in configurations; the
// device is the DataSource of its tracks.
class TNexCustomDevice : public TNexComponent, public std::enable_shared_from_this<TNexCustomDevice> {
public:
  // Builds T(socket, args...) and completes the construction (configures the
  // line for the family when no device has done so yet).
  template <class T, class... A>
  static std::shared_ptr<T> Create(TNexComSocket* socket, A&&... args) {
    auto d = std::make_shared<T>(socket, std::forward<A>(args)...);
    d->AfterConstruction();
    return d;
  }
  // The same as a device class of the registry: NewDevice<TQJdevice>.
  template <class T>
  static TNexCustomDevice* NewDevice(TNexComSocket* socket) {
    std::unique_ptr<T> d(new T(socket));
    d->AfterConstruction();
    return d.release();
  }

  ~TNexCustomDevice() override;
  TNexCustomDevice(const TNexCustomDevice&) = delete;
  TNexCustomDevice& operator=(const TNexCustomDevice&) = delete;

  // ---- virtual operations, in their fixed order
  virtual void InitSimulation() = 0;
  virtual void TakeOver(TNexCustomDevice& old);
  virtual void SetConnected(bool value) = 0;
  virtual void SetInitialized(bool value) = 0;
  virtual void SetDevAddrNo(int64_t address) = 0;
  virtual void SetDevBaudRate(int baudIndex);
  virtual int GetDynamicValueCount() const;
  virtual std::string GetDynamicValueUnit(int i);
  virtual std::string GetDynamicValueName(int i) = 0;
  virtual std::string GetDynamicValueShort(int i) = 0;
  virtual int GetDynamicValueGroup(int i) = 0;
  virtual void SetCommMalfunction(bool value);
  virtual void SetDevType(const std::string& typeText);
  virtual std::string GetDevAddrStr() = 0;
  virtual void SetDevAddrStr(const std::string& text) = 0;
  virtual std::string GetDevType() = 0;
  // One character shown in the device grid of the system setup.
  virtual char GetDevMarker();
  virtual std::string GetSerialText() = 0;
  virtual bool HasMaintenance();
  virtual bool GetBurstMode() = 0;
  virtual void SetBurstMode(bool value) = 0;
  // Optional feature a family may announce; none by default.
  virtual bool QueryCapability(int capability);
  virtual int GetUnitCode() = 0;
  virtual void SetUnitCode(int code) = 0;
  virtual bool SupportsFullDuplex();
  virtual void NewDeviceStatus();
  virtual void DevMalFunctionOn();
  virtual void DevMalFunctionOff();
  virtual void DevMalFunctionDynData();
  virtual void NewDynamicData();
  virtual void LoadConfig(TIniFile& ini, const std::string& section);
  virtual void SaveConfig(TIniFile& ini, const std::string& section);
  virtual void ReadLanguage(const TIniFile& lngFile, const std::string& section) = 0;
  virtual void WriteLanguage(TIniFile& lngFile, const std::string& section) = 0;
  virtual void ShowSetupDialog(TIniFile* configIni, const TIniFile* lngFile);
  virtual void ShowMaintenanceDialog(TIniFile* configIni, const TIniFile* lngFile);
  // Configures the bus master's line for this family, or (line already
  // configured) checks that it is compatible.
  virtual bool ApplyLineSettings() = 0;
  virtual bool NextScanBaudRate();
  virtual bool IsFrameForDevice(const TFrameMsg& frame) = 0;
  virtual int64_t GetFrameAddress(const TFrameMsg& frame) = 0;
  // Decodes an answer or burst frame and sets frame.Result; runs on a worker.
  virtual bool ProcessFrame(TFrameMsg& frame) = 0;
  virtual std::string FrameToText(const std::string& text) = 0;
  virtual std::string BuildReadFrame(const std::string& code) = 0;
  virtual std::string BuildAnswerPrefix(const std::string& code) = 0;
  virtual std::string BuildWriteFrame(const std::string& code, const std::string& value) = 0;
  virtual std::string GetErrorText(uint32_t errorBits);
  // The simulated instrument: answer (empty = none) to the written bytes at
  // the line baud rate (bits per second); may change answerDelay (ms).
  // Non-zero when the frame was for this device.
  virtual int SimulateAnswer(const std::string& written, std::string& answer, int baud, int& answerDelay) = 0;
  // One poll: request the dynamic values (runs on the poll thread).
  virtual void RequestDynamicData() = 0;
  virtual int WriteSetupFromFile() = 0;
  virtual void VideoOff();
  virtual void VideoOn();

  // ---- properties
  TNexComSocket* ComSocket() const { return socket_; }
  bool Connected() const { return connected_; }
  bool Initialized() const { return initialized_; }
  int64_t DevAddrNo() const { return devAddrNo_; }
  int DevBaudRate() const { return baudIndex_; }
  bool CommMalfunction() const { return commMalfunction_; }
  int DynamicValueCount() const { return GetDynamicValueCount(); }

  bool OpenCom() const;
  void SetOpenCom(bool open);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const std::string& ScaleStr() const { return scaleStr_; }
  void SetScaleStr(const std::string& scale);

  TTracks* Tracks() const { return tracks_; }
  void SetTracks(TTracks* tracks);

  // The families call this after the address changed.
  void DispatchAddrChange();

  // The bus master's display name of the device ("Device" + number).
  std::string DisplayName() const;

  // ---- progress of a long action (the families' setup reads and writes)
  void ProgressInit(const std::string& name, int number, bool suspend);
  void DoProgress();
  bool ProgressActive() const { return progressActive_; }

  // ---- dynamic groups (the bus master builds the line's group list)
  void MergeDynGroups(TDynGroupList& list);
  void MapDynGroups(const TDynGroupList& list);

  // ---- setup files
  // DevSetupPath + line caption + "_" + device caption + SetupFileExt, with
  // both captions made safe as file names.
  std::string SetupFileName() const;
  bool WriteSetupFile(const std::string& fileName, const TSetupBlocks& blocks);
  TSetupFileResult ReadSetupFile(const std::string& fileName, const TSetupBuffers& blocks);
  // The language text of a result (the bus master's Ld... texts).
  std::string SetupFileResultText(TSetupFileResult result) const;

  // ---- logging through the bus master
  bool LogEnabled() const;
  int LogLevel() const;
  void WriteLog(const std::string& text) const;

  // ---- state (numbers, per-value arrays)
  int DevIdx = 0;          // number in the bus master's list
  std::string DevAddrStr;  // text form of the address (text addressing)
  uint8_t DevAddrMode = 0; // 0 numeric address, else the family's text addressing
  bool SetupChanged = false;
  bool DispatchToTracks = true;
  std::string DevFamily;       // family code: language section and registry key
  std::string HelpPrefix;      // help file name without "_" + language + ".chm"
  std::string SetupFileExt;    // ".ds" + family code in lower case
  TSetupFileHeader SetupHeader;

  std::vector<float> DynValues;
  std::vector<float> SubstituteValues;
  std::vector<float> RangeMin;
  std::vector<float> RangeMax;
  std::vector<TValueToStrFunc> ValueFormatters;
  std::vector<int> GroupIndexMap;

  std::atomic<uint32_t> MinBusFreeTime{20};
  std::atomic<int> AnswerTimeOut{350};
  std::atomic<uint32_t> PostTransferPause{0};
  std::atomic<int> ActiveSetupWriters{0};
  std::atomic<int> CommErrorCount{0};
  std::atomic<bool> DevMalfunction{false};
  std::string StatusText;
  bool SimEnabled = true;
  bool HasVideo = false;
  std::atomic<uint32_t> TransferCount{0};
  std::atomic<uint32_t> RetryCount{0};

  TDeviceNotify OnDynamicData, OnCaptionChanged, OnScaleStrChanged, OnDevAddrChanged;
  TProgressInit OnProgressInit;
  TProgressEvent OnProgress;

  // Completes the construction once the constructor chain has run (virtual
  // calls reach the family only then). Create and NewDevice call it.
  void AfterConstruction();

protected:
  TNexCustomDevice(TNexComSocket* socket, int dynamicValueCount);

  // Raises EMainThreadError when not on the UI thread.
  void CheckMainThread(const std::string& name) const;
  // Runs fn on the UI thread through the bus master.
  void Notify(const std::function<void()>& fn) const;

  TNexComSocket* socket_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> initialized_{false};
  std::atomic<int64_t> devAddrNo_{-1};
  std::atomic<int> baudIndex_;
  std::atomic<bool> commMalfunction_{false};

private:
  void TracksDestroyed(TNexComponent* sender, int listIndex, int tag);

  TTracks* tracks_ = nullptr;
  std::string caption_;
  std::string scaleStr_;
  bool progressActive_ = false;
  bool progressSuspended_ = false;
  std::string progressName_;
  int progressNumber_ = 0;
  int progressCount_ = 0;
};
