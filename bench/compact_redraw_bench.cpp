// What a radar tick costs a slow line: over 20 games of their own aircraft
// (seeds) at each level and the fastest speed (a tick every 2 s), the bytes
// a caller receives per tick with compact redraws (median and 95th
// percentile), against the cells of the caller's screen the tick changed
// (the least any redraw can send, one byte a cell) and against full
// redraws; and how long a tick takes to arrive at 2400 and 9600 bit/s (ten
// bits a byte). Each tick's bytes are classed as colour codes, cursor
// motion and glyphs (the characters drawn, repeats included), to show where
// they go. ANSI callers and AVATAR callers. The game runs on the fake clock,
// so the byte figures do not depend on the machine; the processor time a
// tick's update takes to work out (the screens the caller was shown,
// replayed through a CallerScreenSync of its own) does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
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

constexpr int kWindowRows = 23;

// A screen the caller was shown, and whether a tick's update brought it.
struct Shown {
  Screen screen;
  bool tick = false;
};

struct Tick {
  double bytes = 0;
  double changedCells = 0;
  double colour = 0, motion = 0, glyphs = 0;
};

// Splits one update's bytes into colour codes, cursor motion and glyphs (a
// clear screen counts as motion: no tick sends one).
void classify(std::string_view bytes, bool avatar, Tick& tick) {
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    std::size_t n = 1;
    double* kind = &tick.glyphs;
    if (c == '\r' || c == '\n' || c == '\b' || c == '\f') {
      kind = &tick.motion;
    } else if (!avatar && c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      n = 2;
      while (i + n < bytes.size() &&
             (std::isdigit(static_cast<unsigned char>(bytes[i + n])) || bytes[i + n] == ';'))
        ++n;
      kind = i + n < bytes.size() && bytes[i + n] == 'm' ? &tick.colour : &tick.motion;
      ++n;
    } else if (avatar && c == '\x16' && i + 1 < bytes.size()) {
      const char command = bytes[i + 1];
      n = command == '\x01' ? 3 : command == '\x08' ? 4 : 2;
      kind = command == '\x01' || command == '\x02' ? &tick.colour : &tick.motion;
    } else if (avatar && c == '\x19') {
      n = 3;
    }
    n = std::min(n, bytes.size() - i);
    *kind += static_cast<double>(n);
    i += n;
  }
}

int changedCells(const Screen& before, const Screen& after) {
  int changed = 0;
  for (int row = 1; row <= kWindowRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      changed += looksTheSame(before.at(row, column), after.at(row, column)) ? 0 : 1;
  return changed;
}

// One game of `level` with the aircraft of `seed`: the clock started at 1 s,
// ticks every 2 s, a strike after kTicks of them. Each update sent right
// after a tick is one tick's cost; what a tick that ends the game sends (the
// ending's message) is not.
void playTicks(int level, std::uint32_t seed, RedrawMode mode, bool avatar,
               std::vector<Tick>& ticks, std::vector<Shown>* shown = nullptr) {
  testing::HarnessOptions options;
  options.redraw = mode;
  options.graphics = avatar ? 2 : 1;
  options.baudText = "0 BAUD";  // no rate: each tick's update goes out whole
  testing::DoorHarness door(options);
  GameState game;
  GameRandom random(seed);
  setUpGame(game, level, kFastestDelay, random);
  Emulator caller;
  caller.reset(kScreenRows, avatar);
  std::size_t fed = 0;
  std::int32_t lastTick = -1;
  door.line().onFlush = [&] {
    const std::string& sent = door.line().sent();
    const Screen before = caller.screen();
    caller.feed(std::string_view(sent).substr(fed));
    const bool isTick = game.started && lastTick >= 0 && game.lastTickTime != lastTick;
    if (isTick) {
      Tick tick{static_cast<double>(sent.size() - fed),
                static_cast<double>(changedCells(before, caller.screen()))};
      classify(std::string_view(sent).substr(fed), avatar, tick);
      ticks.push_back(tick);
    }
    if (shown) shown->push_back({caller.screen(), isTick});
    if (game.started) lastTick = game.lastTickTime;
    fed = sent.size();
  };
  door.line().typeAt(1, "X");
  door.line().typeAt(1.2 + kTickSeconds * kTicks, "G");
  ShellHooks hooks;
  door.runUntilReturn([&] { playPreparedGame(game, hooks, kFastestDelay); });
}

// Microseconds one CallerScreenSync takes to work out a tick's update, on
// average over the games' ticks, each game's screens replayed in turn; and
// the longest any update took (a screen drawn anew among them).
struct SyncTime {
  double tickMean = 0, longest = 0;
};

SyncTime timeTheSync(const std::vector<std::vector<Shown>>& games, bool avatar) {
  using Steady = std::chrono::steady_clock;
  Steady::duration spent{}, longest{};
  std::size_t ticks = 0;
  std::string bytes;
  for (const std::vector<Shown>& game : games) {
    CallerScreenSync sync;
    sync.reset(kWindowRows, avatar ? CallerCodes::avatar : CallerCodes::ansi);
    for (const Shown& s : game) {
      bytes.clear();
      const Steady::time_point start = Steady::now();
      sync.update(s.screen, bytes);
      const Steady::duration took = Steady::now() - start;
      longest = std::max(longest, took);
      if (!s.tick) continue;
      spent += took;
      ++ticks;
    }
  }
  const auto micros = [](Steady::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
  };
  return {ticks ? micros(spent) / static_cast<double>(ticks) : 0, micros(longest)};
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// state.range(0): the level; range(1): 1 for an AVATAR caller.
void BM_CompactTick(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool avatar = state.range(1) != 0;
  std::vector<Tick> compact, full;
  std::vector<std::vector<Shown>> games;
  for (auto _ : state) {
    compact.clear();
    full.clear();
    games.assign(kSeeds, {});
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      const std::uint32_t aircraft = seed * 7919 + static_cast<std::uint32_t>(level);
      playTicks(level, aircraft, RedrawMode::compact, avatar, compact, &games[seed - 1]);
      playTicks(level, aircraft, RedrawMode::full, avatar, full);
    }
  }
  std::vector<double> bytes, cells, perCell, fullBytes;
  Tick sum;
  for (const Tick& t : compact) {
    bytes.push_back(t.bytes);
    cells.push_back(t.changedCells);
    if (t.changedCells > 0) perCell.push_back(t.bytes / t.changedCells);
    sum.colour += t.colour;
    sum.motion += t.motion;
    sum.glyphs += t.glyphs;
  }
  const double ticks = std::max<double>(1, static_cast<double>(compact.size()));
  for (const Tick& t : full) fullBytes.push_back(t.bytes);
  const double median = percentile(bytes, 0.5), p95 = percentile(bytes, 0.95);
  const double ratio = percentile(perCell, 0.5);
  state.counters["ticks"] = static_cast<double>(compact.size());
  state.counters["compact_bytes_median"] = median;
  state.counters["compact_bytes_p95"] = p95;
  state.counters["changed_cells_median"] = percentile(cells, 0.5);
  state.counters["bytes_per_cell_median"] = ratio;
  state.counters["full_bytes_median"] = percentile(fullBytes, 0.5);
  const SyncTime took = timeTheSync(games, avatar);
  state.counters["sync_us_per_tick"] = took.tickMean;
  state.counters["sync_us_longest"] = took.longest;
  state.counters["colour_bytes_mean"] = sum.colour / ticks;
  state.counters["motion_bytes_mean"] = sum.motion / ticks;
  state.counters["glyph_bytes_mean"] = sum.glyphs / ticks;
  const auto seconds = [](double n, int rate) { return n * 10 / rate; };
  const std::string codes = avatar ? "AVATAR" : "ANSI";
  tav::bench::summaryLine(
      codes + " level " + std::to_string(level),
      "%s level %d tick (%zu ticks of %d games): compact median %.0f bytes, 95th percentile %.0f, "
      "%.0f changed cells, %.2f bytes a changed cell (target <= %.1f: %s); full median %.0f "
      "bytes; at 2400 bit/s %.2f s median / %.2f s 95th (fits %.0f s: %s), full %.2f s; at 9600 "
      "bit/s %.2f s / %.2f s, full %.2f s",
      codes.c_str(), level, compact.size(), kSeeds, median, p95, percentile(cells, 0.5), ratio,
      kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED", percentile(fullBytes, 0.5),
      seconds(median, 2400), seconds(p95, 2400), kTickSeconds,
      seconds(p95, 2400) <= kTickSeconds ? "yes" : "NO", seconds(percentile(fullBytes, 0.5), 2400),
      seconds(median, 9600), seconds(p95, 9600), seconds(percentile(fullBytes, 0.5), 9600));
  tav::bench::summaryLine(codes + " level " + std::to_string(level) + " classes",
                          "%s level %d bytes a tick, mean: colour %.1f, motion %.1f, glyphs "
                          "%.1f; working out a tick's update: %.0f us (the longest update %.0f us)",
                          codes.c_str(), level, sum.colour / ticks, sum.motion / ticks,
                          sum.glyphs / ticks, took.tickMean, took.longest);
}
BENCHMARK(BM_CompactTick)
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"level", "avatar"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
