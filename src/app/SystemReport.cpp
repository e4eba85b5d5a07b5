#include "app/SystemReport.h"

#include "recording/FormatProfile.h"

#include <pwd.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string Hex(uint64_t v, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(v));
  return text;
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

std::string OsReleaseName() {
  std::ifstream in("/etc/os-release");
  std::string line, name, pretty;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = Unquote(line.substr(12));
    else if (line.rfind("NAME=", 0) == 0) name = Unquote(line.substr(5));
  }
  return pretty.empty() ? name : pretty;
}

// "key : value" lines of the first processor.
void ReadCpuInfo(TSystemFacts& f) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  std::optional<int> model, stepping;
  while (std::getline(in, line)) {
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    if (key == "model name") f.ProcessorModel = value;
    else if (key == "model") model = std::atoi(value.c_str());
    else if (key == "stepping") stepping = std::atoi(value.c_str());
  }
  if (model && stepping) f.ProcessorRevision = ((*model & 0xFF) << 8) | (*stepping & 0xFF);
}

uint64_t MemInfoBytes(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  uint64_t kb = 0;
  std::string unit;
  while (in >> name >> kb >> unit)
    if (name == key + ":") return kb * 1024;
  return 0;
}

// Top of the highest user mapping (the stack, usually).
uint64_t HighestMapping() {
  std::ifstream in("/proc/self/maps");
  std::string line;
  uint64_t top = 0;
  while (std::getline(in, line)) {
    if (line.find("[vsyscall]") != std::string::npos) continue;
    const size_t dash = line.find('-');
    if (dash == std::string::npos) continue;
    const uint64_t end = std::strtoull(line.c_str() + dash + 1, nullptr, 16);
    if (end > top) top = end;
  }
  return top ? top - 1 : 0;
}

std::string Megabytes(uint64_t bytes) {
  return FormatFixed(static_cast<double>(bytes) / (1024.0 * 1024.0), 1, 8) + " M";
}

}  // namespace

TSystemFacts GatherSystemFacts() {
  TSystemFacts f;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) f.ComputerName = host;
  if (const passwd* pw = getpwuid(geteuid())) f.UserName = pw->pw_name;
  else if (const char* user = std::getenv("USER")) f.UserName = user;

  utsname u{};
  if (uname(&u) == 0) {
    f.SystemName = u.sysname;
    f.Release = u.release;
    f.KernelVersion = u.version;
    f.Machine = u.machine;
    std::sscanf(u.release, "%d.%d", &f.VersionMajor, &f.VersionMinor);
  }
  f.Distribution = OsReleaseName();
  ReadCpuInfo(f);

  f.ProcessorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) f.ActiveProcessorMask |= uint64_t(1) << i;
  f.PageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  f.AllocationGranularity = f.PageSize;
  std::ifstream("/proc/sys/vm/mmap_min_addr") >> f.MinAppAddress;
  f.MaxAppAddress = HighestMapping();

  struct sysinfo si{};
  if (sysinfo(&si) == 0) {
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    f.TotalPhys = si.totalram * unit;
    f.AvailPhys = MemInfoBytes("MemAvailable");
    if (f.AvailPhys == 0) f.AvailPhys = (si.freeram + si.bufferram) * unit;
    f.TotalSwap = si.totalswap * unit;
    f.AvailSwap = si.freeswap * unit;
    if (f.TotalPhys > 0 && f.AvailPhys <= f.TotalPhys)
      f.MemoryLoad = static_cast<int>((f.TotalPhys - f.AvailPhys) * 100 / f.TotalPhys);
  }
  return f;
}

std::vector<std::string> SystemReport(const TSystemFacts& f) {
  std::vector<std::string> r;
  if (!f.ComputerName.empty()) r.push_back("Computer Name: " + f.ComputerName);
  if (!f.UserName.empty()) r.push_back("User Name: " + f.UserName);

  std::string platform = f.SystemName.empty() ? "Unknown Platform" : f.SystemName;
  if (!f.Distribution.empty()) platform += " on " + f.Distribution;
  platform += " Version:" + std::to_string(f.VersionMajor) + "." + std::to_string(f.VersionMinor) +
              " Build:" + f.Release + " " + f.KernelVersion;
  r.push_back(platform);

  std::string cpu = "Processor: " + f.Machine;
  if (!f.ProcessorModel.empty()) cpu += " " + f.ProcessorModel;
  if (f.ProcessorRevision) cpu += " Revision:" + Hex(static_cast<uint64_t>(*f.ProcessorRevision), 4);
  r.push_back(cpu);

  r.push_back("Number Of Processors:        " + std::to_string(f.ProcessorCount));
  r.push_back("Active Processor Mask:       " + Hex(f.ActiveProcessorMask, 8));
  r.push_back("Minimum Application Address: " + Hex(f.MinAppAddress, 8));
  r.push_back("Maximum Application Address: " + Hex(f.MaxAppAddress, 8));
  r.push_back("Page Size:                   " + Hex(f.PageSize, 8));
  r.push_back("Allocation Granularity:      " + Hex(f.AllocationGranularity, 8));

  if (f.Screen) {
    r.push_back("----------- Screen Status -----------");
    r.push_back("Horz. Screen Resolution: " + std::to_string(f.Screen->Width));
    r.push_back("Vert. Screen Resolution: " + std::to_string(f.Screen->Height));
    r.push_back("Bits per Pixel:          " + std::to_string(f.Screen->BitsPerPixel));
    r.push_back("Planes:                  " + std::to_string(f.Screen->Planes));
  }

  r.push_back("----------- Mem Status --------------");
  r.push_back("Memory Load:                 " + std::to_string(f.MemoryLoad) + " %");
  r.push_back("Total Physical Mem:          " + Megabytes(f.TotalPhys));
  r.push_back("Available Physical Mem:      " + Megabytes(f.AvailPhys));
  r.push_back("Total Page File:             " + Megabytes(f.TotalSwap));
  r.push_back("Available Page File:         " + Megabytes(f.AvailSwap));
  return r;
}
