// Topics and payloads, without a broker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "publish/MqttMessages.h"
#include "publish/MqttPublisher.h"
#include "recording/FormatProfile.h"

TEST(MqttMessages, TopicLevelsAreSanitised) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Line 1", "Line 1"}, {"a/b", "a_b"},     {"+", "_"},          {"#all", "_all"}, {"", "_"},
      {"tab\there", "tab_here"}, {"del\x7f", "del_"}, {"\xB0" "C", "°C"},  // Windows-1252 read as such
  };
  for (const auto& c : cases) EXPECT_EQ(MqttTopicLevel(c.in), c.out) << c.in;
  EXPECT_EQ(MqttTopic("plant/", {"L/1", "", "T#"}), "plant/L_1/_/T_");
}

TEST(MqttMessages, TimeCarriesTheLocalOffset) {
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  EXPECT_EQ(MqttTimeText(EncodeDateTime({2027, 1, 1, 12, 0, 0, 123})), "2027-01-01T12:00:00.123+01:00");
  EXPECT_EQ(MqttTimeText(EncodeDateTime({2027, 7, 1, 8, 5, 9, 7})), "2027-07-01T08:05:09.007+02:00");
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(MqttTimeText(EncodeDateTime({2027, 7, 1, 8, 5, 9, 7})), "2027-07-01T08:05:09.007+00:00");
}

TEST(MqttMessages, PayloadsOfValuesErrorsAndAlarms) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  TTracks set;
  set.SetTrackCount(2);
  set.SetTrackName(0, "Temp \"A\"");
  set.SetScaleStr(0, "\xB0" "C");
  const double t = EncodeDateTime({2027, 1, 1, 12, 0, 0, 123});
  const float values[] = {812.4f, -999.9f};
  set.AddEntry(values, t);  // both beyond the default alarm limits
  EXPECT_EQ(MqttTrackPayload(set, 0, t, 812.4f),
            R"({"t":"2027-01-01T12:00:00.123+00:00","v":812.4,"unit":"°C","alarm":"Alarm High"})");
  EXPECT_EQ(MqttTrackPayload(set, 1, t, -999.9f),
            R"({"t":"2027-01-01T12:00:00.123+00:00","v":null,"err":"EEEE"})");
  EXPECT_EQ(MqttSetPayload(set, t, values),
            R"({"t":"2027-01-01T12:00:00.123+00:00","tracks":[{"name":"Temp \"A\"","v":812.4,"unit":"°C",)"
            R"("alarm":"Alarm High"},{"name":"Track1","v":null,"err":"EEEE"}]})");
  EXPECT_EQ(MqttInfoPayload({"QJ", "QJPX5", "1", "1234", "2.07", "\xB0" "F"}),
            R"({"family":"QJ","type":"QJPX5","address":"1","serial":"1234","firmware":"2.07","unit":"°F"})");
}

TEST(MqttMessages, BrokerUrls) {
  const struct {
    const char* url;
    bool tls;
    const char* host;
    int port;
  } good[] = {
      {"mqtt://host", false, "host", 1883},
      {"mqtts://broker.plant:8884", true, "broker.plant", 8884},
      {"mqtt://127.0.0.1:1999/", false, "127.0.0.1", 1999},
  };
  for (const auto& c : good) {
    const TMqttAddress a = ParseMqttUrl(c.url);
    EXPECT_EQ(a.Tls, c.tls) << c.url;
    EXPECT_EQ(a.Host, c.host) << c.url;
    EXPECT_EQ(a.Port, c.port) << c.url;
  }
  for (const char* bad : {"http://host", "host:1883", "mqtt://", "mqtt://host:0", "mqtt://host:x1"})
    EXPECT_THROW(ParseMqttUrl(bad), EMqttError) << bad;
}
