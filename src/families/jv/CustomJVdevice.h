#pragma once
// The HART protocol side of the JV family: line settings, request frames and
// answer prefixes, the decoding of answers and burst frames into the four
// records, connecting (identity, long address), reads, writes and suspended
// (combined) writes, the device's setup file and its simulated instrument.
//
// Threads: reads and writes run on the caller's thread and block in
// SendCommand; ProcessFrame runs on the line's transfer or burst thread. The
// records are guarded by one lock that is never held while a command is sent
// or the user-interface thread is waited for; what a frame means for the
// tracks, the unit text and the address runs on the user-interface thread
// through the frame's post-processing.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bus/DeviceSetupFile.h"
#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "families/jv/JVcodec.h"
#include "families/jv/JVcommands.h"
#include "families/jv/JVrecords.h"

class TJVSimulation;

// Protocol name of the HART line in the registries.
inline constexpr const char* HartProtocolName = "HART";

// One write that waits to be combined with further changes of the values it
// carries (commands 18, 35, 133, 135, 149).
struct TJVPendingWrite {
  bool Pending = false;
  TJVWriteData Data;
};

class TCustomJVdevice : public TNexCustomDevice {
public:
  explicit TCustomJVdevice(TNexComSocket* socket);
  ~TCustomJVdevice() override;

  // ---- device operations
  void InitSimulation() override;
  void SetConnected(bool value) override;
  void SetInitialized(bool value) override;
  void SetDevAddrNo(int64_t address) override;
  std::string GetDynamicValueName(int i) override;
  std::string GetDynamicValueShort(int i) override;
  int GetDynamicValueGroup(int i) override;
  std::string GetDevAddrStr() override;
  void SetDevAddrStr(const std::string& text) override;
  std::string GetDevType() override;
  std::string GetSerialText() override;
  void LoadConfig(TIniFile& ini, const std::string& section) override;
  void SaveConfig(TIniFile& ini, const std::string& section) override;
  void ReadLanguage(const TIniFile& lngFile, const std::string& section) override;
  void WriteLanguage(TIniFile& lngFile, const std::string& section) override;
  bool ApplyLineSettings() override;
  bool IsFrameForDevice(const TFrameMsg& frame) override;
  int64_t GetFrameAddress(const TFrameMsg& frame) override;
  // Never raises; false only for a frame of another device. A refusal of
  // the answer to the device's own request names its reason (GetErrorText).
  bool ProcessFrame(TFrameMsg& frame) override;
  std::string FrameToText(const std::string& text) override;
  // code: the command number as one character; value: the data bytes.
  std::string BuildReadFrame(const std::string& code) override;
  std::string BuildAnswerPrefix(const std::string& code) override;
  std::string BuildWriteFrame(const std::string& code, const std::string& value) override;
  std::string GetErrorText(uint32_t errorBits) override;
  int SimulateAnswer(const std::string& written, std::string& answer, int baud, int& answerDelay) override;
  void RequestDynamicData() override;

  // Reads the instrument's identity, control and setup (the family's).
  virtual void Initialize() = 0;

  // ---- commands
  // The table index of a command (the last one found is remembered); -1
  // when the table does not hold it.
  int FindCommand(uint8_t number);
  void ReadCommand(uint8_t cmd);
  // Sends a pending suspended write first. An encoder that cannot build
  // its request raises before anything is sent.
  void WriteCommand(uint8_t cmd, const TJVWriteData& data);
  // record becomes the pending write of cmd; another pending record is sent
  // first.
  void SuspendWriteCommand(uint8_t cmd, TJVPendingWrite& record);
  // Sends the pending write, if any; afterwards nothing is pending, also
  // when the transfer failed.
  void SendSuspendedWriteCommand();
  // Forgets every pending write without sending it.
  void DiscardSuspendedWrites();
  bool CheckFrameComplete(TFrameMsg& frame);

  // ---- units: a value in `unit`, in the device's unit. A device whose unit
  // is not known yet takes `unit`.
  float ConvertToDeviceUnit(int unit, float value);
  float ConvertDiffToDeviceUnit(int unit, float value);

  // ---- the records as they are (no transfer)
  TJVRecords Records() const;
  TJVIdentity Identity() const;
  TJVSetup Setup() const;
  TJVDynamic Dynamic() const;
  TJVControl Control() const;
  void SetRecords(const TJVRecords& records);
  std::optional<TJVLongAddress> LongAddress() const;
  // Where requests go now.
  TJVAddress Address() const;
  // The two status bytes and the preamble count of the last answer.
  uint8_t LastResponseCode() const { return lastResponseCode_; }
  uint8_t LastDeviceStatus() const { return lastDeviceStatus_; }
  int LastPreambleCount() const { return lastPreambles_; }
  uint8_t DevRev() const;

  // ---- device setup files: blocks identity, setup, dynamic, control
  bool SaveSetupFile(const std::string& fileName);
  // Only the setup block (the setup dialog's Save).
  bool SaveSetupBlock(const std::string& fileName, const TJVSetup& setup);
  // Reads a file of this family: the blocks it holds replace those of
  // records; fileHeader (optional) gets its header.
  TSetupFileResult LoadSetupFile(const std::string& fileName, TJVRecords& records,
                                 TSetupFileHeader* fileHeader = nullptr) const;

  // ---- the simulated instrument
  TJVSimulation& Simulation() const { return *simulation_; }

  // ---- texts shared by all JV devices (language file)
  static std::string DynParText(int i);
  static std::string DynShortText(int i);

  // Milliseconds since an arbitrary start; tests may replace it.
  std::function<uint32_t()> Clock = [] { return TimeGetTime(); };

protected:
  // Logs text when the line logs above `above` (-1: whenever it logs).
  void Log(int above, const std::string& text) const;
  // Marks the setup as changed (the configuration) and as modified since
  // the last store in the instrument's EEPROM.
  void MarkModified();
  std::atomic<bool> Modified{false};
  // The identity command (11 by tag, else 0; fewTries: two tries at most)
  // and the response preambles it asks for.
  void ReadIdentityCommand(bool fewTries);
  // Runs fn under the record lock.
  template <class F>
  auto WithRecords(F&& fn) {
    std::lock_guard<std::mutex> lock(recordLock_);
    return fn(records_);
  }
  template <class F>
  auto WithRecords(F&& fn) const {
    std::lock_guard<std::mutex> lock(recordLock_);
    return fn(records_);
  }
  // The last command read by a cached read or received in a burst, and when.
  std::atomic<int> LastCommand{-1};
  std::atomic<uint32_t> LastCommandTime{0};
  bool RemoteSimulation() const { return ComSocket() && ComSocket()->RemoteSimulation; }

  std::mutex PendingLock;  // guards the pending records and the slot
  TJVPendingWrite Pending18, Pending35, Pending133, Pending135, Pending149;

private:
  void send(uint8_t cmd, const std::string& data);
  // ProcessFrame without its record of a refusal; code and status: the
  // answer's status bytes once read.
  bool decodeFrame(TFrameMsg& frame, uint8_t& code, uint8_t& status);
  // A burst frame received in front of the answer to a request goes to the
  // line's burst path; end: where the answer starts.
  void offerToBurstPath(const TFrameMsg& frame, int end);
  void setDevAddrNo(int64_t address);

  mutable std::mutex recordLock_;
  TJVRecords records_;
  std::optional<TJVLongAddress> longAddress_;  // under recordLock_
  std::atomic<uint8_t> lastResponseCode_{0};
  std::atomic<uint8_t> lastDeviceStatus_{0};
  std::atomic<int> lastPreambles_{0};
  // Why the last answer to the device's own request was refused since it
  // was sent: the error bits, the response code << 32, the status << 40.
  std::atomic<uint64_t> refusal_{0};
  std::atomic<int> lastCommandIndex_{-1};
  uint8_t slotCmd_ = 0;                    // under PendingLock
  TJVPendingWrite* slotRecord_ = nullptr;  // under PendingLock
  std::unique_ptr<TJVSimulation> simulation_;
};
