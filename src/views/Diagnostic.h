#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bus/NexComSocket.h"

class TListStringGrid;
class TTrackList;

// What the diagnostic window shows, taken at one moment.
struct TDiagnosticSnapshot {
  // The memory manager's figures in bytes, in the order of the grid's heap
  // rows, and its error code.
  std::array<double, 9> Heap{};
  int HeapError = 0;
  // Memory in use in percent, then total and available physical memory,
  // total and free swap, total and free user address space, in bytes.
  int MemoryLoad = 0;
  std::array<double, 6> Memory{};
  std::vector<TNexComSocket::TCounters> Lines;
  // Per track list, per set: its number of entries.
  std::vector<std::vector<int>> SetEntries;
};

// The figures of this process and machine now: the heap from the allocator
// in use (glibc's mallinfo2, or the sanitizer's allocator in a sanitizer
// build), memory from sysinfo and procfs.
TDiagnosticSnapshot TakeDiagnosticSnapshot(const std::vector<TNexComSocket*>& lines,
                                           const std::vector<TTrackList*>& lists);

// The diagnostic window's logic: a two-column grid of labels and values,
// refreshed every second from a snapshot, and a tab-separated log file that
// takes the labels at the first refresh and the values every ten minutes.
class TDiagnostic {
public:
  static constexpr int IntervalMs = 1000;
  static constexpr double LogEveryDays = 10.0 / 1440;
  // Rows before the lines' counters; the first of them is "ComSocket".
  static constexpr int LineRows = 20;
  static constexpr int RowsPerLine = 9;

  // The log file is created empty at once; a file that cannot be written
  // is told once through log and never stops the window.
  TDiagnostic(TListStringGrid& grid, std::string logFile, std::function<double()> now,
              std::function<void(const std::string&)> log);

  // "Diag_" + date and time with every "/", ":" and "\" as "_" + ".txt".
  static std::string LogFileName(double now);

  const std::string& LogFile() const { return FLogFile; }
  // Fills the grid; then the log's header (first tick) or its value line
  // when it is due.
  void Tick(const TDiagnosticSnapshot& s);
  void Show(const TDiagnosticSnapshot& s);

private:
  void Append(const std::string& line);

  TListStringGrid& FGrid;
  std::string FLogFile;
  std::function<double()> FNow;
  std::function<void(const std::string&)> FLog;
  bool FFirstWrite = true;
  bool FLogFailed = false;
  double FNextLog = 0.0;
};
