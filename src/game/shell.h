#pragma once
// The game shell: the start-up after the door runs, the title screen and the
// Control Room menu, each menu action, and the hooks the simulation calls
// back into (daily limit, record a game).

#include <array>
#include <string>

#include "game/aircraft.h"
#include "game/play_game.h"
#include "game/player_records.h"
#include "gamedata/game_config.h"

namespace tav {

/// What the shell holds for the whole run.
struct ShellState {
  std::string playerName;  // the key of the caller's record
  std::string monthCode;   // "01".."12", taken at start-up
  CallerFigures figures;   // refreshed at every back-to-title
  std::string lastKey;     // the key of the last press-any-key or question
  GameConfig config;       // tavrel.cfg, read at start-up
  GameState game;          // the game played; its tick time carries over to the next
};

/// Start-up, then the Control Room until the call ends. Never returns: the
/// call ends through DoorReturn; failures throw to the program's handler.
[[noreturn]] void runShell(ShellState& shell);

/// Start-up: ANSI check, player name, status texts, configuration, month
/// check. A caller without ANSI is sent back to the BBS (DoorReturn).
void shellStartUp(ShellState& shell);

/// The menu cycle: caller lookup, title, menu, one action, and again.
[[noreturn]] void controlRoom(ShellState& shell);

/// The title screen with the caller's figures as they stand (no lookup);
/// the menu follows it.
void showTitleScreen(const ShellState& shell);

/// The daily limit: true when the caller may start a game; otherwise the
/// refusal screen has been shown and answered (its key in shell.lastKey).
bool dailyLimit(ShellState& shell);

/// Records a finished game's pay: the caller's month, the monthly pay line,
/// both bulletins. Returns for back to title.
void recordAGame(const ShellState& shell, int pay);

/// The hooks handed to the simulation; they act on `shell`, which must
/// outlive them.
ShellHooks shellHooks(ShellState& shell);

/// The twenty rows of the title picture (row 1 first), each to be printed at
/// column 1 of its row.
const std::array<std::string, 20>& titleArt();

}  // namespace tav
