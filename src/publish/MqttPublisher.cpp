#include "publish/MqttPublisher.h"

#include <mqtt/async_client.h>

#include <unistd.h>

#include <charconv>
#include <utility>

#include "publish/MqttMessages.h"

#if defined(__SANITIZE_THREAD__)
// The client library is not built for the sanitizer: the reference counts
// of its tokens, changed inside it, look unordered to it. And it signals a
// token's completion after letting go of the token's lock, so a thread that
// waited may free the token while the signal is under way. Its C layer, also
// uninstrumented, reads a freed string while it reconnects after an outage.
// Not ours to mend.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpaho-mqttpp3.so\n"
         "race:libpaho-mqtt3as.so\n";
}
#endif

TMqttAddress ParseMqttUrl(const std::string& url) {
  TMqttAddress a;
  std::string_view rest = url;
  if (rest.starts_with("mqtt://") || rest.starts_with("tcp://")) {
    rest.remove_prefix(rest.find("//") + 2);
  } else if (rest.starts_with("mqtts://") || rest.starts_with("ssl://")) {
    rest.remove_prefix(rest.find("//") + 2);
    a.Tls = true;
  } else {
    throw EMqttError("MQTT URL \"" + url + "\": it must begin with mqtt:// or mqtts://");
  }
  if (const size_t slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
  a.Port = a.Tls ? 8883 : 1883;
  if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']', colon) == rest.npos) {
    const std::string_view port = rest.substr(colon + 1);
    int n = 0;
    const auto r = std::from_chars(port.data(), port.data() + port.size(), n);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || n < 1 || n > 65535)
      throw EMqttError("MQTT URL \"" + url + "\": the port must be a number from 1 to 65535");
    a.Port = n;
    rest = rest.substr(0, colon);
  }
  if (rest.empty()) throw EMqttError("MQTT URL \"" + url + "\": no host");
  a.Host = std::string(rest);
  return a;
}

std::string MqttHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

std::string TMqttAddress::ServerUri() const { return (Tls ? "ssl://" : "tcp://") + Host + ":" + std::to_string(Port); }

namespace {

// Why a connection attempt failed, in plain words.
std::string ConnectFailureText(int code, bool tls) {
  switch (code) {
    case 1: return "the broker refused the protocol version";
    case 2: return "the broker refused the client identifier";
    case 3: return "the broker is unavailable";
    case 4: return "the broker refused the user name or password";
    case 5: return "the broker refused the login (not authorised)";
    default:
      return tls ? "no connection (broker down or unreachable, or the TLS handshake failed)"
                 : "no connection (broker down or unreachable)";
  }
}

}  // namespace

// The library's client and the listeners of its calls.
class TMqttPublisher::TClient {
public:
  TClient(TMqttPublisher& owner)
      : connectListener(owner), disconnectListener(owner), publishListener(owner),
        client(owner.address_.ServerUri(), owner.options_.ClientId, Buffering(), nullptr) {}

  static mqtt::create_options Buffering() {
    // Only what the sender has handed over waits in the library while the
    // connection is down; the publisher's queue holds the rest.
    mqtt::create_options o(MQTTVERSION_3_1_1);
    o.set_send_while_disconnected(true, true);
    o.set_max_buffered_messages(InFlightWindow + 2);
    o.set_delete_oldest_messages(true);
    return o;
  }

  struct TConnectListener : mqtt::iaction_listener {
    explicit TConnectListener(TMqttPublisher& o) : owner(o) {}
    void on_success(const mqtt::token&) override {}
    void on_failure(const mqtt::token& t) override { owner.ConnectFailed(t.get_return_code()); }
    TMqttPublisher& owner;
  };
  struct TDisconnectListener : mqtt::iaction_listener {
    explicit TDisconnectListener(TMqttPublisher& o) : owner(o) {}
    void on_success(const mqtt::token&) override { owner.Disconnected(); }
    void on_failure(const mqtt::token&) override { owner.Disconnected(); }
    TMqttPublisher& owner;
  };
  struct TPublishListener : mqtt::iaction_listener {
    explicit TPublishListener(TMqttPublisher& o) : owner(o) {}
    void on_success(const mqtt::token&) override { owner.Confirmed(); }
    void on_failure(const mqtt::token&) override { owner.Confirmed(); }
    TMqttPublisher& owner;
  };

  // Declared first: the client's threads may call them until it is gone.
  TConnectListener connectListener;
  TDisconnectListener disconnectListener;
  TPublishListener publishListener;
  mqtt::async_client client;
};

TMqttPublisher::TMqttPublisher(TMqttOptions options)
    : options_(std::move(options)), address_(ParseMqttUrl(options_.Url)) {
  if (options_.Qos < 0 || options_.Qos > 1) throw EMqttError("MQTT QoS must be 0 or 1");
  if (options_.ClientId.empty()) throw EMqttError("MQTT client identifier is empty");
  if (options_.MaxBuffered < 1) throw EMqttError("MQTT buffer limit must be at least 1");
  try {
    client_ = std::make_unique<TClient>(*this);
  } catch (const mqtt::exception& e) {
    throw EMqttError("MQTT client for " + address_.Text() + ": " + e.what());
  }
  mqtt::async_client& c = client_->client;
  c.set_connected_handler([this](const std::string&) { Connected(); });
  c.set_connection_lost_handler([this](const std::string& cause) { ConnectionLost(cause); });

  mqtt::connect_options o;
  o.set_clean_session(false);  // the broker and the library keep QoS 1 messages across a reconnect
  o.set_automatic_reconnect(1, 30);
  o.set_keep_alive_interval(20);
  o.set_connect_timeout(10);
  o.set_max_inflight(InFlightWindow);
  o.set_will(mqtt::will_options(StatusTopic(), std::string(MqttOffline), 1, true));
  if (!options_.Username.empty()) o.set_user_name(options_.Username);
  if (!options_.Password.empty()) o.set_password(options_.Password);
  if (address_.Tls) {
    mqtt::ssl_options ssl;
    // Without a file of its own the system's authorities are trusted.
    if (!options_.CaFile.empty()) ssl.set_trust_store(options_.CaFile);
    ssl.set_verify(true);
    o.set_ssl(ssl);
  }
  sender_ = std::thread([this] { SenderLoop(); });
  try {
    c.connect(o, nullptr, client_->connectListener);
  } catch (const mqtt::exception& e) {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    wake_.notify_all();
    sender_.join();
    throw EMqttError("MQTT connection to " + address_.Text() + ": " + e.what());
  }
}

TMqttPublisher::~TMqttPublisher() {
  Stop();
  // Its threads call back into members declared after it.
  client_.reset();
}

std::string TMqttPublisher::StatusTopic() const {
  std::string base = options_.BaseTopic;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? std::string("$status") : base + "/$status";
}

void TMqttPublisher::Publish(std::string topic, std::string payload) {
  bool wake;
  {
    std::lock_guard lock(m_);
    if (stopping_) return;
    if (queue_.size() >= options_.MaxBuffered) {
      queue_.pop_front();
      ++dropped_;
      ++droppedInOutage_;
    }
    queue_.emplace_back(std::move(topic), std::move(payload));
    wake = senderIdle_ && state_ == TMqttState::Online;
  }
  // A sender at work takes this one with its next batch; an offline one
  // is woken by the connection.
  if (wake) wake_.notify_one();
}

void TMqttPublisher::PublishRetained(std::string topic, std::string payload) {
  {
    std::lock_guard lock(m_);
    if (stopping_) return;
    auto [it, added] = retained_.try_emplace(topic, payload);
    if (!added && it->second == payload) return;
    it->second = std::move(payload);
    retainedDue_.insert(std::move(topic));
  }
  wake_.notify_one();
}

void TMqttPublisher::SenderLoop() {
  struct TOut {
    std::string Topic, Payload;
    bool Retained;
  };
  std::vector<TOut> batch;
  std::unique_lock lock(m_);
  for (;;) {
    senderIdle_ = true;
    wake_.wait(lock, [this] {
      return stopping_ || (state_ == TMqttState::Online && inFlight_ < InFlightWindow &&
                           (statusDue_ || !retainedDue_.empty() || !queue_.empty()));
    });
    senderIdle_ = false;
    if (stopping_) return;
    // What the window has room for, taken in one go: the lock is held
    // briefly and the library is called without it.
    batch.clear();
    if (statusDue_) {
      statusDue_ = false;
      batch.push_back({StatusTopic(), MqttOnline, true});
    }
    while (!retainedDue_.empty() && inFlight_ + static_cast<int>(batch.size()) < InFlightWindow) {
      const auto it = retained_.find(*retainedDue_.begin());
      retainedDue_.erase(retainedDue_.begin());
      batch.push_back({it->first, it->second, true});
      // A cleared topic is cleared once.
      if (it->second.empty()) retained_.erase(it);
    }
    while (!queue_.empty() && inFlight_ + static_cast<int>(batch.size()) < InFlightWindow) {
      batch.push_back({std::move(queue_.front().first), std::move(queue_.front().second), false});
      queue_.pop_front();
    }
    inFlight_ += static_cast<int>(batch.size());
    lock.unlock();
    size_t sent = 0;
    try {
      for (; sent < batch.size(); ++sent) {
        TOut& m = batch[sent];
        client_->client.publish(mqtt::make_message(std::move(m.Topic), m.Payload, m.Retained ? 1 : options_.Qos,
                                                   m.Retained),
                                nullptr, client_->publishListener);
      }
    } catch (const mqtt::exception&) {
      // The library is full while the connection drops: the rest goes back
      // to the front and waits for the reconnect.
    }
    lock.lock();
    if (sent < batch.size()) {
      inFlight_ -= static_cast<int>(batch.size() - sent);
      for (size_t i = batch.size(); i-- > sent;) {
        TOut& m = batch[i];
        if (m.Retained && m.Payload == MqttOnline && m.Topic == StatusTopic()) {
          statusDue_ = true;
        } else if (m.Retained) {
          retained_.try_emplace(m.Topic, m.Payload);  // a newer one stays
          retainedDue_.insert(m.Topic);
        } else {
          queue_.emplace_front(std::move(m.Topic), std::move(m.Payload));
        }
      }
      wake_.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
}

void TMqttPublisher::Connected() {
  {
    std::lock_guard lock(m_);
    state_ = TMqttState::Online;
    statusDue_ = true;
    for (const auto& [topic, payload] : retained_) retainedDue_.insert(topic);
    // Confirmations of messages from before the drop may never come.
    inFlight_ = 0;
    if (outageTold_) {
      std::string text = "MQTT: connected again to " + address_.Text();
      if (droppedInOutage_)
        text += "; " + std::to_string(droppedInOutage_) + " messages dropped while it was unreachable";
      reports_.push_back(std::move(text));
    }
    outageTold_ = false;
    droppedInOutage_ = 0;
  }
  wake_.notify_all();
  drained_.notify_all();
}

void TMqttPublisher::ConnectionLost(const std::string& cause) {
  {
    std::lock_guard lock(m_);
    state_ = TMqttState::Offline;
    if (!outageTold_ && !stopping_)
      reports_.push_back("MQTT: connection to " + address_.Text() + " lost" + (cause.empty() ? "" : ": " + cause) +
                         "; messages are kept until it is back (at most " + std::to_string(options_.MaxBuffered) +
                         ")");
    outageTold_ = true;
    droppedInOutage_ = 0;
  }
  drained_.notify_all();
}

void TMqttPublisher::ConnectFailed(int code) {
  {
    std::lock_guard lock(m_);
    state_ = TMqttState::Offline;
    if (!outageTold_ && !stopping_)
      reports_.push_back("MQTT: cannot connect to " + address_.Text() + ": " +
                         ConnectFailureText(code, address_.Tls) +
                         "; retrying, messages are kept until it is there (at most " +
                         std::to_string(options_.MaxBuffered) + ")");
    outageTold_ = true;
  }
  drained_.notify_all();
}

void TMqttPublisher::Confirmed() {
  bool windowFull, stopWaits;
  {
    std::lock_guard lock(m_);
    windowFull = inFlight_ >= InFlightWindow;
    if (inFlight_ > 0) --inFlight_;
    ++delivered_;
    stopWaits = stopWaiting_;
  }
  // Wake-ups cost as much as sending: only who waits for this one.
  if (windowFull) wake_.notify_one();
  if (stopWaits) drained_.notify_all();
}

void TMqttPublisher::Disconnected() {
  {
    std::lock_guard lock(m_);
    disconnected_ = true;
  }
  drained_.notify_all();
}

std::vector<std::string> TMqttPublisher::TakeReports() {
  std::lock_guard lock(m_);
  return std::exchange(reports_, {});
}

void TMqttPublisher::Stop(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(m_);
  if (!sender_.joinable()) return;
  stopWaiting_ = true;
  // Drain while connected; an unreachable broker is not waited for.
  drained_.wait_until(lock, deadline, [this] {
    return state_ != TMqttState::Online || (queue_.empty() && retainedDue_.empty() && !statusDue_ && inFlight_ == 0);
  });
  stopping_ = true;
  const long long left = static_cast<long long>(queue_.size());
  const bool online = state_ == TMqttState::Online;
  queue_.clear();
  dropped_ += left;
  state_ = TMqttState::Stopped;
  lock.unlock();
  wake_.notify_all();
  sender_.join();

  // The library's tokens are not waited on: one may be destroyed while its
  // completion still signals. Its listeners tell this publisher instead.
  mqtt::async_client& c = client_->client;
  lock.lock();
  try {
    if (online) {
      // A clean disconnect sends no last will: say it ourselves.
      const long long before = delivered_;
      lock.unlock();
      c.publish(mqtt::make_message(StatusTopic(), std::string(MqttOffline), 1, true), nullptr,
                client_->publishListener);
      lock.lock();
      drained_.wait_until(lock, deadline, [&] { return delivered_ > before; });
    }
    const auto rest = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{});
    lock.unlock();
    c.disconnect(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(rest).count()), nullptr,
                 client_->disconnectListener);
    lock.lock();
    drained_.wait_until(lock, deadline + std::chrono::milliseconds(100), [this] { return disconnected_; });
  } catch (const mqtt::exception&) {
    // Not connected: nothing to end.
    if (!lock.owns_lock()) lock.lock();
  }
  if (left)
    reports_.push_back("MQTT: " + std::to_string(left) + " messages not sent to " + address_.Text() + " at the stop");
}

TMqttState TMqttPublisher::State() const {
  std::lock_guard lock(m_);
  return state_;
}

long long TMqttPublisher::Dropped() const {
  std::lock_guard lock(m_);
  return dropped_;
}

std::size_t TMqttPublisher::Queued() const {
  std::lock_guard lock(m_);
  return queue_.size();
}

long long TMqttPublisher::Delivered() const {
  std::lock_guard lock(m_);
  return delivered_;
}

std::string TMqttPublisher::StateText() const {
  std::lock_guard lock(m_);
  std::string text = "MQTT: ";
  switch (state_) {
    case TMqttState::Connecting: text += "connecting to " + address_.Text(); break;
    case TMqttState::Online: text += "online"; break;
    case TMqttState::Offline: text += address_.Text() + " unreachable, " + std::to_string(queue_.size()) + " queued"; break;
    case TMqttState::Stopped: text += "stopped"; break;
  }
  if (dropped_) text += " (" + std::to_string(dropped_) + " dropped)";
  return text;
}
