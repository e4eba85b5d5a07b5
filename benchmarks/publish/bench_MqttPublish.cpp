// Entries at a fixed rate through the track-list sink and the publisher to a
// Mosquitto on loopback, against a bare client of the same library sending
// the same payloads in the same run. A mosquitto_sub process receives both
// and stamps each arrival, so the subscriber costs this process nothing.
//
//   publish_bench_MqttPublish [entries/s = 10000] [seconds per phase = 10]
//
// Prints per phase: messages/s arrived, CPU time of this process per
// message, and the median and 99th percentile from publishing to arrival.

#include <mqtt/async_client.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "publish/MqttMessages.h"
#include "publish/MqttPublisher.h"
#include "publish/MqttTrackSink.h"
#include "recording/FormatProfile.h"
#include "recording/TrackList.h"
#include "support/Mosquitto.h"

namespace {

using Clock = std::chrono::steady_clock;

double RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

struct TPhase {
  std::string Name;
  std::vector<double> Sent;  // real time of each message's publishing, by sequence number
  double Cpu = 0;
};

// Calls send(n) for n = 0.. at `rate` per second for `seconds`.
template <class F>
int Paced(int rate, double seconds, F&& send) {
  const int total = static_cast<int>(rate * seconds);
  const auto start = Clock::now();
  for (int n = 0; n < total; ++n) {
    const auto due = start + std::chrono::nanoseconds(static_cast<long long>(n * 1e9 / rate));
    if (Clock::now() < due) std::this_thread::sleep_until(due);
    send(n);
  }
  return total;
}

// Waits until the publishing side has nothing left (a generous bound).
void Settle(const std::function<bool()>& done) {
  for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

int main(int argc, char** argv) {
  const int rate = argc > 1 ? std::atoi(argv[1]) : 10000;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  if (TMosquitto::Program().empty()) {
    std::cerr << "mosquitto is not installed\n";
    return 1;
  }
  TMosquitto broker;
  const std::string arrivals = broker.Folder() + "/arrivals.txt";
  const pid_t sub = fork();
  if (sub == 0) {
    const std::string port = std::to_string(broker.Port());
    std::freopen(arrivals.c_str(), "w", stdout);
    execlp("mosquitto_sub", "mosquitto_sub", "-h", "127.0.0.1", "-p", port.c_str(), "-q", "1", "-t", "bench/#",
           "-F", "%U %t %p", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::vector<TPhase> phases;
  const double base = EncodeDateTime({2027, 1, 1, 12, 0, 0, 0});

  {  // the bare client: the same payloads, published as they are made
    TPhase phase{"bare client", {}, 0};
    mqtt::async_client c("tcp://127.0.0.1:" + std::to_string(broker.Port()), "bench-bare");
    mqtt::connect_options o;
    o.set_clean_session(true);
    o.set_max_inflight(TMqttPublisher::InFlightWindow);
    c.connect(o)->wait();
    TTracks set;
    set.SetTrackCount(1);
    set.SetScaleStr(0, "°C");
    long refused = 0;
    const double cpu0 = CpuSeconds();
    const int total = Paced(rate, seconds, [&](int n) {
      phase.Sent.push_back(RealNow());
      const std::string payload = MqttTrackPayload(set, 0, base + n / 86400000.0, static_cast<float>(n));
      // The library refuses more than its in-flight limit: wait for room.
      for (;;) {
        try {
          c.publish("bench/bare/Sensor 1/T", payload, 1, false);
          break;
        } catch (const mqtt::exception&) {
          ++refused;
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
      }
    });
    Settle([&] { return c.get_pending_delivery_tokens().empty(); });
    phase.Cpu = CpuSeconds() - cpu0;
    c.disconnect()->wait();
    std::cerr << phase.Name << ": " << total << " published, " << refused << " times the library was full\n";
    phases.push_back(std::move(phase));
  }
  {  // through the track list, the sink and the publisher's queue
    TPhase phase{"publisher", {}, 0};
    TMqttOptions o;
    o.Url = broker.Url();
    o.ClientId = "bench-publisher";
    o.BaseTopic = "bench";
    TMqttPublisher publisher(o);
    Settle([&] { return publisher.State() == TMqttState::Online; });
    TTrackList list;
    list.SetCaption("ours");
    list.SetListCount(1);
    TTracks& set = *list.Sets(0);
    set.SetCaption("Sensor 1");
    set.SetTrackCount(1);
    set.SetTrackName(0, "T");
    set.SetScaleStr(0, "°C");
    list.CheckMemory();
    TMqttTrackSink sink(list, publisher, false, [](const TTracks&) { return TMqttDeviceInfo{}; });
    const double cpu0 = CpuSeconds();
    const int total = Paced(rate, seconds, [&](int n) {
      phase.Sent.push_back(RealNow());
      const float v = static_cast<float>(n);
      set.AddEntry({&v, 1}, base + n / 86400000.0);
    });
    // Every entry's message, the "online" status and the $info confirmed.
    Settle([&] { return publisher.Queued() == 0 && publisher.Delivered() >= total + 2; });
    phase.Cpu = CpuSeconds() - cpu0;
    std::cerr << phase.Name << ": " << total << " published, " << publisher.Dropped() << " dropped\n";
    phases.push_back(std::move(phase));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(sub, SIGTERM);
  waitpid(sub, nullptr, 0);

  // "<arrival> <topic> <payload>": the sequence number is the value.
  struct TArrivals {
    std::vector<double> Latency;
    double First = 0, Last = 0;
  };
  TArrivals got[2];
  std::ifstream in(arrivals);
  for (std::string line; std::getline(in, line);) {
    const double at = std::atof(line.c_str());
    const int which = line.find(" bench/bare/") != std::string::npos   ? 0
                      : line.find(" bench/ours/") != std::string::npos ? 1
                                                                        : -1;
    const size_t v = line.find("\"v\":");
    if (which < 0 || v == std::string::npos) continue;
    const long n = std::atol(line.c_str() + v + 4);
    TArrivals& a = got[which];
    if (n < 0 || n >= static_cast<long>(phases[which].Sent.size())) continue;
    if (a.Latency.empty()) a.First = at;
    a.Last = at;
    a.Latency.push_back(at - phases[which].Sent[n]);
  }
  std::printf("%-12s %10s %12s %14s %14s %12s\n", "phase", "arrived", "msgs/s", "CPU us/msg", "median ms", "p99 ms");
  for (int i = 0; i < 2; ++i) {
    auto& l = got[i].Latency;
    if (l.empty()) {
      std::printf("%-12s nothing arrived\n", phases[i].Name.c_str());
      continue;
    }
    const double span = std::max(got[i].Last - got[i].First, 1e-9);
    std::sort(l.begin(), l.end());
    std::printf("%-12s %10zu %12.0f %14.2f %14.3f %12.3f\n", phases[i].Name.c_str(), l.size(), l.size() / span,
                phases[i].Cpu / l.size() * 1e6, l[l.size() / 2] * 1e3, l[l.size() * 99 / 100] * 1e3);
  }
  return 0;
}
