// What a radar tick costs a slow line: over 20 games of their own aircraft
// (seeds) at each level and the fastest speed (a tick every 2 s), the bytes
// a caller receives per tick with compact redraws (median and 95th
// percentile), against the cells of the caller's screen the tick changed
// (the least any redraw can send, one byte a cell) and against full
// redraws; and how long a tick takes to arrive at 2400 and 9600 bit/s (ten
// bits a byte). The game runs on the fake clock, so the figures do not
// depend on the machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

constexpr int kSeeds = 20;
constexpr int kTicks = 20;            // at most, per game: a collision ends one sooner
constexpr double kTargetRatio = 2.0;  // bytes per changed cell at the median tick
constexpr double kTickSeconds = 2.0;  // the fastest speed's tick spacing
constexpr int kFastestDelay = 1;

struct Tick {
  double bytes = 0;
  double changedCells = 0;
};

int changedCells(const Screen& before, const Screen& after) {
  int changed = 0;
  for (int row = 1; row <= 23; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      changed += looksTheSame(before.at(row, column), after.at(row, column)) ? 0 : 1;
  return changed;
}

// One game of `level` with the aircraft of `seed`: the clock started at 1 s,
// ticks every 2 s, a strike after kTicks of them. Each update sent right
// after a tick is one tick's cost; what a tick that ends the game sends (the
// ending's message) is not.
void playTicks(int level, std::uint32_t seed, RedrawMode mode, std::vector<Tick>& ticks) {
  testing::HarnessOptions options;
  options.redraw = mode;
  options.baudText = "0 BAUD";  // no rate: each tick's update goes out whole
  testing::DoorHarness door(options);
  GameState game;
  GameRandom random(seed);
  setUpGame(game, level, kFastestDelay, random);
  Emulator caller;
  caller.reset(kScreenRows, false);
  std::size_t fed = 0;
  std::int32_t lastTick = -1;
  door.line().onFlush = [&] {
    const std::string& sent = door.line().sent();
    const Screen before = caller.screen();
    caller.feed(std::string_view(sent).substr(fed));
    if (game.started && lastTick >= 0 && game.lastTickTime != lastTick)
      ticks.push_back({static_cast<double>(sent.size() - fed),
                       static_cast<double>(changedCells(before, caller.screen()))});
    if (game.started) lastTick = game.lastTickTime;
    fed = sent.size();
  };
  door.line().typeAt(1, "X");
  door.line().typeAt(1.2 + kTickSeconds * kTicks, "G");
  ShellHooks hooks;
  door.runUntilReturn([&] { playPreparedGame(game, hooks, kFastestDelay); });
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

void BM_CompactTick(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::vector<Tick> compact, full;
  for (auto _ : state) {
    compact.clear();
    full.clear();
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      playTicks(level, seed * 7919 + static_cast<std::uint32_t>(level), RedrawMode::compact,
                compact);
      playTicks(level, seed * 7919 + static_cast<std::uint32_t>(level), RedrawMode::full, full);
    }
  }
  std::vector<double> bytes, cells, perCell, fullBytes;
  for (const Tick& t : compact) {
    bytes.push_back(t.bytes);
    cells.push_back(t.changedCells);
    if (t.changedCells > 0) perCell.push_back(t.bytes / t.changedCells);
  }
  for (const Tick& t : full) fullBytes.push_back(t.bytes);
  const double median = percentile(bytes, 0.5), p95 = percentile(bytes, 0.95);
  const double ratio = percentile(perCell, 0.5);
  state.counters["ticks"] = static_cast<double>(compact.size());
  state.counters["compact_bytes_median"] = median;
  state.counters["compact_bytes_p95"] = p95;
  state.counters["changed_cells_median"] = percentile(cells, 0.5);
  state.counters["bytes_per_cell_median"] = ratio;
  state.counters["full_bytes_median"] = percentile(fullBytes, 0.5);
  const auto seconds = [](double n, int rate) { return n * 10 / rate; };
  tav::bench::summaryLine(
      "level " + std::to_string(level),
      "level %d tick (%zu ticks of %d games): compact median %.0f bytes, 95th percentile %.0f, "
      "%.0f changed cells, %.2f bytes a changed cell (target <= %.1f: %s); full median %.0f "
      "bytes; at 2400 bit/s %.2f s median / %.2f s 95th (fits %.0f s: %s), full %.2f s; at 9600 "
      "bit/s %.2f s / %.2f s, full %.2f s",
      level, compact.size(), kSeeds, median, p95, percentile(cells, 0.5), ratio, kTargetRatio,
      ratio <= kTargetRatio ? "met" : "MISSED", percentile(fullBytes, 0.5), seconds(median, 2400),
      seconds(p95, 2400), kTickSeconds, seconds(p95, 2400) <= kTickSeconds ? "yes" : "NO",
      seconds(percentile(fullBytes, 0.5), 2400), seconds(median, 9600), seconds(p95, 9600),
      seconds(percentile(fullBytes, 0.5), 9600));
}
BENCHMARK(BM_CompactTick)->DenseRange(1, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
