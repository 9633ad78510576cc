// How soon a caller sees the key they typed: a door process on a real
// socket line echoes each key with doorPrint, and the caller's side times
// each byte from its send to the echo's arrival. That round trip holds both
// passes through the kernel, so it bounds from above the delay from the
// byte arriving to the echo leaving. The caller pauses a little between
// keys, so each byte finds the door asleep in its wait, as typing does.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "door/door.h"
#include "support/door_process.h"
#include "support/summary.h"

namespace {

using tav::bench::DoorProcess;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 2000;
constexpr auto kBetweenKeys = std::chrono::microseconds(300);
constexpr double kTargetMedianMs = 1.0;

// In the door: echo every key until the caller types q.
void echoKeys(int) {
  for (;;) {
    const std::string key = tav::doorGetKey();
    if (key == "q") return;
    tav::doorPrint(key);
  }
}

// One key out, its echo back; a negative time when no echo came in time.
double roundTripMs(int caller, char key) {
  const auto sent = Clock::now();
  if (::send(caller, &key, 1, MSG_NOSIGNAL) != 1) return -1;
  pollfd fd{caller, POLLIN, 0};
  char echo = 0;
  if (::poll(&fd, 1, 2000) != 1 || ::read(caller, &echo, 1) != 1 || echo != key) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

double percentile(std::vector<double> sorted, double share) {
  const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
  return sorted[at];
}

void BM_EchoDelay(benchmark::State& state) {
  const bool sysop = state.range(0) != 0;
  std::vector<double> delays;
  for (auto _ : state) {
    DoorProcess door({.sysopTerminal = sysop}, echoKeys);
    if (!door.waitReady()) return state.SkipWithError("the door process did not start");
    door.drain(200);  // the telnet greeting and the cleared screen
    for (int i = 0; i < kKeys; ++i) {
      std::this_thread::sleep_for(kBetweenKeys);
      const double ms = roundTripMs(door.caller(), static_cast<char>('a' + i % 16));
      if (ms < 0) return state.SkipWithError("an echo did not come back");
      delays.push_back(ms);
    }
    ::send(door.caller(), "q", 1, MSG_NOSIGNAL);
    door.finish();
  }
  std::sort(delays.begin(), delays.end());
  const double median = percentile(delays, 0.5), p99 = percentile(delays, 0.99);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = delays.back();
  tav::bench::summaryLine(
      sysop ? "echo sysop" : "echo headless",
      "echo delay over a socket pair (%s), %zu keys: median %.3f ms, 99th percentile %.3f ms, "
      "max %.3f ms; target median under %.1f ms: %s",
      sysop ? "sysop terminal open" : "headless", delays.size(), median, p99, delays.back(),
      kTargetMedianMs, median < kTargetMedianMs ? "met" : "MISSED");
}

BENCHMARK(BM_EchoDelay)->ArgName("sysop")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
