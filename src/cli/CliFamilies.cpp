#include "cli/CliFamilies.h"

#include <cstdio>
#include <mutex>

#include "bus/NexComSocket.h"
#include "bus/NexCustomDevice.h"
#include "bus/BusTypes.h"
#include "families/FamilyList.h"
#include "families/jv/JVdevice.h"
#include "families/qj/QJdevice.h"
#include "families/qj/QJsimulation.h"
#include "families/wq/WQdevice.h"
#include "families/wq/WQsimulation.h"
#include "families/yd/YDdevice.h"
#include "families/yd/YDsimulation.h"
#include "families/yvyw/YVYWsimulation.h"
#include "families/yvyw/YVdevice.h"
#include "families/yvyw/YWdevice.h"
#include "families/zkv/ZKVdevice.h"
#include "families/zkv/ZKVsimulation.h"
#include "families/zq/ZQdevice.h"
#include "families/zq/ZQsimulation.h"
#include "recording/NexComponent.h"

namespace {

std::string RevisionText(double revision) {
  if (revision <= 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", revision);
  return text;
}

void SetYVYWSimulationBaud(TNexCustomDevice& d, uint32_t baud) {
  if (auto* y = dynamic_cast<TCustomYVYWdevice*>(&d)) y->YVYWSimulation()->SetBaudRate(static_cast<int>(baud));
}

std::string YVYWFirmware(TNexCustomDevice& d) {
  auto* y = dynamic_cast<TCustomYVYWdevice*>(&d);
  return y ? y->Text(TYVYWRecord::RevisionCode) : std::string();
}

const std::vector<TCliFamily>& Table() {
  static const std::vector<TCliFamily> table = {
      {"QJ", "ASCII", 32, &TQJdevice::PutInstruments,
       [](TNexCustomDevice& d, uint32_t baud) {
         if (auto* qj = dynamic_cast<TQJdevice*>(&d)) qj->QJSimulation()->SetBaudRate(static_cast<int>(baud));
       },
       [](TNexCustomDevice& d) {
         auto* qj = dynamic_cast<TQJdevice*>(&d);
         return qj ? RevisionText(qj->RevisionCode()) : std::string();
       }},
      {"ZQ", "ASCII", 32, &TZQdevice::PutInstruments,
       [](TNexCustomDevice& d, uint32_t baud) {
         if (auto* zq = dynamic_cast<TZQdevice*>(&d)) zq->ZQSimulation()->SetBaudRate(static_cast<int>(baud));
       },
       [](TNexCustomDevice& d) {
         auto* zq = dynamic_cast<TZQdevice*>(&d);
         return zq ? RevisionText(zq->RevisionCode()) : std::string();
       }},
      {"ZKV", "ASCII", 32, &TZKVdevice::PutInstruments,
       [](TNexCustomDevice& d, uint32_t baud) {
         if (auto* zkv = dynamic_cast<TZKVdevice*>(&d)) zkv->ZKVSimulation()->SetBaudRate(static_cast<int>(baud));
       },
       [](TNexCustomDevice& d) {
         auto* zkv = dynamic_cast<TZKVdevice*>(&d);
         return zkv ? RevisionText(zkv->RevisionCode()) : std::string();
       }},
      {"YW", "ASCII", 32, &TYWdevice::PutInstruments, &SetYVYWSimulationBaud, &YVYWFirmware},
      {"XW", "ASCII", 32, &TXWdevice::PutInstruments, &SetYVYWSimulationBaud, &YVYWFirmware},
      {"YV", "ASCII", 32, &TYVdevice::PutInstruments, &SetYVYWSimulationBaud, &YVYWFirmware},
      {"XV", "ASCII", 32, &TXVdevice::PutInstruments, &SetYVYWSimulationBaud, &YVYWFirmware},
      {"WQ", "ASCII", 32, &TWQDevice::PutInstruments,
       [](TNexCustomDevice& d, uint32_t baud) {
         if (auto* wq = dynamic_cast<TWQDevice*>(&d)) wq->WQSimulation()->SetBaudRate(static_cast<int>(baud));
       },
       [](TNexCustomDevice& d) {
         auto* wq = dynamic_cast<TWQDevice*>(&d);
         return wq ? RevisionText(wq->RevisionCode()) : std::string();
       }},
      // A YD instrument is always alone on its line, at address 0.
      {"YD", "ASCII", 1, &TYDdevice::PutInstruments,
       [](TNexCustomDevice& d, uint32_t baud) {
         if (auto* yd = dynamic_cast<TYDdevice*>(&d)) yd->YDSimulation()->SetBaudRate(static_cast<int>(baud));
       },
       [](TNexCustomDevice& d) {
         auto* yd = dynamic_cast<TYDdevice*>(&d);
         return yd ? RevisionText(yd->RevisionCode()) : std::string();
       }},
      // Polling addresses 0..15. A HART transmitter answers at any rate of
      // its modem line.
      {"JV", "HART", 16, &TJVdevice::PutInstruments, [](TNexCustomDevice&, uint32_t) {},
       [](TNexCustomDevice& d) {
         auto* jv = dynamic_cast<TJVdevice*>(&d);
         return jv ? std::to_string(jv->SoftwareRev()) : std::string();
       }},
  };
  return table;
}

}  // namespace

const std::vector<TCliFamily>& CliFamilies() { return Table(); }

void RegisterCliFamilies() { RegisterFamilies(); }

void EnableCliFamily(const TCliFamily& family, bool only) {
  for (const auto& e : DeviceRegistry())
    if (e.ProtocolName == family.ProtocolName)
      SetDeviceEntryEnable(e.FamilyCode, e.EnableText, !only || e.FamilyCode == family.Code);
}

const TCliFamily* FindCliFamily(const std::string& protocolOrCode) {
  for (const auto& f : Table())
    if (SameName(protocolOrCode, f.ProtocolName) || SameName(protocolOrCode, f.Code)) return &f;
  return nullptr;
}

const TCliFamily* CliFamilyOf(const TNexCustomDevice& device) {
  for (const auto& f : Table())
    if (device.DevFamily == f.Code) return &f;
  return nullptr;
}

std::string CliFamilyChoices() {
  std::string protocols, codes;
  for (const auto& f : Table()) {
    if (protocols.find(f.ProtocolName) == std::string::npos) protocols += std::string(", ") + f.ProtocolName;
    codes += std::string(", ") + f.Code;
  }
  return protocols.substr(2) + codes;
}
