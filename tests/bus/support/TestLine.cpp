#include "TestLine.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "serial/SerialPortMap.h"
#include "serial/ThreadAccess.h"

bool WaitUntil(const std::function<bool()>& pred, uint32_t timeoutMs) {
  TWin32Event never("", true, false);
  const uint32_t start = TimeGetTime();
  while (!pred()) {
    if (TimeGetTime() - start >= timeoutMs) return pred();
    // Serves queued UI calls while it waits.
    WaitForAny({&never}, 2);
  }
  return true;
}

TTempDir::TTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vindrel-bus-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl + "/";
}

TTempDir::~TTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadTextFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> ReadLines(const std::string& fileName) {
  std::vector<std::string> lines;
  std::istringstream in(ReadTextFile(fileName));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------- pty instrument

TPtyInstrument::TPtyInstrument() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
  termios t;
  tcgetattr(master_, &t);
  cfmakeraw(&t);
  tcsetattr(master_, TCSANOW, &t);
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  thread_ = std::thread(&TPtyInstrument::Run, this);
}

TPtyInstrument::~TPtyInstrument() {
  Stop();
  close(stopFd_);
  if (master_ >= 0) close(master_);
  close(slave_);
}

void TPtyInstrument::Stop() {
  if (!thread_.joinable()) return;
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(stopFd_, &one, sizeof one);
  thread_.join();
}

void TPtyInstrument::HangUp() {
  Stop();
  close(master_);
  master_ = -1;
}

void TPtyInstrument::AssignPort(int number) { TSerialPortMap::Assign(number, slavePath_); }

void TPtyInstrument::SetScript(TScript script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

void TPtyInstrument::SetFraming(TFraming framing) {
  std::lock_guard<std::mutex> lock(mutex_);
  framing_ = std::move(framing);
}

void TPtyInstrument::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
    }
  }
}

std::vector<TPtyInstrument::TRequest> TPtyInstrument::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t TPtyInstrument::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

bool TPtyInstrument::WaitForRequests(size_t n, uint32_t timeoutMs) const {
  return WaitUntil([&] { return RequestCount() >= n; }, timeoutMs);
}

void TPtyInstrument::Run() {
  std::string buffer;
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    if (!(fds[0].revents & POLLIN)) {
      // The slave side is closed between opens (POLLHUP): wait a little.
      poll(nullptr, 0, 2);
      continue;
    }
    char chunk[512];
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n <= 0) continue;
    buffer.append(chunk, static_cast<size_t>(n));
    TFraming framing;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      framing = framing_;
    }
    for (;;) {
      std::string request;
      if (framing) {
        const size_t length = framing(buffer);
        if (length == std::string::npos) break;
        request = buffer.substr(0, length);
        buffer.erase(0, length);
      } else {
        const size_t end = buffer.find(endChar_.load());
        if (end == std::string::npos) break;
        request = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        // The line's wake-up characters and empty lines ask for nothing.
        while (!request.empty() && (request.front() == '\r' || request.front() == '\n')) request.erase(0, 1);
      }
      if (request.empty()) continue;
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back({request, std::chrono::steady_clock::now(), std::nullopt});
        if (script_) answer = script_(request);
      }
      if (!answer.empty()) {
        SleepMs(answerDelayMs_);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.back().AnsweredAt = std::chrono::steady_clock::now();
        }
        Write(answer);
      }
    }
  }
}
