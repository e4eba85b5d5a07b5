#pragma once
// The connection to the message broker and the queue in front of it.
//
// Publish never waits for the network: it puts the message into a bounded
// queue (when full, the oldest message is dropped and counted) and a sender
// thread hands the queue to the client library while it is connected. The
// library's own threads send, reconnect (backing off up to 30 s) and keep
// the few messages already handed over when the connection drops.
//
// Retained messages are kept per topic and sent again at every connect, so
// a broker that lost them gets them back; an empty one clears its topic.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class EMqttError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TMqttOptions {
  std::string Url;  // mqtt://host[:1883] or mqtts://host[:8883]
  std::string ClientId;
  std::string BaseTopic;
  int Qos = 1;  // 0 or 1
  std::size_t MaxBuffered = 100000;
  std::string Username, Password;
  std::string CaFile;  // mqtts: the authorities to trust; empty for the system's
};

// The broker named by a URL; throws EMqttError naming what is wrong.
struct TMqttAddress {
  bool Tls = false;
  std::string Host;
  int Port = 0;
  std::string ServerUri() const;  // the library's form (tcp:// or ssl://)
  std::string Text() const { return Host + ":" + std::to_string(Port); }
};
TMqttAddress ParseMqttUrl(const std::string& url);

// This host's name, for client identifiers.
std::string MqttHostName();

enum class TMqttState { Connecting, Online, Offline, Stopped };

class TMqttPublisher {
public:
  // Starts connecting at once; throws EMqttError for options it cannot use.
  explicit TMqttPublisher(TMqttOptions options);
  // Stop(StopTimeout).
  ~TMqttPublisher();
  TMqttPublisher(const TMqttPublisher&) = delete;
  TMqttPublisher& operator=(const TMqttPublisher&) = delete;

  static constexpr std::chrono::milliseconds StopTimeout{2000};
  // Messages handed to the library and not yet confirmed, at most.
  static constexpr int InFlightWindow = 1000;

  // Thread-safe and non-blocking.
  void Publish(std::string topic, std::string payload);
  void PublishRetained(std::string topic, std::string payload);

  // Sends what is queued for up to `timeout` while connected, publishes
  // "offline" and disconnects; what is left is dropped and reported. Later
  // publishing is ignored. Bounded in time whatever the network does.
  void Stop(std::chrono::milliseconds timeout = StopTimeout);

  const TMqttOptions& Options() const { return options_; }
  const TMqttAddress& Address() const { return address_; }
  std::string StatusTopic() const;
  TMqttState State() const;
  long long Dropped() const;      // since the start
  std::size_t Queued() const;     // waiting in the queue
  long long Delivered() const;    // confirmed by the library
  // One line for a status bar: "MQTT: online", "MQTT: offline (3 dropped)".
  std::string StateText() const;
  // What the operator must be told since the last call, oldest first, for
  // the owner to show on its own thread: once when the broker cannot be
  // reached or the connection is lost, once when it is back (with the
  // messages dropped in between), and at the stop when messages were left.
  std::vector<std::string> TakeReports();

private:
  class TClient;
  void SenderLoop();
  void Connected();
  void ConnectionLost(const std::string& cause);
  void ConnectFailed(int code);
  void Confirmed();
  void Disconnected();

  const TMqttOptions options_;
  const TMqttAddress address_;
  std::unique_ptr<TClient> client_;

  mutable std::mutex m_;
  std::condition_variable wake_, drained_;
  std::deque<std::pair<std::string, std::string>> queue_;
  std::map<std::string, std::string> retained_;
  std::set<std::string> retainedDue_;  // topics of retained_ to send
  std::vector<std::string> reports_;
  TMqttState state_ = TMqttState::Connecting;
  bool statusDue_ = false;
  bool stopping_ = false;
  bool outageTold_ = false;  // the current outage was reported
  bool disconnected_ = false;
  bool senderIdle_ = false;   // waiting for work
  bool stopWaiting_ = false;  // Stop waits for the confirmations
  int inFlight_ = 0;
  long long dropped_ = 0, droppedInOutage_ = 0, delivered_ = 0;
  std::thread sender_;
};
