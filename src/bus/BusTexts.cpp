#include "bus/BusTexts.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

const std::vector<std::pair<const char*, const char*>>& builtInTexts() {
  static const std::vector<std::pair<const char*, const char*>> texts = {
      {"ScanDevCheck", "Check Device"},
      {"ScanDevFound", "Device found"},
      {"ScanDevRead", "Device read"},
      {"ScanReady", "Scan Ready"},
      {"StateBusFree", "Wait for BusFree"},
      {"StateMinGap", "BusBusy after MinGap"},
      {"StateStartSend", "Start Send out"},
      {"StateSendRdy", "Wait for SendRdy"},
      {"StateRespStart", "Wait for Response"},
      {"StateRespEnd", "Wait for End Response"},
      {"StateRespCheck", "Response Check"},
      {"StateProcessed", "Process Frame"},
      {"StateReady", "Transfer Ready"},
      {"StateNone", ""},
      {"Signaled", "OK"},
      {"Timeout", "Timeout"},
      {"Abandoned", "Abandoned"},
      {"Error", "Error"},
      {"DeviceStatus", "Device Status"},
      {"DevMalFunction", "Device MalFunction"},
      {"CommMalFuncOff", "Communication re-established"},
      {"CommMalFuncOn", "Communication Malfunction detected"},
      {"DevMalFuncOff", "Internal Device Malfunction vanished"},
      {"DevMalFuncOn", "Internal Device Malfunction detected"},
      {"LdOK", "OK"},
      {"LdNoFile", "File doesn't exist"},
      {"LdWrongID", "Not a correct file for this device"},
      {"LdFileReadError", "File read error"},
      {"LdUnitIDerror", "Unit Identifier doesn't match"},
      {"RdDevInfo", "Read Device Information"},
      {"RdDevCtrl", "Read Device Control"},
      {"WrDevCtrl", "Write Device Control"},
      {"RdDevSetup", "Read Device Setup"},
      {"WrDevSetup", "Write Device Setup"},
      {"RdDevCaliStr", "Read Device Calibration"},
      {"WrDevCaliStr", "Write  Device Calibration"},
      {"Loop", "Loop"},
      {"Device", "Device"},
      {"Sensor", "Sensor"},
      {"ChangeUnitCodes", "Change Unit Codes"},
  };
  return texts;
}

struct Texts {
  std::mutex mutex;
  std::vector<std::string> values;
  Texts() { reset(); }
  void reset() {
    values.clear();
    for (const auto& t : builtInTexts()) values.emplace_back(t.second);
  }
};

Texts& texts() {
  static Texts t;
  return t;
}

}  // namespace

void LoadBusTexts(const TLanguageReader& read) {
  std::vector<std::string> loaded;
  for (const auto& t : builtInTexts()) loaded.push_back(read ? read(t.first, t.second) : std::string(t.second));
  std::lock_guard<std::mutex> lock(texts().mutex);
  texts().values = std::move(loaded);
}

void ResetBusTexts() {
  std::lock_guard<std::mutex> lock(texts().mutex);
  texts().reset();
}

std::string BusText(const std::string& key) {
  const auto& keys = builtInTexts();
  std::lock_guard<std::mutex> lock(texts().mutex);
  for (size_t i = 0; i < keys.size(); ++i)
    if (key == keys[i].first) return texts().values[i];
  return {};
}

std::string TransferStateText(TTransferState state) {
  static const char* const keys[] = {"StateBusFree",   "StateMinGap",   "StateStartSend", "StateSendRdy",
                                     "StateRespStart", "StateRespEnd",  "StateRespCheck", "StateProcessed",
                                     "StateReady",     "StateNone"};
  return state <= StateNone ? BusText(keys[state]) : std::string();
}

std::string WaitResultLngText(TWaitResult result) {
  switch (result) {
    case TWaitResult::Signaled: return BusText("Signaled");
    case TWaitResult::Timeout: return BusText("Timeout");
    case TWaitResult::Abandoned: return BusText("Abandoned");
    case TWaitResult::Error: break;
  }
  return BusText("Error");
}

std::string ScanStatusText(TScanStatus status) {
  static const char* const keys[] = {"ScanDevCheck", "ScanDevFound", "ScanDevRead", "ScanReady"};
  return status <= ScanReady ? BusText(keys[status]) : std::string();
}
