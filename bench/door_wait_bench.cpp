// What a door costs while the caller thinks: a door process on a real
// socket line waits ten seconds of wall time for a key (doorGetKey), as a
// node waiting at the menu does, and the processor time it used meanwhile
// (getrusage before and after) is put against the wall time, as are its
// wake-ups (the times it gave up the processor and was woken again). Once
// headless, once with the sysop's terminal open on a pseudo-terminal, where
// every wait also presents the local screen. Then the same door at the
// level preview and in a level-4 game at the fastest speed (a tick every
// 2 s), with and without the node monitor's endpoint listening, and in the
// game once more with the sysop's terminal open beside it: wake-ups a second
// (the door's voluntary context switches, read from /proc) and, where strace
// is installed, system calls a second.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "door/door.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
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

// A level-4 game whose aircraft stay on the radar for 13 ticks when nobody
// steers them: long enough for both measurements.
constexpr std::uint32_t kLongGameSeed = 2122296;
constexpr auto kWindow = std::chrono::seconds(8);

void playLongGame(int) {
  tav::GameState game;
  tav::GameRandom random(kLongGameSeed);
  tav::setUpGame(game, 4, 1, random);
  tav::playPreparedGame(game, tav::ShellHooks{}, 1);
}

long switchesOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long total = 0, value = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:" && status >> value) total += value;
  }
  return total;
}

// System calls `pid` makes in `window`, counted by strace; -1 without it.
long systemCallsOf(pid_t pid, std::chrono::seconds window) {
  if (::access("/usr/bin/strace", X_OK) != 0) return -1;
  char output[] = "/tmp/tavrel-strace-XXXXXX";
  const int fd = ::mkstemp(output);
  if (fd < 0) return -1;
  ::close(fd);
  const pid_t tracer = ::fork();
  if (tracer == 0) {
    const std::string target = std::to_string(pid);
    ::execl("/usr/bin/strace", "strace", "-q", "-c", "-o", output, "-p", target.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::this_thread::sleep_for(window);
  ::kill(tracer, SIGINT);
  int status = 0;
  ::waitpid(tracer, &status, 0);
  // A door that made no system call at all leaves strace's table empty.
  long calls = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -1 : 0;
  std::ifstream summary(output);
  for (std::string line; std::getline(summary, line);) {
    std::istringstream fields(line);
    std::string a, b, c, d, last;
    if (!(fields >> a >> b >> c >> d)) continue;
    std::string word;
    last = d;
    while (fields >> word) last = word;
    if (last == "total") calls = std::stol(d);
  }
  ::unlink(output);
  return calls;
}

void BM_DoorWaitsInAGame(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  const bool monitored = state.range(1) != 0;
  const bool sysop = state.range(2) != 0;
  double wakeUps = 0, calls = -1;
  for (auto _ : state) {
    DoorProcess door({.sysopTerminal = sysop, .monitored = monitored}, playLongGame);
    if (!door.waitReady()) {
      state.SkipWithError("the door process did not start");
      return;
    }
    // The caller reads everything, as a terminal does.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      char buffer[4096];
      while (!stop) {
        pollfd p{door.caller(), POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::read(door.caller(), buffer, sizeof buffer) <= 0) return;
      }
    });
    if (running) ::send(door.caller(), "X", 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = switchesOf(door.pid());
    std::this_thread::sleep_for(kWindow);
    wakeUps =
        static_cast<double>(switchesOf(door.pid()) - before) / static_cast<double>(kWindow.count());
    const long counted = systemCallsOf(door.pid(), kWindow);
    calls = counted < 0 ? -1 : static_cast<double>(counted) / static_cast<double>(kWindow.count());
    stop = true;
    reader.join();
    door.finish();
  }
  const std::string where =
      std::string(running ? "in a level-4 game (a tick every 2 s)" : "at the level preview") +
      (monitored ? ", node monitor listening" : ", no node monitor") +
      (sysop ? ", sysop terminal open" : "");
  state.counters["wake_ups_per_s"] = wakeUps;
  state.counters["system_calls_per_s"] = calls;
  const double allowed = running ? 0.5 : 1.0 / 60;  // a tick every 2 s; the status clock
  char callText[64] = "not counted (no strace)";
  if (calls >= 0)
    std::snprintf(callText, sizeof callText, "%.1f system calls a second (%.1f a wake-up)", calls,
                  wakeUps > 0 ? calls / wakeUps : 0);
  tav::bench::summaryLine(std::string(running ? "game" : "preview") +
                              (monitored ? " monitored" : "") + (sysop ? " sysop" : ""),
                          "door %s: %.2f wake-ups a second (target at most %.2f: %s), %s",
                          where.c_str(), wakeUps, allowed,
                          wakeUps <= allowed + 0.05 ? "met" : "MISSED", callText);
}

BENCHMARK(BM_DoorWaitsInAGame)
    ->ArgNames({"running", "monitored", "sysop"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0}})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
