// What a door costs while the caller thinks: a door process on a real
// socket line waits ten seconds of wall time for a key (doorGetKey), as a
// node waiting at the menu does, and the processor time it used meanwhile
// (getrusage before and after) is put against the wall time, as are its
// wake-ups (the times it gave up the processor and was woken again). Once
// headless, once with the sysop's terminal open on a pseudo-terminal, where
// every wait also presents the local screen.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "door/door.h"
#include "support/door_process.h"
#include "support/summary.h"

namespace {

using tav::bench::DoorProcess;
using tav::bench::processCpuSeconds;

constexpr auto kWait = std::chrono::seconds(10);
constexpr double kTargetPercent = 0.5;
constexpr double kTargetWakeUps = 1.0;  // per second

long voluntarySwitches() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}

// In the door: one wait for one key, measured from inside.
void waitForOneKey(int reportFd) {
  const long switchesBefore = voluntarySwitches();
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  const std::string key = tav::doorGetKey();
  const double cpu = processCpuSeconds() - cpuBefore;
  const long wakeUps = voluntarySwitches() - switchesBefore;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const std::string line = std::to_string(cpu) + " " + std::to_string(wall) + " " +
                           std::to_string(key.size()) + " " + std::to_string(wakeUps) + "\n";
  benchmark::DoNotOptimize(::write(reportFd, line.data(), line.size()));
}

void BM_DoorWaitsTenSecondsForAKey(benchmark::State& state) {
  const bool sysop = state.range(0) != 0;
  double cpu = 0, wall = 0;
  long wakeUps = 0;
  for (auto _ : state) {
    DoorProcess door({.sysopTerminal = sysop}, waitForOneKey);
    if (!door.waitReady()) {
      state.SkipWithError("the door process did not start");
      return;
    }
    std::this_thread::sleep_for(kWait);
    ::send(door.caller(), "x", 1, MSG_NOSIGNAL);
    std::istringstream report(door.readReport());
    int keyLength = 0;
    report >> cpu >> wall >> keyLength >> wakeUps;
    door.finish();
    if (keyLength != 1) {
      state.SkipWithError("the door did not read the key");
      return;
    }
    state.SetIterationTime(wall);
  }
  const double percent = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["cpu_ms"] = cpu * 1000;
  state.counters["wall_s"] = wall;
  state.counters["cpu_pct_of_core"] = percent;
  const double wakeUpsPerSecond = wall > 0 ? static_cast<double>(wakeUps) / wall : 0;
  state.counters["wake_ups_per_s"] = wakeUpsPerSecond;
  tav::bench::summaryLine(
      sysop ? "wait sysop" : "wait headless",
      "door waiting %.1f s for a key (%s): %.2f ms of processor time, %.3f %% of one core; "
      "target under %.1f %%: %s",
      wall, sysop ? "sysop terminal open" : "headless", cpu * 1000, percent, kTargetPercent,
      percent < kTargetPercent ? "met" : "MISSED");
  tav::bench::summaryLine(sysop ? "wake sysop" : "wake headless",
                          "door waiting at the menu (%s): %.2f wake-ups a second; target at most "
                          "%.0f: %s",
                          sysop ? "sysop terminal open" : "headless", wakeUpsPerSecond,
                          kTargetWakeUps, wakeUpsPerSecond <= kTargetWakeUps ? "met" : "MISSED");
}

BENCHMARK(BM_DoorWaitsTenSecondsForAKey)
    ->ArgName("sysop")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
