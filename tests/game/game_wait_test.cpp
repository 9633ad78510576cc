// How often a game wakes: once per tick while the clock runs, and before it
// runs (the preview) only when the call clock changes, never on a short
// slice of its own.

#include <gtest/gtest.h>

#include "game/aircraft.h"
#include "game/endings.h"
#include "game/game_loop.h"
#include "game/game_random.h"
#include "game/game_setup.h"
#include "support/door_harness.h"
#include "support/script_time.h"

namespace tav {
namespace {

// Aircraft that stay on the radar for 13 ticks when nobody steers them.
constexpr std::uint32_t kLongGameSeed = 2122296;

double secondsSince(testing::DoorHarness& door, const LocalTime& start) {
  return testing::secondsBetween(start, door.clock.now());
}

TEST(GameWait, ARunningGameWakesOncePerTickAndTheTickRunsOnTime) {
  for (const double startSecond : {0.0, 0.3, 0.7}) {
    SCOPED_TRACE("clock started at " + std::to_string(startSecond) + " s into a second");
    testing::DoorHarness door;
    door.clock.advanceSeconds(startSecond);
    GameState game;
    GameRandom random(kLongGameSeed);
    setUpGame(game, 4, 1, random);
    game.started = true;
    game.lastTickTime = gameClockNow();
    const LocalTime start = door.clock.now();
    int wakes = 0, ticks = 0;
    try {
      while (secondsSince(door, start) < 20) {
        const std::int32_t before = game.lastTickTime;
        tickCheck(game);
        if (game.lastTickTime != before) ++ticks;
        restBetweenPolls(game);
        ++wakes;
      }
    } catch (const GameEnded&) {
      FAIL() << "the aircraft of this seed stay up for 26 s";
    }
    EXPECT_GE(ticks, 9) << "a tick every 2 s";
    EXPECT_LE(wakes, ticks + 2) << "one wake per tick (and the call clock's minute)";
  }
}

TEST(GameWait, ThePreviewSleepsUntilAKeyOrTheCallClockChanges) {
  testing::DoorHarness door;
  const LocalTime start = door.clock.now();  // where the caller's script starts
  GameState game;
  GameRandom random(kLongGameSeed);
  setUpGame(game, 4, 1, random);
  restBetweenPolls(game);
  EXPECT_GT(secondsSince(door, start), 1.0) << "no short slice before the clock runs";
  EXPECT_LE(secondsSince(door, start), 61.0) << "the status clock's minute still shows";
  door.line().typeAt(secondsSince(door, start) + 3.25, "X");
  const LocalTime before = door.clock.now();
  restBetweenPolls(game);
  EXPECT_NEAR(secondsSince(door, before), 3.25, 0.01) << "a key wakes it at once";
}

}  // namespace
}  // namespace tav
