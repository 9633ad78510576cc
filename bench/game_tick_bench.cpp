// What a running game costs: the bytes and write calls a caller receives per
// tick at the top level (nine aircraft), and the processor time a game takes
// per wall-clock second while the caller thinks.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "door/door.h"
#include "door/line/transports.h"
#include "game/aircraft.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "support/door_harness.h"

namespace {

using namespace tav;

// Nine aircraft flying east one above the other: they never come too close
// (their altitudes differ) and meet no edge for a dozen ticks.
void prepareNine(GameState& state) {
  state = GameState{};
  GameRandom random(1);
  setUpGame(state, 4, 3, random);
  for (int n = 1; n <= 9; ++n) {
    Aircraft& plane = state.plane(n);
    plane.row = static_cast<std::int16_t>(4 + n);
    plane.column = 10;
    plane.heading = 6;
    plane.tagDirection = static_cast<std::int16_t>(n % 2 ? 6 : 2);
    plane.trailRow1 = plane.trailRow2 = plane.row;
    plane.trailColumn1 = 8;
    plane.trailColumn2 = 6;
  }
}

struct Sent {
  std::size_t bytes = 0;
  int writes = 0;
};

// A game on the fake clock: X at 1 s, then `ticks` ticks of base delay 3
// (at 4.5 s, 8.5 s, ...), then a strike.
Sent playTicks(int ticks) {
  testing::DoorHarness door;
  GameState game;
  prepareNine(game);
  door.line().typeAt(1, "X");
  door.line().typeAt(1.2 + 4.0 * ticks, "G");
  ShellHooks hooks;
  playPreparedGame(game, hooks, 3);
  return {door.line().sent().size(), door.line().writeCalls()};
}

void BM_TickOutputLevel4(benchmark::State& state) {
  constexpr int kTicks = 10;
  Sent base, full;
  for (auto _ : state) {
    base = playTicks(0);
    full = playTicks(kTicks);
  }
  state.counters["bytes_per_tick"] = static_cast<double>(full.bytes - base.bytes) / kTicks;
  state.counters["writes_per_tick"] = static_cast<double>(full.writes - base.writes) / kTicks;
}
BENCHMARK(BM_TickOutputLevel4)->Unit(benchmark::kMillisecond);

double threadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A real-clock game over a pipe: the caller starts the clock and strikes
// five seconds later; in between the game waits, ticks once a second (base
// delay 0) and redraws nine aircraft.
void BM_RunningGameCpuPerWallSecond(benchmark::State& state) {
  constexpr auto kRun = std::chrono::seconds(5);
  double cpuShare = 0, received = 0;
  for (auto _ : state) {
    testing::DoorHarness harness;  // the door, the caller's facts and the game's tables
    int toDoor[2], fromDoor[2];
    if (pipe(toDoor) != 0 || pipe(fromDoor) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    RealClock clock;
    DoorPlatform platform;
    platform.clock = &clock;
    platform.line = openStdioLine(toDoor[0], fromDoor[1]);
    doorUsePlatform(harness.door, std::move(platform));
    doorInit(harness.door, harness.call, harness.texts, harness.settings);
    std::atomic<std::size_t> bytes{0};
    std::thread drain([&] {
      char buffer[8192];
      for (ssize_t n; (n = read(fromDoor[0], buffer, sizeof buffer)) > 0;)
        bytes += static_cast<std::size_t>(n);
    });
    std::thread caller([&] {
      // After the first screen: keys typed ahead of a pass are discarded.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      (void)!write(toDoor[1], "X", 1);
      std::this_thread::sleep_for(kRun);
      (void)!write(toDoor[1], "G", 1);
    });
    GameState game;
    prepareNine(game);
    ShellHooks hooks;
    hooks.baseDelay = 0;
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    playPreparedGame(game, hooks, 0);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    cpuShare = (threadCpuSeconds() - cpuStart) / wall.count();
    caller.join();
    doorUsePlatform(harness.door, DoorPlatform{});
    close(fromDoor[1]);
    drain.join();
    for (int fd : {toDoor[0], toDoor[1], fromDoor[0]}) close(fd);
    received = static_cast<double>(bytes);
  }
  state.counters["cpu_percent_of_core"] = 100 * cpuShare;
  state.counters["bytes_received"] = received;
}
BENCHMARK(BM_RunningGameCpuPerWallSecond)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
