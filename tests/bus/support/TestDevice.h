#pragma once
// A small instrument family for the bus tests and benchmarks, family code
// "TD", protocol "TestProtocol".
//
// Frames: [AAA] "?" CODE CR for a query, [AAA] CODE "=" VALUE CR for a set;
// answers [AAA] "!" CODE VALUE CR LF, where AAA is the three-digit address
// (absent at address 0). Commands:
//   ID        identity: "!IDTD" + address; connecting sends it
//   ST        setup: "!ST" + unit code; initialising sends it
//   V         the two dynamic values: "!V" + a*100 + n + ";" + 20.5, where a
//             is the address and n counts the V answers of that address
//   U=code    sets the unit code; echoed "!U" + code
//   S=text    a setup write; echoed "!S" + text
//
// The instruments that answer are not the device objects: TTestInstruments
// says at which addresses one is on the line (process-wide), so that a scan
// that moves one device object over the addresses finds only those.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bus/NexCustomDevice.h"
#include "serial/NexComport.h"

class TNexComSocket;
class TTrackList;

class TTestInstruments {
public:
  // Addresses at which an instrument answers; clears the counters.
  static void Place(std::set<int64_t> addresses);
  static void Remove(int64_t address);

  // Frames the instruments saw, in order (answered or not), without CR.
  static std::vector<std::string> Requests();
  // Addresses of the "?ID" requests, in order.
  static std::vector<int64_t> IdentityRequests();
  // Addresses whose V requests were answered, in order.
  static std::vector<int64_t> ValueAnswers();
  // The number of V answers an address has given.
  static int ValueCount(int64_t address);

  // Answers given whose frame no device has processed yet, and the most that
  // were ever pending at once (more than 1: two transfers overlapped).
  static int InFlight();
  static int MaxInFlight();

  // Called by the devices.
  static bool Answer(const std::string& command, int64_t address, std::string& value);
  static void Processed();

private:
  static std::mutex mutex_;
  static std::set<int64_t> addresses_;
  static std::vector<std::string> requests_;
  static std::vector<int64_t> identity_;
  static std::vector<int64_t> values_;
  static std::map<int64_t, int> valueCount_;
  static std::map<int64_t, int> unitCode_;
  static int inFlight_;
  static int maxInFlight_;
};

class TTestDevice : public TNexCustomDevice {
public:
  explicit TTestDevice(TNexComSocket* socket);

  // Registers the family (once per process).
  static void Register();

  void InitSimulation() override {}
  void SetConnected(bool value) override;
  void SetInitialized(bool value) override;
  void SetDevAddrNo(int64_t address) override;
  std::string GetDynamicValueName(int i) override;
  std::string GetDynamicValueShort(int i) override;
  int GetDynamicValueGroup(int i) override;
  std::string GetDevAddrStr() override;
  void SetDevAddrStr(const std::string& text) override;
  std::string GetDevType() override { return "TDTEST"; }
  std::string GetSerialText() override { return ""; }
  bool GetBurstMode() override { return false; }
  void SetBurstMode(bool) override {}
  int GetUnitCode() override { return unitCode_; }
  void SetUnitCode(int code) override;
  void ReadLanguage(const TIniFile&, const std::string&) override {}
  void WriteLanguage(TIniFile&, const std::string&) override {}
  bool ApplyLineSettings() override;
  bool IsFrameForDevice(const TFrameMsg& frame) override;
  int64_t GetFrameAddress(const TFrameMsg& frame) override;
  bool ProcessFrame(TFrameMsg& frame) override;
  std::string FrameToText(const std::string& text) override;
  std::string BuildReadFrame(const std::string& code) override;
  std::string BuildAnswerPrefix(const std::string& code) override;
  std::string BuildWriteFrame(const std::string& code, const std::string& value) override;
  int SimulateAnswer(const std::string& written, std::string& answer, int baud, int& answerDelay) override;
  void RequestDynamicData() override;
  int WriteSetupFromFile() override { return 1; }

  // Sends a query and waits for its answer (raises ETransferError).
  void Query(const std::string& code);
  void Write(const std::string& code, const std::string& value);

  // Answers this device processed (any command).
  std::atomic<int> ProcessedCount{0};

private:
  std::string prefix() const;
  std::atomic<int> unitCode_{0};
};

// A simulated line with devices of the test family, on the UI thread (the
// test's main thread). Freed with its devices at the end.
class TTestBus {
public:
  // The line at the given baud rate, closed, with no devices.
  explicit TTestBus(int port = 7, TBaudrate baud = br9600);
  ~TTestBus();
  TTestBus(const TTestBus&) = delete;
  TTestBus& operator=(const TTestBus&) = delete;

  TNexComSocket& Socket() { return *socket_; }
  TTestDevice& Device(int i);
  // One device per address, in that order (captions "Sensor n").
  void Configure(const std::vector<int64_t>& addresses);
  void Open();
  // Connects and initialises every device whose instrument answers.
  void Connect();
  // A track list with one set per device, bound to the line.
  TTrackList& Tracks();

private:
  std::unique_ptr<TTrackList> tracks_;
  std::unique_ptr<TNexComSocket> socket_;
};
