#include "serial/SerialPortMap.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct PortMap {
  std::mutex mutex;
  std::map<int, std::string> paths;
};

PortMap& portMap() {
  static PortMap m;
  return m;
}

// The device a path leads to, or the path itself when it does not exist.
std::string resolved(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::canonical(path, ec);
  return ec ? fs::path(path).lexically_normal().string() : p.string();
}

int numberOfLocked(const std::map<int, std::string>& paths, const std::string& path) {
  for (const auto& [n, p] : paths)
    if (p == path) return n;
  const std::string target = resolved(path);
  for (const auto& [n, p] : paths)
    if (resolved(p) == target) return n;
  return 0;
}

int nextFreeLocked(const std::map<int, std::string>& paths) {
  for (int n = 1; n <= TSerialPortMap::MaxPortNumber; ++n)
    if (!paths.count(n)) return n;
  return 0;
}

// ttyS2 before ttyS10.
bool nodeLess(const std::string& a, const std::string& b) {
  auto split = [](const std::string& s) {
    size_t i = s.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    const std::string digits = s.substr(i);
    return std::make_pair(s.substr(0, i), digits.empty() ? -1L : std::stol(digits));
  };
  return split(a) < split(b);
}

// A port the kernel registers without a UART behind it reports type 0.
bool placeholderPort(const fs::path& sysEntry) {
  std::ifstream type(sysEntry / "type");
  int value = -1;
  return type >> value && value == 0;
}

}  // namespace

std::string TSerialPortEntry::Text() const {
  std::string text = "COM" + std::to_string(Number) + "  " + Path;
  if (!ById.empty() && ById != Path) text += "  " + ById;
  if (!KernelNode.empty() && KernelNode != Path) text += "  (" + KernelNode + ")";
  if (!Present) text += "  (not present)";
  return text;
}

std::string TSerialPortMap::DevicePath(int number) {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.paths.find(number);
  return it == m.paths.end() ? std::string() : it->second;
}

int TSerialPortMap::NumberOf(const std::string& path) {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  return numberOfLocked(m.paths, path);
}

void TSerialPortMap::Assign(int number, const std::string& path) {
  if (number < 1 || number > MaxPortNumber) throw std::invalid_argument("port numbers are 1 to 255");
  if (path.empty()) throw std::invalid_argument("empty device path");
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  for (auto it = m.paths.begin(); it != m.paths.end();)
    it = (it->first != number && it->second == path) ? m.paths.erase(it) : std::next(it);
  m.paths[number] = path;
}

void TSerialPortMap::Remove(int number) {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.paths.erase(number);
}

void TSerialPortMap::Clear() {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.paths.clear();
}

int TSerialPortMap::NextFreeNumber() {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  return nextFreeLocked(m.paths);
}

int TSerialPortMap::Add(const std::string& typed) {
  if (typed.empty()) return 0;
  // "ttyUSB0" is taken as the device node of that name.
  const std::string path = typed[0] == '/' ? typed : "/dev/" + typed;
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  if (const int n = numberOfLocked(m.paths, path)) return n;
  const int n = nextFreeLocked(m.paths);
  if (n) m.paths[n] = path;
  return n;
}

std::vector<std::string> TSerialPortMap::Load(const std::map<int, std::string>& section) {
  std::vector<std::string> problems;
  std::map<int, std::string> paths;
  std::map<std::string, int> devices;  // resolved path -> number
  for (const auto& [n, path] : section) {
    const std::string entry = "[SerialPorts] " + std::to_string(n) + "=" + path + ": ";
    if (n < 1 || n > MaxPortNumber) {
      problems.push_back(entry + "port numbers are 1 to 255");
    } else if (path.empty() || path[0] != '/') {
      problems.push_back(entry + "a device path must start with /");
    } else if (const auto [it, added] = devices.emplace(resolved(path), n); !added) {
      problems.push_back(entry + "the device already has number " + std::to_string(it->second));
    } else {
      paths[n] = path;
    }
  }
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  m.paths = std::move(paths);
  return problems;
}

std::map<int, std::string> TSerialPortMap::Save() {
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.paths;
}

std::vector<TSerialDevice> TSerialPortMap::FindDevices(const std::string& devDir, const std::string& sysTtyDir) {
  std::vector<TSerialDevice> devices;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(sysTtyDir, ec)) {
    const std::string name = e.path().filename().string();
    // Only ttys with a device behind them are ports; consoles and ptys have none.
    if (!fs::exists(e.path() / "device", ec) || placeholderPort(e.path())) continue;
    const fs::path node = fs::path(devDir) / name;
    if (fs::exists(node, ec)) devices.push_back({node.string(), ""});
  }
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(devDir) / "serial" / "by-id", ec)) {
    const std::string target = resolved(e.path().string());
    for (TSerialDevice& d : devices)
      if (resolved(d.KernelNode) == target && (d.ById.empty() || e.path().string() < d.ById)) d.ById = e.path().string();
  }
  std::sort(devices.begin(), devices.end(), [](const TSerialDevice& a, const TSerialDevice& b) {
    return nodeLess(fs::path(a.KernelNode).filename().string(), fs::path(b.KernelNode).filename().string());
  });
  return devices;
}

std::vector<int> TSerialPortMap::AddFoundDevices(const std::vector<TSerialDevice>& devices) {
  std::vector<int> added;
  PortMap& m = portMap();
  std::lock_guard<std::mutex> lock(m.mutex);
  for (const TSerialDevice& d : devices) {
    if (numberOfLocked(m.paths, d.KernelNode) || (!d.ById.empty() && numberOfLocked(m.paths, d.ById))) continue;
    const int n = nextFreeLocked(m.paths);
    if (!n) break;
    m.paths[n] = d.Path();
    added.push_back(n);
  }
  return added;
}

std::vector<TSerialPortEntry> TSerialPortMap::PortList(const std::vector<TSerialDevice>& devices) {
  std::vector<TSerialPortEntry> list;
  for (const auto& [n, path] : Save()) {
    TSerialPortEntry entry{n, path, "", "", false};
    const std::string target = resolved(path);
    std::error_code ec;
    entry.Present = fs::exists(path, ec);
    if (entry.Present) entry.KernelNode = target;
    for (const TSerialDevice& d : devices)
      if (resolved(d.KernelNode) == target) {
        entry.ById = d.ById;
        entry.KernelNode = d.KernelNode;
      }
    list.push_back(entry);
  }
  return list;
}
