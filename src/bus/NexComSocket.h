#pragma once
// The bus master of one serial line (a "loop"): its devices, worker threads,
// frame pool, gates, communication log and the one way to send a command.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bus/BusTexts.h"
#include "bus/BusTypes.h"
#include "recording/NexComponent.h"
#include "recording/TrackNotify.h"
#include "serial/NexComport.h"
#include "serial/ThreadAccess.h"

class TDispatchThread;
class TBurstDispatchThread;
class TTransferThread;
class TTrackList;
class TIniFile;

class ETransferError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EMainThreadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EReleaseFrameMsgError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class ERangeError : public std::out_of_range {
public:
  using std::out_of_range::out_of_range;
};

// The component name ("ComSocket" + n) names the log file and the line.
class TNexComSocket : public TNexComPort, public TNexComponent, public TThreadListOwner {
public:
  explicit TNexComSocket(TNexComponent* owner = nullptr);
  ~TNexComSocket() override;

  // The port lock: guards the frame pool, the device list, the thread
  // registry, the transfer threads and every log write. Re-entrant.
  TPadlock& CriticalSection;

  // ---- published properties
  std::string Caption;
  std::atomic<TFrameEndMode> FrameEndMode{feEventChar};
  std::atomic<bool> FullDuplex{false};
  std::atomic<bool> BaudRateFixed{false};
  // The family a simulated, not yet identified device answers as; empty:
  // each address as one of the enabled families in turn. Set before opening.
  std::string SimulatedFamily;
  std::atomic<uint32_t> MinBusFreeTime{20};
  // The least silence on the line before a request, counted from the end of
  // the last frame, in ms; a transfer keeps its device's MinBusFreeTime if
  // that is longer. Negative: the default of the line's kind.
  std::atomic<int> BusGap{-1};
  uint32_t EffectiveBusGap() const;
  // Real ports keep the spacing instruments and RS-485 adapters are used to;
  // simulated instruments need no turnaround.
  static constexpr uint32_t DefaultRealBusGap = 20, DefaultSimulatedBusGap = 1;
  std::atomic<int> AnswerTimeOut{350};
  std::atomic<int> MaxCharGap{3};
  std::atomic<bool> NoRetries{false};
  std::atomic<int> MaxScanRetries{3};
  std::atomic<int> MaxRetries{3};
  std::atomic<int> MaxCommErrors{3};
  std::atomic<uint32_t> MaxFrameSize{255};
  std::atomic<TDriverMode> DriverMode{dmNone};
  std::atomic<uint32_t> MaxBusyTime{2000};
  std::atomic<int> MaxFrameCount{10};
  std::atomic<bool> PollModeOnly{false};
  std::atomic<bool> RemoteSimulation{false};
  std::string GeneralRecStr;
  std::atomic<int> MaxScanIdx{0};
  std::string DevSetupPath;
  std::atomic<bool> Support230400{false};
  std::string AppDataPath;  // folder of the communication log

  bool SetupChanged() const;
  void SetSetupChanged(bool value);
  const std::string& ProtocolName() const { return protocolName_; }
  void SetProtocolName(const std::string& name);
  TTrackList* TrackList() const { return trackList_; }
  void SetTrackList(TTrackList* list);
  const TIniFile* LngFile() const { return lngFile_; }

  // Polling, scanning and background actions (BusThreads.cpp).
  TScanMode Scan() const;
  void SetScan(TScanMode mode);
  bool PollDynamicData() const;
  void SetPollDynamicData(bool value);
  void SetDeviceUnitCodes(int code);
  void DispatchWriteSetupActive();

  TNotifyEvent OnOpenCom, OnCloseCom;
  TProgressInit OnProgressInit;
  TProgressEvent OnProgress;
  TOnScanStatus OnScanStatus;
  TOnTransferError OnTransferError;
  TOnDeviceStatus OnDeviceStatus;
  TOnWriteSetupActive OnWriteSetupActive;
  TOnRemoteFrame OnRemoteFrame;

  // ---- other state
  TGatekeeper AccessControl;
  TGatekeeper BlockAccessCtrl;
  std::atomic<int> UnitCodeToApply{0};
  std::atomic<uint32_t> BusFreeStartTime{0};
  // The same on the steady clock in nanoseconds: the gap before a request is
  // timed from it, so that it is never a fraction of a millisecond short.
  std::atomic<int64_t> BusFreeSinceNs{0};
  // When TxEmpty and FrameStarted were last set: a transfer that slept
  // through those signals times its next stage from them.
  std::atomic<uint32_t> TxEmptyTime{0};
  std::atomic<uint32_t> FrameStartTime{0};
  TWin32Event BusFree{"", true, false};
  TWin32Event FrameStarted{"", true, false};
  TWin32Event FrameFinished{"", true, false};
  TWin32Event TxEmpty{"", true, false};
  TWin32Event FrameChecked{"", true, false};
  TWin32Event ScanDone{"", true, true};
  TWin32Event PollDone{"", true, true};
  std::atomic<bool> LineConfigured{false};
  TFrameCompleteCheck FrameCompleteCheck;
  std::atomic<int> TransferCount{0};
  std::atomic<int> RetryCount{0};
  std::atomic<int> BurstFrameCount{0};
  std::string ConfigFileName;
  std::string LngFileName;
  std::string LngSection;
  std::atomic<int> FailedReleaseCount{0};
  bool WriteSetupActive = false;  // last value reported (DispatchWriteSetupActive)
  // The scan and poll threads (BusThreads.cpp); guarded by the port lock.
  std::shared_ptr<TNexThread> ScanThread;
  std::shared_ptr<TNexThread> PollThread;
  int WriteSetupCounter = 0;

  // ---- commands
  // Sends SendFrame and waits until the answer (a frame containing CheckStr)
  // was processed by Device. Device nullptr: send only. Raises ETransferError.
  // False when no transfer took place (the line not open or closing, a
  // requester that may not transfer, an abandoned transfer).
  bool SendCommand(TNexCustomDevice* Device, const std::string& Cmd, const std::string& CheckStr,
                   const std::string& SendFrame);
  // Abandons the transfers that the given thread started (a stopped worker).
  void AbortTransfersOf(uint32_t requesterId);
  bool ScanRunning() const;
  // The device behind the open port has gone (unplugged, other end closed):
  // the receive thread has ended and told the operator, polling and scanning
  // end, and every command fails at once with LineLostText. Cleared when
  // the port opens.
  bool LineLost() const { return lineLost_; }
  std::string LineLostText() const;
  // Called by the receive thread when it finds the line gone.
  void SetLineLost(const std::string& text);

  // ---- devices
  int DeviceCount() const;
  TNexCustomDevice* Devices(int i) const;
  std::shared_ptr<TNexCustomDevice> DeviceRef(int i) const;
  // The devices as they are now; a worker offers frames to them outside the lock.
  std::vector<std::shared_ptr<TNexCustomDevice>> DeviceSnapshot() const;
  int IndexOfDevice(const TNexCustomDevice* device) const;
  void SetDeviceCount(int n);
  void CreateNewDevice();
  void CreateDevices(int k);
  TNexCustomDevice* ChangeDevice(TNexCustomDevice* OldDevice, TDeviceClass NewClass);
  void DestroyUninitializedDevices();
  // Frees a device kept after ChangeDevice (a safe point).
  void FreeReplacedDevice();
  TNexCustomDevice* ReplacedDevice() const;
  TDeviceClass DeviceClass() const { return deviceClass_; }

  // ---- tracks and groups
  void CustomizeTrackList();
  void BuildDynGroupList();
  int DynGroupCount() const { return static_cast<int>(dynGroupList_.size()); }
  const TDynGroupEntry& GetDynGroup(int i) const;
  TDynGroupList& DynGroupList() { return dynGroupList_; }
  void ResetStatistics();

  // ---- UI thread
  // Raises EMainThreadError unless called on the UI thread.
  void CheckMainThread(const std::string& name);
  // Runs fn on the UI thread: at once there, through a registered worker
  // (waiting for it), not at all from an unregistered thread.
  void Notify(const std::function<void()>& fn);

  // ---- frame pool (port lock)
  TFrameMsg* GetFrameMsg();
  void ReleaseFrameMsg(TFrameMsg*& msg);
  int FrameMsgPoolSize() const;
  int FrameMsgFreeCount() const;

  // ---- simulation: the answer provider of this port
  int SimulateAnswer(const uint8_t* written, uint8_t* answer, int baud, int& answerDelay, int& length);

  // ---- log
  int LogLevel() const override { return logLevel_.load(); }
  bool LogAbove(int n) const { return logLevel_.load() > n; }
  void SetLogLevel(int n);
  bool LogEnabled() const { return logEnabled_.load(); }
  void SetLogEnabled(bool value);
  void WriteLog(const std::string& text) override;
  std::string LogFileName() const;
  // The system report written below the head of a new log; the app sets it.
  static void SetSystemReport(std::function<std::string()> report);
  uint32_t LogStartTime() const { return logStartTime_; }
  // Lines kept while the log file could not be opened.
  int PendingLogLines() const;

  // ---- names
  std::string DisplayName() const;
  std::string DeviceDisplayName(const TNexCustomDevice* device) const;
  static std::string DeviceTypeText(const std::string& typeText) { return typeText; }

  // ---- language
  void LoadLanguage(const TIniFile* lngFile, const std::string& section);

  // ---- line
  void SetDriverLine(bool transmit);
  // n characters in ms: n x CharTime rounded (halves to even) + 1.
  uint32_t CharsToMs(uint32_t n) const;
  void SetBaudRate(TBaudrate value) override;
  uint32_t BaudRateBps() const;
  using TNexComPort::Closing;

  // ---- threads
  TNexThreadList ThreadList;
  std::shared_ptr<TDispatchThread> DispatchThreadRef() const;
  std::shared_ptr<TBurstDispatchThread> BurstThreadRef() const;
  // The transfer running now (set by the transfer thread between gate and end).
  std::shared_ptr<TTransferThread> CurrentTransfer() const;
  void SetCurrentTransfer(std::shared_ptr<TTransferThread> t);
  int TransferThreadCount() const;
  // The line's counters as a diagnostic window shows them, read together
  // under the port lock.
  struct TCounters {
    int ThreadListCount = 0;        // threads in the registry
    int TransferThreadCount = 0;    // transfer workers created
    int ActiveTransferThreads = 0;  // ... of them in use
    int FrameMsgCount = 0;          // frame records in the pool
    int ActiveFrameMsgCount = 0;    // ... of them in use
    int UnreleasedFrameMsgCount = 0;
    int TransferCount = 0;
    int TransferRepeats = 0;
    int BurstDispatchCount = 0;
  };
  TCounters Counters() const;
  std::string CurrentThreadName();

  // Used by the threads on their way out.
  void ForgetDispatchThread(const TDispatchThread* t);
  void ForgetBurstThread(const TBurstDispatchThread* t);
  void RemoveTransferThread(const TTransferThread* t);
  // Run on the UI thread for a failed or re-established transfer.
  void TransferError(TNexCustomDevice* Device, const std::string& text, TTransferState State, TWaitResult WaitResult);

protected:
  // Opening starts the receive and burst threads; closing ends every thread.
  void OpenPort() override;
  void ClosePort() override;
  void StartEventThread() override;
  void StopEventThread() override;
  void SetTimeouts() override;

private:
  std::shared_ptr<TTransferThread> GetTransferThread();
  [[noreturn]] void RaiseTransferError(TNexCustomDevice* Device, const std::string& reason);
  void WriteLogHead();
  std::shared_ptr<TNexCustomDevice> Adopt(TNexCustomDevice* device);
  void WaitForStragglers();
  void TrackListDestroyed(TNexComponent* sender, int listIndex, int tag);

  std::string protocolName_;
  TDeviceClass deviceClass_ = nullptr;
  TTrackList* trackList_ = nullptr;
  const TIniFile* lngFile_ = nullptr;
  bool setupChanged_ = false;
  std::atomic<bool> lineLost_{false};
  std::string lineLostText_;  // port lock

  std::vector<std::shared_ptr<TNexCustomDevice>> devices_;
  std::shared_ptr<TNexCustomDevice> replacedDevice_;
  TDynGroupList dynGroupList_;

  std::vector<std::unique_ptr<TFrameMsg>> framePool_;

  std::atomic<int> logLevel_{0};
  std::atomic<bool> logEnabled_{false};
  bool logHeadWritten_ = false;
  bool logStarted_ = false;
  uint32_t logStartTime_ = 0;
  uint32_t logLastTime_ = 0;
  std::vector<std::string> pendingLog_;

  std::shared_ptr<TDispatchThread> dispatchThread_;
  std::shared_ptr<TBurstDispatchThread> burstThread_;
  std::vector<std::shared_ptr<TTransferThread>> transferThreads_;
  std::shared_ptr<TTransferThread> currentTransfer_;
  // Workers that did not end when the line closed; freeing waits for them.
  std::vector<std::shared_ptr<TNexThread>> stragglers_;
};
