#pragma once
// A vindrel-cli process started by a test: its standard output and error
// are collected as they come, it can be signalled, and its end is awaited
// with a time-out together with the CPU time it used.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The program under test (set by the build).
std::string CliProgram();

// Where the process writes and what it may write.
struct TCliStart {
  std::string OutFile;  // standard output into this file (else the pipe read into Out())
  std::string ErrFile;  // standard error likewise
  bool ErrTerminal = false;  // standard error on a pseudo-terminal (read into Err())
  // RLIMIT_FSIZE with SIGXFSZ ignored: writes beyond it fail as on a full
  // disk (EFBIG).
  std::optional<rlim_t> MaxFileSize;
};

class TCliProcess {
public:
  explicit TCliProcess(const std::vector<std::string>& args, const TCliStart& start = {});
  // Kills a process still running.
  ~TCliProcess();
  TCliProcess(const TCliProcess&) = delete;
  TCliProcess& operator=(const TCliProcess&) = delete;

  void Signal(int signal);
  // The exit status, or nullopt when the process has not ended in time (or
  // ended by a signal: then Signalled() tells which). Once it has ended,
  // Out() and Err() hold all it wrote.
  std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  int Signalled() const { return termSignal_; }
  bool Running() const { return pid_ > 0; }

  // True once `text` has appeared in the output (false after the time-out
  // or when the process ended without it).
  bool WaitForOut(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  bool WaitForErr(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Waits until the output holds at least `lines` complete lines.
  bool WaitForOutLines(size_t lines, std::chrono::milliseconds timeout = std::chrono::seconds(60));

  std::string Out() const;
  std::string Err() const;
  // CPU seconds (user + system) of the ended process.
  double CpuSeconds() const;

private:
  bool WaitFor(const std::string& stream, const std::string& text, std::chrono::milliseconds timeout,
               size_t lines = 0);
  void Read(int outFd, int errFd);

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int termSignal_ = 0;
  rusage usage_{};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string out_, err_;
  bool closed_ = false;
  std::thread reader_;
};

// Runs the program to its end: exit status (-1 when it did not end in time).
struct TCliRun {
  int Status = -1;
  std::string Out, Err;
};
TCliRun RunCliProgram(const std::vector<std::string>& args,
                      std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The lines of a text, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);
// The cells of a table row: columns are set apart by two blanks or more.
std::vector<std::string> SplitColumns(const std::string& row);
