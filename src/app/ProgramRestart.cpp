#include "app/ProgramRestart.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

extern char** environ;

namespace {

struct TState {
  std::mutex lock;
  bool installed = false;
  TRestartCommand command;
  std::function<void()> shutDown;
  TProgramRestart::TLauncher launcher;
  std::function<void(int)> exit;
};

TState& state() {
  static TState s;
  return s;
}

}  // namespace

void TProgramRestart::Install(TRestartCommand command, std::function<void()> shutDown) {
  std::lock_guard<std::mutex> l(state().lock);
  state().installed = true;
  state().command = std::move(command);
  state().shutDown = std::move(shutDown);
}

void TProgramRestart::Uninstall() {
  std::lock_guard<std::mutex> l(state().lock);
  state().installed = false;
  state().command = {};
  state().shutDown = nullptr;
}

bool TProgramRestart::Installed() {
  std::lock_guard<std::mutex> l(state().lock);
  return state().installed;
}

void TProgramRestart::SetLauncher(TLauncher launcher) {
  std::lock_guard<std::mutex> l(state().lock);
  state().launcher = std::move(launcher);
}

void TProgramRestart::SetExit(std::function<void(int)> exit) {
  std::lock_guard<std::mutex> l(state().lock);
  state().exit = std::move(exit);
}

void TProgramRestart::Restart() {
  TRestartCommand command;
  std::function<void()> shutDown;
  TLauncher launcher;
  std::function<void(int)> exit;
  {
    std::lock_guard<std::mutex> l(state().lock);
    if (!state().installed) return;
    command = state().command;
    shutDown = state().shutDown;
    launcher = state().launcher ? state().launcher : TLauncher(&TProgramRestart::Launch);
    exit = state().exit;
  }
  // Polling and recording stop and the line closes before the new process
  // asks for the same port.
  if (shutDown) shutDown();
  std::string error;
  if (!launcher(command, error))
    throw std::runtime_error("The program could not be started again (" + command.Program + "): " + error);
  if (exit) {
    exit(1);
    return;
  }
  std::fflush(nullptr);
  std::_Exit(1);
}

bool TProgramRestart::Launch(const TRestartCommand& command, std::string& error) {
  std::vector<std::string> args{command.Program};
  args.insert(args.end(), command.Arguments.begin(), command.Arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!command.Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.Folder.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, command.Program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) error = std::strerror(rc);
  return rc == 0;
}
