// How many write system calls a caller's screen costs: a full 80 x 23 redraw
// in colour through the door's output operations, and the game's own screen
// (frame, compass and nine aircraft), each flushed by the wait that follows.
// The line is the runtime's real descriptor line over a pipe, with only its
// write call counted, so the figure is what the kernel sees.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/line/fd_line.h"
#include "game/aircraft.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "game/game_startup.h"
#include "game/radar.h"
#include "platform/clock.h"
#include "support/bench_caller.h"
#include "support/door_peek.h"
#include "support/fake_clock.h"
#include "support/summary.h"

namespace {

using namespace tav;

constexpr int kTargetWrites = 1;

// A pipe line whose every write(2) is counted.
class CountingLine : public FdLine {
 public:
  CountingLine(int inFd, int outFd) : FdLine(inFd, outFd) {}
  void setDtr(bool) override {}
  const char* transportName() const override { return "counting"; }

  long writes = 0;
  long bytes = 0;

 protected:
  ssize_t writeSome(const char* data, std::size_t size) override {
    ++writes;
    const ssize_t n = FdLine::writeSome(data, size);
    if (n > 0) bytes += n;
    return n;
  }
};

// The door on the counting line, started as the game starts it. The pipes
// are big enough for many screens; the reader end is emptied between
// redraws.
struct CountingDoor {
  int input[2]{-1, -1}, output[2]{-1, -1};
  CountingLine* line = nullptr;
  FakeClock clock{LocalTime{2026, 12, 23, 10, 0, 0, 0}};
  GameState game;
  Door door;
  DoorInUse inUse{door};

  CountingDoor() {
    if (::pipe(input) != 0 || ::pipe(output) != 0) return;
    ::fcntl(output[1], F_SETPIPE_SZ, 1 << 20);
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    DoorPlatform platform;
    platform.clock = &clock;
    auto counting = std::make_unique<CountingLine>(input[0], output[1]);
    line = counting.get();
    platform.line = std::move(counting);
    doorUsePlatform(door, std::move(platform));
    gameStartSequence(game, bench::benchCaller());
    testing::flushDoor();
    drain();
  }
  ~CountingDoor() {
    doorUsePlatform(door, DoorPlatform{});  // the line goes before its pipes
    for (int fd : {input[0], input[1], output[0], output[1]})
      if (fd >= 0) ::close(fd);
  }
  bool ready() const { return line != nullptr; }
  void drain() {
    char buffer[65536];
    while (::read(output[0], buffer, sizeof buffer) > 0) {
    }
  }
};

// Every cell of the window, row by row in changing colours, as a full
// screen of a display file or a menu puts it up.
void fullWindowRedraw(const GameState&) {
  doorCls();
  for (int row = 1; row <= 23; ++row) {
    doorLocate(row, 1);
    for (int part = 0; part < 8; ++part) {
      doorColor((row + part) % 15 + 1, part % 8);
      const int width = row == 23 && part == 7 ? 9 : 10;  // no scroll from the last cell
      doorPrint(
          std::string(static_cast<std::size_t>(width), static_cast<char>('A' + (row + part) % 26)));
    }
  }
}

void gameScreenRedraw(const GameState& game) {
  drawGameScreen();
  drawRadar(game);
}

void prepareNineAircraft(GameState& game) {
  GameRandom random(1);
  setUpGame(game, 4, 3, random);
  game.started = true;
}

void BM_RedrawWrites(benchmark::State& state, void (*redraw)(const GameState&), const char* what) {
  CountingDoor door;
  if (!door.ready()) return state.SkipWithError("no pipe");
  prepareNineAircraft(door.game);
  long writes = 0, bytes = 0, redraws = 0, most = 0;
  for (auto _ : state) {
    const long writesBefore = door.line->writes, bytesBefore = door.line->bytes;
    redraw(door.game);
    doorWaitForInput(std::chrono::microseconds(0));  // the wait flushes
    const long these = door.line->writes - writesBefore;
    writes += these;
    most = std::max(most, these);
    bytes += door.line->bytes - bytesBefore;
    ++redraws;
    state.PauseTiming();
    door.drain();
    state.ResumeTiming();
  }
  state.counters["writes_per_redraw"] = static_cast<double>(writes) / static_cast<double>(redraws);
  state.counters["bytes_per_redraw"] = static_cast<double>(bytes) / static_cast<double>(redraws);
  tav::bench::summaryLine(what,
                          "%s: %.2f write calls per redraw (most %ld), %.0f bytes; target %d: %s",
                          what, static_cast<double>(writes) / static_cast<double>(redraws), most,
                          static_cast<double>(bytes) / static_cast<double>(redraws), kTargetWrites,
                          most <= kTargetWrites && writes >= redraws ? "met" : "MISSED");
}

BENCHMARK_CAPTURE(BM_RedrawWrites, full_window, fullWindowRedraw, "full 80 x 23 redraw in colour")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RedrawWrites, game_screen, gameScreenRedraw,
                  "the game's screen with nine aircraft")
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
