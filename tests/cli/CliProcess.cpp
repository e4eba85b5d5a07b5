#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <stdexcept>

extern char** environ;

std::string CliProgram() { return VINDREL_CLI_PROGRAM; }

namespace {

// A pseudo-terminal pair; the master is read like a pipe.
void OpenTerminal(int fds[2]) {
  if (openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  termios t;
  tcgetattr(fds[1], &t);
  cfmakeraw(&t);
  tcsetattr(fds[1], TCSANOW, &t);
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
}

// The file-size limit and the ignored SIGXFSZ for the child: set in this
// process while it is spawned (a child inherits both), then put back.
class TSpawnLimits {
public:
  explicit TSpawnLimits(std::optional<rlim_t> maxFileSize) : on_(maxFileSize.has_value()) {
    if (!on_) return;
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = *maxFileSize;
    setrlimit(RLIMIT_FSIZE, &limit);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction_);
  }
  ~TSpawnLimits() {
    if (!on_) return;
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  TSpawnLimits(const TSpawnLimits&) = delete;
  TSpawnLimits& operator=(const TSpawnLimits&) = delete;

private:
  const bool on_;
  rlimit old_{};
  struct sigaction oldAction_ {};
};

std::mutex spawnMutex;

}  // namespace

TCliProcess::TCliProcess(const std::vector<std::string>& args, const TCliStart& start) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (start.ErrTerminal)
    OpenTerminal(err);
  else if (pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int fileFlags = O_WRONLY | O_CREAT | O_TRUNC;
  if (start.OutFile.empty())
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, start.OutFile.c_str(), fileFlags, 0644);
  if (start.ErrFile.empty())
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, start.ErrFile.c_str(), fileFlags, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with the stop signals at their defaults, whatever this
  // test process does with them.
  sigset_t none, stops;
  sigemptyset(&none);
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &stops);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> words = {CliProgram()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int rc;
  {
    std::lock_guard<std::mutex> lock(spawnMutex);
    TSpawnLimits limits(start.MaxFileSize);
    rc = posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("cannot start " + CliProgram());
  }
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  reader_ = std::thread(&TCliProcess::Read, this, out[0], err[0]);
}

TCliProcess::~TCliProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(30));
  }
  reader_.join();
  if (pidFd_ >= 0) close(pidFd_);
}

void TCliProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::optional<int> TCliProcess::Wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  pollfd p{pidFd_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  int status = 0;
  if (wait4(pid_, &status, 0, &usage_) != pid_) return std::nullopt;
  pid_ = -1;
  {
    // What the process wrote before it ended is all read.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_; });
  }
  if (WIFSIGNALED(status)) {
    termSignal_ = WTERMSIG(status);
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

double TCliProcess::CpuSeconds() const {
  return usage_.ru_utime.tv_sec + usage_.ru_stime.tv_sec + (usage_.ru_utime.tv_usec + usage_.ru_stime.tv_usec) / 1e6;
}

void TCliProcess::Read(int outFd, int errFd) {
  int fds[2] = {outFd, errFd};
  int open = 2;
  while (open > 0) {
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i], buf, sizeof buf);
      if (n <= 0) {
        close(fds[i]);
        fds[i] = -1;
        --open;
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      (i == 0 ? out_ : err_).append(buf, static_cast<size_t>(n));
      changed_.notify_all();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool TCliProcess::WaitFor(const std::string& stream, const std::string& text, std::chrono::milliseconds timeout,
                          size_t lines) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto found = [&] {
    const std::string& s = stream == "out" ? out_ : err_;
    if (lines) return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')) >= lines;
    return s.find(text) != std::string::npos;
  };
  changed_.wait_for(lock, timeout, [&] { return found() || closed_; });
  return found();
}

bool TCliProcess::WaitForOut(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor("out", text, timeout);
}
bool TCliProcess::WaitForErr(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor("err", text, timeout);
}
bool TCliProcess::WaitForOutLines(size_t lines, std::chrono::milliseconds timeout) {
  return WaitFor("out", "", timeout, lines);
}

std::string TCliProcess::Out() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return out_;
}

std::string TCliProcess::Err() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return err_;
}

TCliRun RunCliProgram(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  TCliProcess p(args);
  TCliRun run;
  run.Status = p.Wait(timeout).value_or(-1);
  run.Out = p.Out();
  run.Err = p.Err();
  return run;
}

std::vector<std::string> SplitColumns(const std::string& row) {
  std::vector<std::string> cells;
  size_t at = row.find_first_not_of(' ');
  while (at != std::string::npos) {
    size_t end = row.find("  ", at);
    cells.push_back(row.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : row.find_first_not_of(' ', end);
  }
  return cells;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
