#pragma once
// Where the simulation and the game shell meet. The shell starts a game with
// playGame; the simulation calls back into the shell for the daily limit and
// for recording a finished game's pay. playGame returning means "back to
// title".

#include <functional>

#include "game/aircraft.h"

namespace tav {

/// What the simulation needs from the shell.
struct ShellHooks {
  /// The daily limit (run again when the caller presses a key other than 1-4
  /// or Q at the level table): true when a turn is left and the level table
  /// is shown again, false when the refusal screen was shown.
  std::function<bool()> dailyLimit;
  /// Record a game: adds the pay to the caller's month, counts the turn,
  /// shows the monthly pay and updates the top ten and its bulletins.
  std::function<void(int pay)> recordGame;
  /// The base speed delay in seconds (item 4 of the game configuration): the
  /// Medium speed of play, from which every speed choice is taken.
  int baseDelay = 3;
};

/// One game in `state` from the level choice to its pay (or to the caller
/// quitting or going on strike). Returns when the shell goes back to title.
void playGame(GameState& state, const ShellHooks& hooks);

/// The sysop's F10 chat. Runs the chat, then throws ChatResume, which the
/// command loop catches while a game runs and the shell's menu loop catches
/// otherwise (it shows the title and menu again). A running game's clock
/// restarts at the chat's end.
[[noreturn]] void sysopChat(GameState& state);

}  // namespace tav
