#include "views/Diagnostic.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "views/LineFile.h"
#include "views/ListStringGrid.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VINDREL_SANITIZER_ALLOCATOR 1
// The sanitizer runtime's allocator statistics (its header ships with clang only).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
size_t __sanitizer_get_heap_size();
size_t __sanitizer_get_free_bytes();
size_t __sanitizer_get_unmapped_bytes();
}
#endif

namespace {

const char* const HeapLabels[] = {"TotalAddrSpace:", "TotalUncommitted:", "TotalCommitted:",
                                  "TotalAllocated:", "TotalFree:",        "FreeSmall:",
                                  "FreeBig:",        "Unused:",           "Overhead:"};
const char* const MemoryLabels[] = {"% of mem in use",        "MB of phys. memory",      "free physical memory MB",
                                    "MB of paging file",      "free MB of paging file", "user MB of address space",
                                    "free user MB"};
const char* const LineLabels[] = {"ThreadListCount",     "TransferThreadCount",     "ActiveTransferThreads",
                                  "FrameMsgCount",       "ActiveFrameMsgCount",     "UnreleasedFrameMsgCount",
                                  "TransferCount",       "TransferRepeats",         "BurstDispatchCount"};

// The virtual memory of this process (VmSize in /proc/self/status), bytes.
double VirtualSize() {
  std::ifstream in("/proc/self/status");
  std::string key;
  double kb = 0;
  while (in >> key) {
    if (key == "VmSize:") {
      in >> kb;
      return kb * 1024;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// What the kernel calls available memory (free plus reclaimable), bytes.
double AvailableMemory(const struct sysinfo& si) {
  std::ifstream in("/proc/meminfo");
  std::string key;
  double kb = 0;
  while (in >> key) {
    if (key == "MemAvailable:") {
      in >> kb;
      return kb * 1024;
    }
    in.ignore(1 << 12, '\n');
  }
  return static_cast<double>(si.freeram) * si.mem_unit;
}

void ReadHeap(TDiagnosticSnapshot& s) {
#ifdef VINDREL_SANITIZER_ALLOCATOR
  const double heap = static_cast<double>(__sanitizer_get_heap_size());
  const double allocated = static_cast<double>(__sanitizer_get_current_allocated_bytes());
  const double free = static_cast<double>(__sanitizer_get_free_bytes());
  const double unmapped = static_cast<double>(__sanitizer_get_unmapped_bytes());
  s.Heap = {heap + unmapped, unmapped, heap, allocated, free, 0.0, free, 0.0, std::max(heap - allocated - free, 0.0)};
#else
  // Address space: what the allocator took from the system (its arena and
  // the blocks it mapped); uncommitted: the free top it may give back.
  const struct mallinfo2 m = mallinfo2();
  const double arena = static_cast<double>(m.arena), mapped = static_cast<double>(m.hblkhd);
  const double used = static_cast<double>(m.uordblks), free = static_cast<double>(m.fordblks);
  const double top = static_cast<double>(m.keepcost), small = static_cast<double>(m.fsmblks);
  s.Heap = {arena + mapped, top, arena + mapped - top, used + mapped, free, small, free - small,
            static_cast<double>(m.usmblks), std::max(arena - used - free, 0.0)};
#endif
  s.HeapError = 0;  // neither allocator keeps one
}

void ReadMemory(TDiagnosticSnapshot& s) {
  struct sysinfo si {};
  if (sysinfo(&si) != 0)
    return;
  const double unit = si.mem_unit;
  const double total = static_cast<double>(si.totalram) * unit;
  const double available = AvailableMemory(si);
  s.MemoryLoad = total > 0 ? static_cast<int>(std::lround(100.0 * (total - available) / total)) : 0;
  // The user address space: the process's limit, else the 47 bits of x86-64
  // and most 64-bit kernels.
  double space = static_cast<double>(1ULL << 47);
  struct rlimit lim {};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    space = static_cast<double>(lim.rlim_cur);
  s.Memory = {total,
              available,
              static_cast<double>(si.totalswap) * unit,
              static_cast<double>(si.freeswap) * unit,
              space,
              std::max(space - VirtualSize(), 0.0)};
}

std::string Fixed1(double bytes, double unit) { return FormatFixed(bytes / unit, 1, 15); }

}  // namespace

TDiagnosticSnapshot TakeDiagnosticSnapshot(const std::vector<TNexComSocket*>& lines,
                                           const std::vector<TTrackList*>& lists) {
  TDiagnosticSnapshot s;
  ReadHeap(s);
  ReadMemory(s);
  for (const TNexComSocket* line : lines)
    if (line)
      s.Lines.push_back(line->Counters());
  for (const TTrackList* list : lists) {
    std::vector<int> sets;
    for (int j = 0; list && j < list->ListCount(); ++j)
      sets.push_back(list->Sets(j)->EntryCount());
    s.SetEntries.push_back(std::move(sets));
  }
  return s;
}

// ---- the window's logic ----------------------------------------------------

TDiagnostic::TDiagnostic(TListStringGrid& grid, std::string logFile, std::function<double()> now,
                         std::function<void(const std::string&)> log)
    : FGrid(grid), FLogFile(std::move(logFile)), FNow(std::move(now)), FLog(std::move(log)) {
  FGrid.SetColCount(2);
  Show(TDiagnosticSnapshot());
  std::string error;
  if (!CreateLineFile(FLogFile, "", error)) {
    FLogFailed = true;
    if (FLog)
      FLog("Diagnostic: the log cannot be written: " + error);
  }
}

std::string TDiagnostic::LogFileName(double now) {
  std::string stamp = DateTimeToText(now);
  for (char& c : stamp)
    if (c == '/' || c == ':' || c == '\\')
      c = '_';
  return "Diag_" + stamp + ".txt";
}

void TDiagnostic::Show(const TDiagnosticSnapshot& s) {
  size_t sets = 0;
  for (const auto& list : s.SetEntries)
    sets += list.size();
  const int rows = LineRows + 1 + RowsPerLine * static_cast<int>(s.Lines.size()) + 1 + static_cast<int>(sets);
  FGrid.SetRowCount(rows);
  for (int r = 0; r < rows; ++r)
    FGrid.SetCell(1, r, "");
  FGrid.SetCell(0, 0, "Heap Status");
  FGrid.SetCell(1, 0, "KBytes");
  for (int i = 0; i < 9; ++i) {
    FGrid.SetCell(0, 1 + i, HeapLabels[i]);
    FGrid.SetCell(1, 1 + i, Fixed1(s.Heap[static_cast<size_t>(i)], 1024));
  }
  FGrid.SetCell(0, 10, "HeapErrorCode:");
  FGrid.SetCell(1, 10, std::to_string(s.HeapError));
  FGrid.SetCell(0, 11, "");
  for (int i = 0; i < 7; ++i)
    FGrid.SetCell(0, 12 + i, MemoryLabels[i]);
  FGrid.SetCell(1, 12, std::to_string(s.MemoryLoad));
  for (int i = 0; i < 6; ++i)
    FGrid.SetCell(1, 13 + i, Fixed1(s.Memory[static_cast<size_t>(i)], 1048576));
  FGrid.SetCell(0, 19, "");
  int r = LineRows;
  FGrid.SetCell(0, r++, "ComSocket");
  for (const TNexComSocket::TCounters& c : s.Lines) {
    const int values[] = {c.ThreadListCount,     c.TransferThreadCount, c.ActiveTransferThreads,
                          c.FrameMsgCount,       c.ActiveFrameMsgCount, c.UnreleasedFrameMsgCount,
                          c.TransferCount,       c.TransferRepeats,     c.BurstDispatchCount};
    for (int i = 0; i < RowsPerLine; ++i, ++r) {
      FGrid.SetCell(0, r, LineLabels[i]);
      FGrid.SetCell(1, r, std::to_string(values[i]));
    }
  }
  FGrid.SetCell(0, r++, "");
  for (size_t i = 0; i < s.SetEntries.size(); ++i)
    for (size_t j = 0; j < s.SetEntries[i].size(); ++j, ++r) {
      FGrid.SetCell(0, r, "List" + std::to_string(i) + ".Tracks[" + std::to_string(j) + "]");
      FGrid.SetCell(1, r, std::to_string(s.SetEntries[i][j]));
    }
}

void TDiagnostic::Tick(const TDiagnosticSnapshot& s) {
  Show(s);
  const double now = FNow();
  if (FFirstWrite) {
    std::string header;
    for (int r = 0; r < FGrid.RowCount(); ++r)
      header += '\t' + FGrid.Cell(0, r);
    Append(header);
    FFirstWrite = false;
    FNextLog = now + LogEveryDays;
    return;
  }
  // A millisecond's slack: ten minutes after 10:00:00 is 10:10:00 whatever
  // the days' fractions round to.
  if (now + 0.5 / MSecsPerDay < FNextLog)
    return;
  std::string line = DateTimeToText(now);
  for (int r = 0; r < FGrid.RowCount(); ++r)
    line += '\t' + FGrid.Cell(1, r);
  Append(line);
  FNextLog += LogEveryDays;
}

void TDiagnostic::Append(const std::string& line) {
  std::string error;
  if (AppendToLineFile(FLogFile, line + "\n", error)) {
    FLogFailed = false;
    return;
  }
  if (!FLogFailed && FLog)
    FLog("Diagnostic: the log cannot be written: " + error);
  FLogFailed = true;
}
