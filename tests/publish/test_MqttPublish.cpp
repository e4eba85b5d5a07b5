// The publisher and the track-list sink against a real Mosquitto broker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

#include "publish/MqttPublisher.h"
#include "publish/MqttTrackSink.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "support/Mosquitto.h"

using namespace std::chrono_literals;

namespace {

class MqttPublish : public ::testing::Test {
protected:
  void SetUp() override {
    SKIP_WITHOUT_MOSQUITTO();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    broker_ = std::make_unique<TMosquitto>();
    list_.SetCaption("Line 1");
    list_.SetListCount(1);
    TTracks& set = Set();
    set.SetCaption("Sensor/1");
    set.SetTrackCount(2);
    set.SetTrackName(0, "Temperature");
    set.SetTrackName(1, "Internal");
    set.SetScaleStr(0, "°C");
    set.SetScaleStr(1, "°C");
  }

  TTracks& Set() { return *list_.Sets(0); }

  TMqttOptions Options(std::size_t maxBuffered = 100000) {
    TMqttOptions o;
    o.Url = broker_->Url();
    o.ClientId = "test-publisher";
    o.BaseTopic = "vt";
    o.MaxBuffered = maxBuffered;
    return o;
  }

  std::unique_ptr<TMqttPublisher> Start(TMqttOptions o) { return std::make_unique<TMqttPublisher>(std::move(o)); }

  // Everything told so far.
  std::vector<std::string> Reports(TMqttPublisher& p) {
    for (std::string& r : p.TakeReports()) reports_.push_back(std::move(r));
    return reports_;
  }

  static bool WaitState(const TMqttPublisher& p, TMqttState state) {
    for (int i = 0; i < 2000 && p.State() != state; ++i) std::this_thread::sleep_for(10ms);
    return p.State() == state;
  }

  // One entry of both tracks at second `n` of the day.
  void Add(float a, float b, int n) {
    const float values[] = {a, b};
    Set().AddEntry(values, EncodeDateTime({2027, 1, 1, 12, 0, 0, 0}) + n / 86400.0);
  }

  std::unique_ptr<TMosquitto> broker_;
  TTrackList list_;
  std::vector<std::string> reports_;
};

size_t CountOf(const std::vector<TReceived>& r, const std::string& topic) {
  return std::count_if(r.begin(), r.end(), [&](const TReceived& m) { return m.Topic == topic; });
}

}  // namespace

TEST_F(MqttPublish, TopicsPayloadsAndRetainedTopics) {
  TSubscriber sub(broker_->Url(), "vt/#");
  auto publisher = Start(Options());
  {
    TMqttTrackSink sink(list_, *publisher, false,
                        [](const TTracks&) { return TMqttDeviceInfo{"QJ", "QJPX5", "1", "1234", "2.07", "°C"}; });
    Add(812.4f, 50.5f, 0);   // alarm high on the first track
    Add(-999.9f, 50.0f, 1);  // an instrument error code
    ASSERT_TRUE(sub.WaitFor([](const auto& r) { return CountOf(r, "vt/Line 1/Sensor_1/Internal") == 2; }));
    publisher->Stop();
  }
  EXPECT_EQ(sub.Payloads("vt/Line 1/Sensor_1/Temperature"),
            (std::vector<std::string>{
                R"({"t":"2027-01-01T12:00:00.000+00:00","v":812.4,"unit":"°C","alarm":"Alarm High"})",
                R"({"t":"2027-01-01T12:00:01.000+00:00","v":null,"err":"EEEE","unit":"°C"})"}));
  EXPECT_EQ(sub.Payloads("vt/Line 1/Sensor_1/Internal").front(),
            R"({"t":"2027-01-01T12:00:00.000+00:00","v":50.5,"unit":"°C"})");
  EXPECT_EQ(sub.Payloads("vt/$status"), (std::vector<std::string>{"online", "offline"}));

  // A late subscriber gets the retained topics.
  TSubscriber late(broker_->Url(), "vt/#", "late-subscriber");
  ASSERT_TRUE(late.WaitFor([](const auto& r) { return r.size() >= 2; }, 5s));
  std::this_thread::sleep_for(200ms);
  const auto retained = late.Received();
  ASSERT_EQ(retained.size(), 2u);
  for (const TReceived& m : retained) {
    EXPECT_TRUE(m.Retained) << m.Topic;
    if (m.Topic == "vt/$status") EXPECT_EQ(m.Payload, "offline");
    else {
      EXPECT_EQ(m.Topic, "vt/Line 1/Sensor_1/$info");
      EXPECT_EQ(m.Payload,
                R"({"family":"QJ","type":"QJPX5","address":"1","serial":"1234","firmware":"2.07","unit":"°C"})");
    }
  }
}

TEST_F(MqttPublish, PerSetMessagesAndACaptionThatMoves) {
  TSubscriber sub(broker_->Url(), "vt/#");
  auto publisher = Start(Options());
  TMqttTrackSink sink(list_, *publisher, true);
  Add(50.0f, 55.0f, 0);
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return CountOf(r, "vt/Line 1/Sensor_1") == 1; }));
  EXPECT_EQ(sub.Payloads("vt/Line 1/Sensor_1").front(),
            R"({"t":"2027-01-01T12:00:00.000+00:00","tracks":[{"name":"Temperature","v":50,"unit":"°C"},)"
            R"({"name":"Internal","v":55,"unit":"°C"}]})");

  Set().SetCaption("Kiln");
  list_.SetCaption("Hall");  // no notification: seen at the next entry
  Add(51.0f, 55.0f, 1);
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return CountOf(r, "vt/Hall/Kiln") == 1; }));
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return CountOf(r, "vt/Hall/Kiln/$info") == 1; }));
  publisher->Stop();

  // Only the newest topic keeps an $info.
  TSubscriber late(broker_->Url(), "vt/+/+/$info", "late-subscriber");
  std::this_thread::sleep_for(500ms);
  const auto retained = late.Received();
  ASSERT_EQ(retained.size(), 1u);
  EXPECT_EQ(retained[0].Topic, "vt/Hall/Kiln/$info");
}

TEST_F(MqttPublish, AnOutageLosesNothingWithinTheBuffer) {
  TSubscriber sub(broker_->Url(), "vt/#");
  auto publisher = Start(Options());
  TMqttTrackSink sink(list_, *publisher, true);
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Online));
  int n = 0;
  for (; n < 10; ++n) Add(static_cast<float>(n), 0, n);
  broker_->Stop();
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Offline));
  // Five seconds of entries while the broker is gone.
  for (const auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end; ++n) {
    Add(static_cast<float>(n), 0, n);
    std::this_thread::sleep_for(50ms);
  }
  broker_->Start();
  for (int k = 0; k < 5; ++k, ++n) Add(static_cast<float>(n), 0, n);
  ASSERT_TRUE(sub.WaitFor([&](const auto& r) { return CountOf(r, "vt/Line 1/Sensor_1") >= static_cast<size_t>(n); },
                          40s));
  std::this_thread::sleep_for(300ms);
  const auto got = sub.Payloads("vt/Line 1/Sensor_1");
  // Each entry once: the times are all different.
  std::set<std::string> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(n));
  EXPECT_EQ(publisher->Dropped(), 0);
  const auto reports = Reports(*publisher);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("connection to 127.0.0.1:" + std::to_string(broker_->Port()) + " lost"),
            std::string::npos)
      << reports[0];
  EXPECT_EQ(reports[1], "MQTT: connected again to 127.0.0.1:" + std::to_string(broker_->Port())) << reports[1];
}

TEST_F(MqttPublish, ALongerOutageDropsTheOldestAndCountsThem) {
  TSubscriber sub(broker_->Url(), "vt/#");
  auto publisher = Start(Options(100));
  TMqttTrackSink sink(list_, *publisher, true);
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Online));
  broker_->Stop();
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Offline));
  for (int n = 0; n < 250; ++n) Add(static_cast<float>(n), 0, n);
  EXPECT_EQ(publisher->Dropped(), 150);
  broker_->Start();
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return CountOf(r, "vt/Line 1/Sensor_1") >= 100; }, 40s));
  std::this_thread::sleep_for(300ms);
  const auto got = sub.Payloads("vt/Line 1/Sensor_1");
  ASSERT_EQ(got.size(), 100u);
  // The newest hundred, in order: 150 to 249.
  for (int k = 0; k < 100; ++k)
    EXPECT_NE(got[k].find("\"v\":" + std::to_string(150 + k) + ","), std::string::npos) << got[k];
  const auto reports = Reports(*publisher);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[1].find("; 150 messages dropped while it was unreachable"), std::string::npos) << reports[1];
}

TEST_F(MqttPublish, AnUnreachableBrokerIsToldOnceAndTheStopIsBounded) {
  broker_->Stop();
  auto publisher = Start(Options());
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Offline));
  for (int i = 0; i < 5; ++i) publisher->Publish("vt/x", "1");
  std::this_thread::sleep_for(2500ms);  // the library retries meanwhile
  const auto start = std::chrono::steady_clock::now();
  publisher->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  const auto reports = Reports(*publisher);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "MQTT: cannot connect to 127.0.0.1:" + std::to_string(broker_->Port()) +
                            ": no connection (broker down or unreachable); retrying, messages are kept until it is "
                            "there (at most 100000)");
  EXPECT_EQ(reports[1], "MQTT: 5 messages not sent to 127.0.0.1:" + std::to_string(broker_->Port()) + " at the stop");
}

TEST_F(MqttPublish, ARefusedLoginIsTold) {
  broker_.reset();
  const std::string passwd = "/usr/bin/mosquitto_passwd";
  if (::access(passwd.c_str(), X_OK) != 0) GTEST_SKIP() << "mosquitto_passwd is missing";
  char folder[] = "/tmp/vindrel-passwd-XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::string file = std::string(folder) + "/passwd";
  ASSERT_EQ(std::system((passwd + " -c -b " + file + " plant secret >/dev/null 2>&1").c_str()), 0);
  broker_ = std::make_unique<TMosquitto>("allow_anonymous false\npassword_file " + file + "\n");
  TMqttOptions o = Options();
  o.Username = "plant";
  o.Password = "wrong";
  auto publisher = Start(o);
  ASSERT_TRUE(WaitState(*publisher, TMqttState::Offline));
  publisher->Stop();
  const auto reports = Reports(*publisher);
  ASSERT_GE(reports.size(), 1u);
  EXPECT_NE(reports[0].find("refused"), std::string::npos) << reports[0];
  EXPECT_EQ(reports[0].find("wrong"), std::string::npos) << reports[0];
  std::filesystem::remove_all(folder);
}
