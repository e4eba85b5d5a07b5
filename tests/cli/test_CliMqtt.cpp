// vindrel-cli poll --mqtt: what it polls arrives on a real broker, a broker
// that is not there is told and fails the command, and a killed process
// leaves its last will.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "support/Mosquitto.h"

using namespace std::chrono_literals;

TEST(CliMqtt, PublishesEverySamplePerTrack) {
  SKIP_WITHOUT_MOSQUITTO();
  TMosquitto broker;
  TSubscriber sub(broker.Url(), "plant/#");
  const TCliRun run = RunCliProgram({"poll", "--sim", "2", "--mqtt", broker.Url(), "--mqtt-topic", "plant",
                                     "--count", "20"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return !r.empty() && r.back().Payload == "offline"; }));
  // Every printed sample is one message per track, whichever instrument gave it.
  std::map<std::string, int> perTrack;
  std::map<std::string, std::string> info;
  for (const TReceived& m : sub.Received()) {
    const std::string track = m.Topic.substr(m.Topic.rfind('/') + 1);
    if (track == "$info") info[m.Topic] = m.Payload;
    else if (track != "$status") ++perTrack[track];
  }
  EXPECT_EQ(SplitLines(run.Out).size(), 20u);
  EXPECT_EQ(perTrack, (std::map<std::string, int>{{"Tbox", 20}, {"Thead", 20}, {"Tobj", 20}, {"Trg", 20}}));
  EXPECT_EQ(info["plant/Loop 1/Sensor 2/$info"],
            R"({"family":"QJ","type":"QJPX5","address":"1","serial":"059901","firmware":"2.07","unit":"°C"})");
  EXPECT_EQ(sub.Payloads("plant/$status"), (std::vector<std::string>{"online", "offline"}));
}

TEST(CliMqtt, AKilledProcessLeavesItsLastWill) {
  SKIP_WITHOUT_MOSQUITTO();
  TMosquitto broker;
  TSubscriber sub(broker.Url(), "vindrel-cli/$status");
  TCliProcess cli({"poll", "--sim", "1", "--mqtt", broker.Url(), "--seconds", "60"});
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return !r.empty() && r.back().Payload == "online"; }));
  cli.Signal(SIGKILL);
  cli.Wait();
  ASSERT_TRUE(sub.WaitFor([](const auto& r) { return r.size() == 2 && r.back().Payload == "offline"; }));
}

TEST(CliMqtt, ABrokerThatIsNotThereIsToldAndFailsTheCommand) {
  SKIP_WITHOUT_MOSQUITTO();
  std::string url;
  {
    TMosquitto gone;  // a port nobody listens on once it has ended
    url = gone.Url();
  }
  const TCliRun run = RunCliProgram({"poll", "--sim", "1", "--mqtt", url, "--count", "3"});
  EXPECT_EQ(run.Status, 1);
  const std::string host = url.substr(7);
  EXPECT_EQ(run.Out.empty(), false);  // polling went on
  EXPECT_NE(run.Err.find("vindrel-cli: MQTT: cannot connect to " + host + ": no connection"), std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Err.find("cannot connect", run.Err.find("cannot connect") + 1), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("vindrel-cli: 12 messages were not published to " + host), std::string::npos) << run.Err;
}

TEST(CliMqtt, WrongPublishingOptionsAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"poll", "--sim", "1", "--mqtt", "broker:1883"},
      {"poll", "--sim", "1", "--mqtt", "mqtt://broker", "--mqtt-qos", "2"},
      {"poll", "--sim", "1", "--mqtt-topic", "plant"},
  };
  for (const auto& args : cases) {
    const TCliRun run = RunCliProgram(args);
    EXPECT_EQ(run.Status, 2) << args.back() << ": " << run.Err;
  }
}
