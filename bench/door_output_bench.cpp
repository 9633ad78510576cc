// The cost of door output in-process: a full 23-row radar-like redraw at each
// terminal level (cursor position, colour and text for every row), sent to a
// scripted line and drawn on the local screen, and the line writes that one
// redraw takes (the counter "writes" should be 1).

#include <benchmark/benchmark.h>

#include <string>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace {

void redraw() {
  for (int row = 1; row <= 23; ++row) {
    tav::doorLocate(row, 1);
    tav::doorColor(row % 15 + 1, row % 8);
    tav::doorPrint(std::string(79, static_cast<char>('A' + row % 26)));
  }
}

void BM_FullRedraw(benchmark::State& state) {
  tav::testing::HarnessOptions options;
  options.graphics = static_cast<int>(state.range(0));
  tav::testing::DoorHarness door(options);
  const int writesBefore = door.line().writeCalls();
  std::size_t bytes = 0;
  for (auto _ : state) {
    redraw();
    tav::testing::flushDoor();
    bytes += door.line().sent().size();
    door.line().clearSent();
  }
  const double redraws = static_cast<double>(state.iterations());
  state.counters["writes"] = (door.line().writeCalls() - writesBefore) / redraws;
  state.counters["bytes"] = static_cast<double>(bytes) / redraws;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->Arg(2)->ArgName("level");

void BM_PrintCharacter(benchmark::State& state) {
  tav::testing::DoorHarness door;
  for (auto _ : state) {
    tav::doorPrint("x");
    if (door.line().unflushed().size() > 1 << 16) {
      tav::testing::flushDoor();
      door.line().clearSent();
    }
  }
}
BENCHMARK(BM_PrintCharacter);

}  // namespace
