#include "support/Mosquitto.h"

#include <mqtt/async_client.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <filesystem>

namespace {

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::string TMosquitto::Program() {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin";
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string candidate = path.substr(start, end - start) + "/mosquitto";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

TMosquitto::TMosquitto(std::string extraConfig) {
  char templ[] = "/tmp/vindrel-mosquitto-XXXXXX";
  if (!::mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  folder_ = templ;
  port_ = FreePort();
  std::ofstream(folder_ + "/mosquitto.conf") << "listener " << port_ << " 127.0.0.1\n"
                                             << "persistence true\npersistence_location " << folder_ << "/\n"
                                             << "log_dest file " << folder_ << "/mosquitto.log\n"
                                             << extraConfig;
  // Started as root, it would switch to its own user, who cannot write here.
  if (const passwd* pw = ::getpwuid(::geteuid())) std::ofstream(folder_ + "/mosquitto.conf", std::ios::app) << "user " << pw->pw_name << "\n";
  Start();
}

TMosquitto::~TMosquitto() {
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void TMosquitto::Start() {
  const std::string program = Program(), config = folder_ + "/mosquitto.conf";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-c"), const_cast<char*>(config.c_str()),
                  nullptr};
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
  if (pid_ == 0) {
    // Ends with the test, even one that crashed; and keeps ctest's output
    // pipe free, which ctest would wait for.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  for (int i = 0; i < 500; ++i) {
    if (Accepts(port_)) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("mosquitto ended at its start; see " + folder_ + "/mosquitto.log");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("mosquitto does not accept connections");
}

void TMosquitto::Stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

TSubscriber::TSubscriber(const std::string& url, const std::string& filter, const std::string& clientId) {
  std::string uri = url;
  uri.replace(0, uri.find("://"), "tcp");
  client_ = std::make_unique<mqtt::async_client>(uri, clientId);
  client_->set_message_callback([this](mqtt::const_message_ptr msg) {
    {
      std::lock_guard lock(m_);
      received_.push_back({msg->get_topic(), msg->to_string(), msg->is_retained()});
    }
    cv_.notify_all();
  });
  mqtt::connect_options o;
  o.set_clean_session(false);
  o.set_automatic_reconnect(1, 2);
  tokens_.push_back(client_->connect(o));
  tokens_.back()->wait();
  tokens_.push_back(client_->subscribe(filter, 1));
  tokens_.back()->wait();
}

TSubscriber::~TSubscriber() {
  try {
    tokens_.push_back(client_->disconnect());
    tokens_.back()->wait_for(std::chrono::seconds(2));
  } catch (const mqtt::exception&) {
  }
  // The library may still be signalling a token it completed: the tokens
  // go only after the client (whose end waits for that).
  client_.reset();
}

bool TSubscriber::WaitFor(const std::function<bool(const std::vector<TReceived>&)>& pred,
                          std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_);
  return cv_.wait_for(lock, timeout, [&] { return pred(received_); });
}

std::vector<TReceived> TSubscriber::Received() {
  std::lock_guard lock(m_);
  return received_;
}

std::vector<std::string> TSubscriber::Payloads(const std::string& topic) {
  std::lock_guard lock(m_);
  std::vector<std::string> out;
  for (const TReceived& r : received_)
    if (r.Topic == topic) out.push_back(r.Payload);
  return out;
}
