#pragma once
// The clock of a running game and the waits that keep it running. A tick
// that ends the game throws GameEnded, which unwinds whatever dialogue was
// waiting back to playGame, where the ending is shown and paid.

#include <cstdint>
#include <string>

#include "game/aircraft.h"
#include "game/play_game.h"
#include "game/rules.h"

namespace tav {

/// Thrown by runTick when a tick has met an ending.
struct GameEnded {
  Ending ending;
};

/// The time of day in whole seconds since midnight, rounded to the nearest
/// second (0 to 86399), from the door's clock.
std::int32_t gameClockNow();

/// Seconds from `last` to `now` on a clock that returns to 0 at midnight, by
/// the one rule of elapsed time (elapsedOnDayCount): across a midnight the
/// day is added, a clock set back a little gives 0.
std::int32_t secondsSince(std::int32_t last, std::int32_t now);

/// The clock test: runs a tick of `state` when the game has started and
/// more than tickDelay seconds have passed since the last one. May throw
/// GameEnded.
void tickCheck(GameState& state);

/// One tick: every active aircraft moves and is tested, then the radar is
/// redrawn and the tick time taken. Throws GameEnded on an ending.
void runTick(GameState& state);

/// Waits for a key while the clock of `state` runs: the door's housekeeping
/// poll, a key read without waiting and the clock test, resting briefly
/// between passes that find no key. Returns the key as read.
std::string runningWait(GameState& state);

/// Plays the game already set up in `state` from its first screen and
/// preview: returns after a strike, or after the ending has been shown and
/// its pay handed to hooks.recordGame.
void playPreparedGame(GameState& state, const ShellHooks& hooks, int baseDelay);

/// Rests until input may have arrived or the next tick of `state` is due
/// (before its clock runs: until a key or a change of the call clock); used
/// between polls that found no key.
void restBetweenPolls(const GameState& state);

}  // namespace tav
