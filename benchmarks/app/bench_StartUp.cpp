// From process start to the first value shown: the program file is started
// on a fresh home folder (offscreen) and timed until its program log notes
// the first value a view has drawn; then it is terminated.
//   BM_StartUp/0  the demo configuration (a loop of three simulated
//                 instruments, scanned before polling starts)
//   BM_StartUp/1  a configuration of one simulated instrument
// Both are given by "/C:"; a start without one shows the start-up wizard.

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/DemoConfig.h"
#include "support/ProgramProcess.h"
#include "support/SimulatedConfig.h"

namespace fs = std::filesystem;

namespace {

bool LogHas(const fs::path& log, const std::string& line) {
  std::ifstream in(log);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

void BM_StartUp(benchmark::State& state) {
  const bool configured = state.range(0) == 1;
  for (auto _ : state) {
    std::string t = (fs::temp_directory_path() / "vindrel-bench-XXXXXX").string();
    const fs::path home = mkdtemp(t.data());
    const fs::path data = home / "Documents" / "zentavovindrel";
    std::vector<std::string> args = DemoConfigArgs(data);
    if (configured) {
      std::ofstream(data / "Configurations" / "kiln.cfg") << SimulatedConfig;
      args = {"/C:kiln"};
    }
    const fs::path log = data / "Program.log.txt";

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartProgramProcess(ZENTAVOVINDREL_EXE, home, args);
    bool shown = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
      if (LogHas(log, "first value shown")) {
        shown = true;
        break;
      }
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    fs::remove_all(home);
    if (!shown) {
      state.SkipWithError("no value shown within 60 s");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
