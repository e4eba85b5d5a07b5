#pragma once
// The system report: the first lines of the program log and of every
// communication log, so that a log sent in tells on what machine it was
// written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TScreenFacts {
  int Width = 0, Height = 0, BitsPerPixel = 0, Planes = 1;
};

struct TSystemFacts {
  std::string ComputerName, UserName;  // empty when they cannot be read
  std::string SystemName;              // "Linux"
  std::string Distribution;            // PRETTY_NAME of os-release
  int VersionMajor = 0, VersionMinor = 0;
  std::string Release, KernelVersion;  // uname release and version
  std::string Machine;                 // "x86_64"
  std::string ProcessorModel;
  std::optional<int> ProcessorRevision;  // model and stepping, where the processor tells them
  int ProcessorCount = 0;
  uint64_t ActiveProcessorMask = 0;
  uint64_t MinAppAddress = 0, MaxAppAddress = 0;
  uint64_t PageSize = 0, AllocationGranularity = 0;
  std::optional<TScreenFacts> Screen;  // only the GUI knows the screen
  int MemoryLoad = 0;                  // percent of physical memory in use
  uint64_t TotalPhys = 0, AvailPhys = 0, TotalSwap = 0, AvailSwap = 0;  // bytes
};

// The facts of this machine and process (uname, os-release, cpuinfo,
// sysinfo, the user and host name).
TSystemFacts GatherSystemFacts();

// One text per line, without line ends.
std::vector<std::string> SystemReport(const TSystemFacts& facts);
