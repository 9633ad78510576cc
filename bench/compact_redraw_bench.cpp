// What a radar tick costs a slow line: the bytes a caller receives per tick
// at each level with compact redraws, against the cells of the caller's
// screen the tick changed (the least any redraw can send, one byte a cell)
// and against full redraws; and how long a tick takes to arrive at 2400 and
// 9600 bit/s (ten bits a byte). The game runs on the fake clock, so the
// figures do not depend on the machine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "door/door.h"
#include "door/screen/caller_sync.h"
#include "door/screen/emulator.h"
#include "game/aircraft.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "support/door_harness.h"
#include "support/summary.h"

namespace {

using namespace tav;

constexpr int kTicks = 12;
constexpr double kTargetRatio = 1.2;
constexpr double kTickSeconds = 2.0;  // the fastest speed's tick spacing

struct TickCost {
  double bytes = 0;         // per tick
  double changedCells = 0;  // per tick
};

int changedCells(const Screen& before, const Screen& after) {
  int changed = 0;
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      changed += looksTheSame(before.at(row, column), after.at(row, column)) ? 0 : 1;
  return changed;
}

// A game of `level` with its own aircraft: the clock started at 1 s, then
// kTicks ticks of base delay 3 (every 4 s from 4.5 s), then a strike. Only
// the updates between the first tick and the strike are counted.
TickCost playTicks(int level, RedrawMode mode) {
  testing::HarnessOptions options;
  options.redraw = mode;
  testing::DoorHarness door(options);
  GameState game;
  GameRandom random(static_cast<std::uint32_t>(level));
  setUpGame(game, level, 3, random);
  Emulator caller;
  caller.reset(kScreenRows, false);
  const double strikeAt = 1.2 + 4.0 * kTicks;
  std::size_t fed = 0, counted = 0;
  long changed = 0;
  const LocalTime start = door.clock.now();
  door.line().onFlush = [&] {
    const std::string& sent = door.line().sent();
    const Screen before = caller.screen();
    caller.feed(std::string_view(sent).substr(fed));
    const double now = testing::secondsBetween(start, door.clock.now());
    if (now > 4 && now < strikeAt) {
      counted += sent.size() - fed;
      changed += changedCells(before, caller.screen());
    }
    fed = sent.size();
  };
  door.line().typeAt(1, "X");
  door.line().typeAt(strikeAt, "G");
  ShellHooks hooks;
  door.runUntilReturn([&] { playPreparedGame(game, hooks, 3); });
  return {static_cast<double>(counted) / kTicks, static_cast<double>(changed) / kTicks};
}

void BM_CompactTick(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  TickCost compact, full;
  for (auto _ : state) {
    compact = playTicks(level, RedrawMode::compact);
    full = playTicks(level, RedrawMode::full);
  }
  const double ratio = compact.bytes / compact.changedCells;
  state.counters["compact_bytes_per_tick"] = compact.bytes;
  state.counters["changed_cells_per_tick"] = compact.changedCells;
  state.counters["full_bytes_per_tick"] = full.bytes;
  const auto seconds = [](double bytes, int rate) { return bytes * 10 / rate; };
  tav::bench::summaryLine(
      "level " + std::to_string(level),
      "level %d tick: compact %.0f bytes, %.0f changed cells (%.2fx, target <= %.1fx: %s), "
      "full %.0f bytes; at 2400 bit/s %.2f s compact / %.2f s full, at 9600 bit/s %.2f s / "
      "%.2f s (ticks every %.0f s)",
      level, compact.bytes, compact.changedCells, ratio, kTargetRatio,
      ratio <= kTargetRatio ? "met" : "MISSED", full.bytes, seconds(compact.bytes, 2400),
      seconds(full.bytes, 2400), seconds(compact.bytes, 9600), seconds(full.bytes, 9600),
      kTickSeconds);
}
BENCHMARK(BM_CompactTick)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
