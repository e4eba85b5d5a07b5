#pragma once
// Starts the program file as the operator starts it, on a home folder of its
// own and without a display (offscreen). Shared by the tests and the
// benchmark that run the real program.

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// The child's output goes to `output` (created), or nowhere when it is empty.
inline pid_t StartProgramProcess(const std::filesystem::path& exe, const std::filesystem::path& home,
                                 const std::vector<std::string>& args, const std::filesystem::path& output = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool drop = false;
    for (const char* name : {"HOME=", "XDG_DOCUMENTS_DIR=", "XDG_CONFIG_HOME=", "QT_QPA_PLATFORM=", "DISPLAY=",
                             "WAYLAND_DISPLAY="})
      drop = drop || v.rfind(name, 0) == 0;
    if (!drop) env.push_back(v);
  }
  env.push_back("HOME=" + home.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStore{exe.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = output.empty() ? std::string("/dev/null") : output.string();

  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}
