#pragma once
// A real Mosquitto broker for the tests, on 127.0.0.1 and a free port, and
// a subscriber that records what arrives. The broker keeps its sessions in
// a folder of its own, so it can be stopped and started again without the
// subscriber missing what was published in between.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mqtt {
class async_client;
class token;
}

class TMosquitto {
public:
  // The broker program on PATH (or in /usr/sbin, where Debian puts it); empty when missing.
  static std::string Program();
  // extraConfig: more lines of its configuration.
  explicit TMosquitto(std::string extraConfig = "allow_anonymous true\n");
  ~TMosquitto();
  void Start();  // returns once it accepts connections
  void Stop();   // SIGTERM, saves its sessions
  int Port() const { return port_; }
  std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
  const std::string& Folder() const { return folder_; }

private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

struct TReceived {
  std::string Topic, Payload;
  bool Retained = false;
};

class TSubscriber {
public:
  // Subscribes to `filter` at QoS 1 in a session the broker keeps.
  TSubscriber(const std::string& url, const std::string& filter, const std::string& clientId = "test-subscriber");
  ~TSubscriber();
  // Waits (generously) until pred holds for what arrived; false on time-out.
  bool WaitFor(const std::function<bool(const std::vector<TReceived>&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  std::vector<TReceived> Received();
  // The messages of one topic, in arrival order.
  std::vector<std::string> Payloads(const std::string& topic);

private:
  std::vector<std::shared_ptr<mqtt::token>> tokens_;
  std::unique_ptr<mqtt::async_client> client_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<TReceived> received_;
};

// Skips the test when the broker program is missing.
#define SKIP_WITHOUT_MOSQUITTO()                                                        \
  if (TMosquitto::Program().empty()) GTEST_SKIP() << "mosquitto is not installed (Debian package mosquitto)"
