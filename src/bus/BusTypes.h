#pragma once
// Types shared by the bus master, its threads, the device base and the
// families: frame records, the bus enumerations, the dynamic-group list,
// the event signatures and the device and protocol registries.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "serial/ThreadAccess.h"

class TNexCustomDevice;
class TNexComSocket;

enum TFrameEndMode : uint8_t { feNone, feEventChar, feDCD, feDSR, feTimeOut };

// RS-485 driver control through the modem lines.
enum TDriverMode : uint8_t { dmNone, dmRTS, dmDTR, dmRTSnDTR, dmRTSon, dmRTSDTRon, dmRTSonDTRoff };

enum TTransferState : uint8_t {
  StateBusFree = 0,
  StateMinGap = 1,
  StateStartSend = 2,
  StateSendRdy = 3,
  StateRespStart = 4,
  StateRespEnd = 5,
  StateRespCheck = 6,
  StateProcessed = 7,
  StateReady = 8,
  StateNone = 9,
};

enum TScanStatus : uint8_t { ScanDevCheck = 0, ScanDevFound = 1, ScanDevRead = 2, ScanReady = 3 };

enum TScanMode : uint8_t { smScanOff, smScanConfig, smScanDefined, smFindFirst, smFindNext, smFindAll };

// Kind of an OnDeviceStatus message.
enum TDevStatusType : uint8_t { dsDeviceStatus = 0, dsDevMalfunction = 1 };

struct TDynGroupEntry {
  std::string Caption;
  int ID = 0;
};
using TDynGroupList = std::vector<TDynGroupEntry>;

// Largest frame a record holds; longer frames are cut.
constexpr int FrameMsgSize = 1024;

// One received frame. Records belong to the bus master's pool
// (GetFrameMsg / ReleaseFrameMsg) and are passed around by pointer.
struct TFrameMsg {
  bool Free = true;
  TNexCustomDevice* Device = nullptr;
  int64_t DevAddrNo = 0;      // -1: no address decoded
  uint8_t Result = 0;         // 0 processed, 2 the answer reported an error
  bool Final = false;         // set by the device: the answer ends the transfer, no further tries
  std::function<void()> PostProcess;  // runs on the UI thread after processing
  std::string Cmd;
  int AddrStartPos = 0;       // for the families' frame parsers
  int CmdPos = 0;
  int CheckStrPos = 0;        // 1-based position of the recognition text
  // Decode state of a family's incremental frame check (1-based positions);
  // all 0 for a new frame.
  int DecPos = 0, DecState = 0, PreambPos = 0, DelimPos = 0, DataPos = 0, DataBytes = 0, FrameEnd = 0;
  uint32_t CommErrors = 0;
  // The receive thread's send count when the frame began: a frame that began
  // before the request now out was sent is no answer to it.
  uint32_t SendCount = 0;
  int Count = 0;
  // Error bits per byte: ErrorBytes[i] belongs to byte i (0-based).
  uint8_t ErrorBytes[FrameMsgSize] = {};
  // Text[0] is the length byte (Count capped at 255); the bytes follow.
  uint8_t Text[FrameMsgSize + 1] = {};

  // Back to zeros: in use, empty.
  void Clear() {
    Free = false;
    Device = nullptr;
    DevAddrNo = 0;
    Result = 0;
    Final = false;
    PostProcess = nullptr;
    Cmd.clear();
    AddrStartPos = CmdPos = CheckStrPos = 0;
    DecPos = DecState = PreambPos = DelimPos = DataPos = DataBytes = FrameEnd = 0;
    CommErrors = 0;
    SendCount = 0;
    Count = 0;
    std::memset(ErrorBytes, 0, sizeof ErrorBytes);
    std::memset(Text, 0, sizeof Text);
  }
  uint8_t* Bytes() { return Text + 1; }
  const uint8_t* Bytes() const { return Text + 1; }
  // All Count received bytes.
  std::string Data() const { return std::string(reinterpret_cast<const char*>(Text + 1), Count); }
  // The frame text as far as the length byte reaches (at most 255 bytes).
  std::string Str() const { return std::string(reinterpret_cast<const char*>(Text + 1), Text[0]); }
  void SetLengthByte() { Text[0] = static_cast<uint8_t>(Count < 255 ? Count : 255); }
};

// Event signatures. Sender is the bus master or a device.
using TProgressInit = std::function<void(void* Sender, const std::string& aName, int aNumber)>;
using TProgressEvent = std::function<void(void* Sender, int aCount)>;
using TOnScanStatus = std::function<void(TNexComSocket* Sender, TScanStatus aStatus, int aDevIdx, int aPollIdx)>;
using TOnTransferError = std::function<void(TNexComSocket* Sender, TNexCustomDevice* Device, TWaitResult WaitResult,
                                            TTransferState TransferState, const std::string& ErrorMsg)>;
using TOnDeviceStatus =
    std::function<void(TNexCustomDevice* aDevice, TDevStatusType DevStatusType, const std::string& StatusMsg)>;
using TOnWriteSetupActive = std::function<void(TNexComSocket* Sender, bool value)>;
using TOnRemoteFrame = std::function<void(TNexComSocket* Sender, int DeviceIdx)>;
// Installed by a family that can tell when a frame is complete (time-out mode).
using TFrameCompleteCheck = std::function<bool(TFrameMsg* msg)>;

// A device class: makes a new device of one family owned by the line.
using TDeviceClass = TNexCustomDevice* (*)(TNexComSocket* owner);

struct TDeviceRegistryEntry {
  std::string FamilyCode;
  std::string DefaultTypeText;
  std::string EnableText;       // a configuration may set it; the family code by default
  int DefaultBaudRate = 0;      // TBaudrate index
  TDeviceClass ProtocolClass = nullptr;
  TDeviceClass DeviceClass = nullptr;
  bool Enabled = true;
  std::string ProtocolName;
};

struct TProtocolRegistryEntry {
  std::string Name;
  TDeviceClass DeviceClass = nullptr;  // the protocol class of its first family
  bool Available = true;
};

// Process-wide registries, filled by the family units at program start.
// Registering a family code again replaces its entry.
void RegisterDeviceFamily(const std::string& familyCode, const std::string& defaultTypeText, int defaultBaudRate,
                          const std::string& protocolName, TDeviceClass protocolClass, TDeviceClass deviceClass);
// A copy of the family's entry; raises "Device " + code + " not registered !".
TDeviceRegistryEntry FindDeviceEntry(const std::string& familyCode);
// Sets the enable text and flag of a family; false when it is not registered.
bool SetDeviceEntryEnable(const std::string& familyCode, const std::string& enableText, bool enabled);
std::vector<TDeviceRegistryEntry> DeviceRegistry();
std::vector<TProtocolRegistryEntry> ProtocolRegistry();
// False when the protocol is not registered.
bool FindProtocolEntry(const std::string& name, TProtocolRegistryEntry* entry);
