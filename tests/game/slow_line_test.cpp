// A caller at 2400 or 9600 bit/s: the board's relay passes the door's bytes
// on at the line's pace (ten bits a byte), and the door, which knows the
// rate from the drop file, never lets them pile up. Five minutes of level-4
// games at the fastest speed on the fake clock, with turns and tag moves
// typed all along: the relay's backlog stays bounded and every key's answer
// reaches the caller within half a second.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/door.h"
#include "game/aircraft.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "support/door_harness.h"
#include "support/door_peek.h"
#include "support/script_time.h"

namespace tav {
namespace {

constexpr double kPlaySeconds = 300;

// What the relay does with each flush: the bytes wait behind those before
// them and leave at the line's pace.
struct PacedRelay {
  double secondsPerByte;
  double lastLeaves = 0;  // when the last byte sent so far reaches the caller
  struct Flush {
    double at, firstLeaves, lastLeaves;
  };
  std::vector<Flush> flushes;

  void pass(double now, std::size_t bytes) {
    const double first = std::max(now, lastLeaves) + secondsPerByte;
    lastLeaves = std::max(now, lastLeaves) + static_cast<double>(bytes) * secondsPerByte;
    flushes.push_back({now, first, lastLeaves});
  }
};

// Every 30 s: the clock started, a turn, a tag move, another turn, a strike.
std::vector<std::pair<double, std::string>> script() {
  std::vector<std::pair<double, std::string>> keys;
  for (double cycle = 0; cycle + 30 <= kPlaySeconds; cycle += 30) {
    for (const auto& [offset, key] : std::vector<std::pair<double, std::string>>{{1, "X"},
                                                                                 {4, "T"},
                                                                                 {4.6, "1"},
                                                                                 {5.3, "9"},
                                                                                 {9, "M"},
                                                                                 {9.7, "2"},
                                                                                 {10.2, "6"},
                                                                                 {15.1, "T"},
                                                                                 {15.8, "3"},
                                                                                 {16.4, "7"},
                                                                                 {27, "G"}})
      keys.emplace_back(cycle + offset, key);
  }
  return keys;
}

// `rate` is the line's; the door learns it from the drop file, or from the
// sysop's setting where the board writes its port's rate (`sysopRate`).
void playSlowly(int rate, int sysopRate = 0) {
  testing::HarnessOptions options;
  options.redraw = RedrawMode::automatic;
  options.baudText = std::to_string(sysopRate > 0 ? 38400 : rate) + " BAUD,N,8,1";
  options.lineRate = sysopRate;
  testing::DoorHarness door(options);
  ASSERT_TRUE(testing::redrawsCompactly()) << "a slow line gets compact redraws";
  const LocalTime start = door.clock.now();
  PacedRelay relay{10.0 / rate, 0, {}};
  std::size_t fed = 0;
  door.line().onFlush = [&] {
    const std::size_t sent = door.line().sent().size();
    relay.pass(testing::secondsBetween(start, door.clock.now()), sent - fed);
    fed = sent;
  };
  const auto keys = script();
  for (const auto& [at, key] : keys) door.line().typeAt(at, key);
  door.line().dropCarrierAt(kPlaySeconds + 5);
  GameState game;
  GameRandom random(2122296);
  door.runUntilReturn([&] {
    for (;;) {
      setUpGame(game, 4, 1, random);
      playPreparedGame(game, ShellHooks{}, 1);
    }
  });
  ASSERT_GT(relay.flushes.size(), 100u) << "the games ran";

  double worstBacklog = 0;
  for (const auto& f : relay.flushes) {
    // The hang-up sends the last screen whole: the call is over then.
    if (f.at < kPlaySeconds) worstBacklog = std::max(worstBacklog, f.lastLeaves - f.at);
  }
  EXPECT_LT(worstBacklog, 1.0) << "the relay never holds more than a second of the door's bytes";

  int answered = 0;
  for (const auto& [at, key] : keys) {
    const auto answer = std::find_if(relay.flushes.begin(), relay.flushes.end(),
                                     [at = at](const PacedRelay::Flush& f) { return f.at >= at; });
    if (answer == relay.flushes.end() || answer->at > at + 0.5) continue;  // nothing to show
    ++answered;
    EXPECT_LE(answer->firstLeaves - at, 0.5) << "the answer to " << key << " typed at " << at;
  }
  EXPECT_GE(answered, static_cast<int>(keys.size()) * 3 / 4) << "most keys change the screen";
}

TEST(SlowLine, At2400BitsASecondTheCallerNeverFallsBehind) { playSlowly(2400); }

TEST(SlowLine, At9600BitsASecondTheCallerNeverFallsBehind) { playSlowly(9600); }

// A board that always writes 38400: the sysop's --redraw=auto:2400 tells the
// door the modem's rate.
TEST(SlowLine, TheSysopGivesTheRateTheDropFileDoesNot) { playSlowly(2400, 2400); }

}  // namespace
}  // namespace tav
