// What a UTF-8 caller costs per radar tick beside a CP437 caller: the bytes
// one tick's radar redraw puts on the line in each character set, the
// translation of those bytes alone, and the whole redraw through the door's
// output in each set. Target: the translation under 10 us a tick.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/line/line_charset.h"
#include "game/aircraft.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "game/game_startup.h"
#include "game/radar.h"
#include "game/rules.h"
#include "platform/clock.h"
#include "support/bench_caller.h"
#include "support/door_peek.h"
#include "support/fake_clock.h"
#include "support/summary.h"

namespace {

using namespace tav;

constexpr double kTargetMicroseconds = 10.0;
constexpr int kTicks = 40;

// A line that keeps what the door sends, so a tick's bytes can be counted.
class RecordingLine : public Line {
 public:
  std::string sent;
  int bytesWaiting() override { return 0; }
  int readByte() override { return 0; }
  void send(std::string_view bytes) override { sent.append(bytes); }
  void flush() override {}
  void flushInput() override {}
  bool carrierLost() override { return false; }
  void setDtr(bool) override {}
  void close() override {}
  int pollFd() const override { return -1; }
  const char* transportName() const override { return "recording"; }
};

// The door as the game starts it for an ANSI caller, on a recording line.
struct RecordingDoor {
  RecordingLine* line = nullptr;
  FakeClock clock{LocalTime{2026, 12, 23, 10, 0, 0, 0}};
  GameState game;
  Door door;
  DoorInUse inUse{door};

  explicit RecordingDoor(Charset charset) {
    DoorPlatform platform;
    platform.clock = &clock;
    platform.charset = charset;
    auto recording = std::make_unique<RecordingLine>();
    line = recording.get();
    platform.line = std::move(recording);
    doorUsePlatform(door, std::move(platform));
    gameStartSequence(game, bench::benchCaller());
    testing::flushDoor();
    line->sent.clear();
  }
};

void prepareLevelFour(GameState& game) {
  game = GameState{};
  GameRandom random(1);
  setUpGame(game, 4, 3, random);
  game.started = true;
  drawGameScreen();
}

// The bytes of each tick's radar redraw, the aircraft moving as in a game.
std::vector<std::string> tickBytes(Charset charset) {
  RecordingDoor door(charset);
  prepareLevelFour(door.game);
  std::vector<std::string> ticks;
  for (int i = 0; i < kTicks; ++i) {
    door.line->sent.clear();
    drawRadar(door.game);
    testing::flushDoor();
    ticks.push_back(door.line->sent);
    if (moveAllAircraft(door.game) != Ending::none) prepareLevelFour(door.game);
  }
  return ticks;
}

double averageSize(const std::vector<std::string>& ticks) {
  double total = 0;
  for (const std::string& t : ticks) total += static_cast<double>(t.size());
  return total / static_cast<double>(ticks.size());
}

using Steady = std::chrono::steady_clock;

double microsecondsEach(Steady::duration spent, benchmark::IterationCount n) {
  return std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(n);
}

void BM_TranslateOneTick(benchmark::State& state) {
  const std::vector<std::string> cp437 = tickBytes(Charset::cp437);
  const std::vector<std::string> utf8 = tickBytes(Charset::utf8);
  std::string wire;
  std::size_t next = 0;
  const auto start = Steady::now();
  for (auto _ : state) {
    wire.clear();
    appendUtf8ForCaller(cp437[next], wire);
    benchmark::DoNotOptimize(wire.data());
    next = (next + 1) % cp437.size();
  }
  const double each = microsecondsEach(Steady::now() - start, state.iterations());
  state.counters["cp437_bytes"] = averageSize(cp437);
  state.counters["utf8_bytes"] = averageSize(utf8);
  tav::bench::summaryLine("translate",
                          "UTF-8 translation of a radar tick (level 4): %.2f us, %.0f CP437 bytes "
                          "-> %.0f UTF-8 bytes; target %.0f us: %s",
                          each, averageSize(cp437), averageSize(utf8), kTargetMicroseconds,
                          each < kTargetMicroseconds ? "met" : "MISSED");
}
BENCHMARK(BM_TranslateOneTick)->Unit(benchmark::kMicrosecond);

// The whole redraw of a tick through the door's output, in each set.
void BM_RadarTick(benchmark::State& state, Charset charset, const char* what) {
  RecordingDoor door(charset);
  prepareLevelFour(door.game);
  double bytes = 0;
  const auto start = Steady::now();
  for (auto _ : state) {
    door.line->sent.clear();
    drawRadar(door.game);
    testing::flushDoor();
    bytes += static_cast<double>(door.line->sent.size());
    benchmark::DoNotOptimize(door.line->sent.data());
  }
  const double each = microsecondsEach(Steady::now() - start, state.iterations());
  const double perTick = bytes / static_cast<double>(state.iterations());
  state.counters["bytes_per_tick"] = perTick;
  tav::bench::summaryLine(what, "radar tick through the door for a %s caller: %.2f us, %.0f bytes",
                          what, each, perTick);
}
BENCHMARK_CAPTURE(BM_RadarTick, cp437, Charset::cp437, "CP437")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RadarTick, utf8, Charset::utf8, "UTF-8")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tav::bench::runWithSummary(argc, argv); }
