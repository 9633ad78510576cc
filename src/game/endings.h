#pragma once
// The three ways a game ends (collision, border, all landed), the pay and
// its hand-over to the shell's record a game.

#include "game/aircraft.h"
#include "game/play_game.h"
#include "game/rules.h"

namespace tav {

/// The pay of a finished game: $100 per landed aircraft, $100 more when all
/// have landed, less $5 per Turn or Altitude command; never below 0.
int gamePay(const GameState& state);

/// The ending's screen: final positions, then the message with its key wait
/// (collision, border) or its pause (success).
void showEnding(Ending ending, const GameState& state);

/// The pay line of the message area, held for about three seconds.
void showPay(int pay);

/// Shows the ending of the game in `state` and its pay and hands the pay to
/// hooks.recordGame, exactly once. A sysop chat in the middle brings back the
/// final radar and the part of the ending it interrupted.
void endGame(Ending ending, const GameState& state, const ShellHooks& hooks);

}  // namespace tav
