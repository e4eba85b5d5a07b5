#pragma once
// The plain-text command protocol of most instrument families, and the
// generic ASCII device.
//
// Frames: [AAA] "?" CODE CR (query), [AAA] CODE "=" VALUE CR (set),
// [AAA] CODE CR (action); answers [AAA] "!" CODE VALUE CR LF, "*" + text for
// an error. AAA is the three-digit bus address, present only for addresses
// above 0.
//
// TCustomASCIIdevice is the protocol base of every ASCII family and is
// itself the generic device that a scan places at an address: it asks the
// unit for its identification ("XU"), recognises the family among the
// registered ASCII families and has itself replaced by an object of that
// family. It never becomes initialised.

#include <atomic>
#include <optional>
#include <string>

#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"

// End-of-frame character of every ASCII line: LF, CR on a remote-simulation
// line. Written by the constructors of ASCII devices.
extern std::atomic<char> AsciiFrameEndChar;

// Protocol name of the ASCII families in the registries.
inline constexpr const char* AsciiProtocolName = "ASCII";

class TCustomASCIIdevice : public TNexCustomDevice {
public:
  explicit TCustomASCIIdevice(TNexComSocket* socket, int dynamicValueCount = 0);

  // ---- registry
  // The protocol class of the ASCII families: makes a generic device.
  static TNexCustomDevice* NewGeneric(TNexComSocket* socket);
  // Registers a family of the ASCII protocol.
  static void RegisterFamily(const std::string& familyCode, const std::string& defaultTypeText,
                             TBaudrate defaultBaudRate, TDeviceClass deviceClass);
  static bool IsAsciiEntry(const TDeviceRegistryEntry& entry);
  // The first enabled ASCII family, in registration order, that a model
  // string names: its code first at position 1 or 4, or "QVT" + code first
  // at position 1.
  static std::optional<TDeviceRegistryEntry> RecognizeFamily(const std::string& model);

  // ---- scan baud rates: 9600 .. 230400
  static constexpr TBaudrate ScanBaudTable[6] = {br9600, br19200, br38400, br57600, br115200, br230400};
  // 5 when the line supports 230400 baud, else 4.
  int TopScanIndex() const;
  int ScanBaudIndex() const { return scanBaudIndex_; }
  int TriesNotAck() const { return triesNotAck_; }

  // ---- device operations
  void InitSimulation() override {}
  void SetConnected(bool value) override;
  void SetInitialized(bool value) override;
  void SetDevAddrNo(int64_t address) override;
  std::string GetDynamicValueName(int) override { return {}; }
  std::string GetDynamicValueShort(int) override { return {}; }
  int GetDynamicValueGroup(int) override { return -1; }
  void SetDevType(const std::string& typeText) override;
  std::string GetDevAddrStr() override;
  void SetDevAddrStr(const std::string& text) override;
  std::string GetDevType() override { return "ASCIIdevice"; }
  std::string GetSerialText() override { return {}; }
  bool GetBurstMode() override { return false; }
  void SetBurstMode(bool) override {}
  int GetUnitCode() override { return 0; }
  void SetUnitCode(int) override {}
  void ReadLanguage(const TIniFile&, const std::string&) override {}
  void WriteLanguage(TIniFile&, const std::string&) override {}
  bool ApplyLineSettings() override;
  bool NextScanBaudRate() override;
  bool IsFrameForDevice(const TFrameMsg& frame) override;
  int64_t GetFrameAddress(const TFrameMsg& frame) override;
  bool ProcessFrame(TFrameMsg& frame) override;
  std::string FrameToText(const std::string& text) override;
  std::string BuildReadFrame(const std::string& code) override;
  std::string BuildAnswerPrefix(const std::string& code) override;
  std::string BuildWriteFrame(const std::string& code, const std::string& value) override;
  int SimulateAnswer(const std::string& written, std::string& answer, int baud, int& answerDelay) override;
  void RequestDynamicData() override {}
  int WriteSetupFromFile() override { return 1; }

  // Sends the identification query [AAA] "?XU" and waits for its answer.
  void ReadUnitID();

  // The three-digit address text ("" for address 0 or none).
  static std::string AddressText(int64_t address);
  // Splits a sent frame for a simulated instrument: the address (-1 when the
  // frame has none) and the command text without its line ends.
  static void SplitSentFrame(const std::string& written, int64_t& address, std::string& command);
  // Cuts a received frame text at its first CR LF.
  static std::string CutAtCrLf(const std::string& text);

protected:
  std::string AddressPrefix() const { return AddressText(DevAddrNo()); }
  // The identification answer arrived.
  void MarkConnected() {
    if (!connected_.exchange(true)) triesNotAck_ = 0;
  }
  // Logs text when the line logs above `above` (-1: whenever it logs).
  void Log(int above, const std::string& text) const;
  // A frame with communication errors takes the error byte of its first
  // faulty character as its error code, logged after logPrefix. False when
  // no character carries one.
  bool TakeCharError(TFrameMsg& frame, const std::string& logPrefix) const;

private:
  std::atomic<int> scanBaudIndex_{0};
  std::atomic<int> triesNotAck_{0};
};
