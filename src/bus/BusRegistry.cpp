#include <mutex>
#include <stdexcept>

#include "bus/BusTypes.h"

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<TDeviceRegistryEntry> devices;
  std::vector<TProtocolRegistryEntry> protocols;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void RegisterDeviceFamily(const std::string& familyCode, const std::string& defaultTypeText, int defaultBaudRate,
                          const std::string& protocolName, TDeviceClass protocolClass, TDeviceClass deviceClass) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  TDeviceRegistryEntry entry;
  entry.FamilyCode = familyCode;
  entry.DefaultTypeText = defaultTypeText;
  entry.EnableText = familyCode;
  entry.DefaultBaudRate = defaultBaudRate;
  entry.ProtocolClass = protocolClass;
  entry.DeviceClass = deviceClass;
  entry.Enabled = true;
  entry.ProtocolName = protocolName;
  bool replaced = false;
  for (auto& e : r.devices)
    if (e.FamilyCode == familyCode) {
      e = entry;
      replaced = true;
    }
  if (!replaced) r.devices.push_back(entry);
  for (const auto& p : r.protocols)
    if (p.Name == protocolName) return;
  r.protocols.push_back({protocolName, protocolClass, true});
}

TDeviceRegistryEntry FindDeviceEntry(const std::string& familyCode) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& e : r.devices)
    if (e.FamilyCode == familyCode) return e;
  throw std::runtime_error("Device " + familyCode + " not registered !");
}

bool SetDeviceEntryEnable(const std::string& familyCode, const std::string& enableText, bool enabled) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& e : r.devices)
    if (e.FamilyCode == familyCode) {
      e.EnableText = enableText;
      e.Enabled = enabled;
      return true;
    }
  return false;
}

std::vector<TDeviceRegistryEntry> DeviceRegistry() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.devices;
}

std::vector<TProtocolRegistryEntry> ProtocolRegistry() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.protocols;
}

bool FindProtocolEntry(const std::string& name, TProtocolRegistryEntry* entry) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const auto& p : r.protocols)
    if (p.Name == name) {
      if (entry) *entry = p;
      return true;
    }
  return false;
}
