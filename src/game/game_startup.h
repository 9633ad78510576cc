#pragma once
// The game program's start sequence: after the drop file has been read it
// fills the door tables with this game's texts and settings, installs the
// sysop's function keys and the program-wide failure handler, starts the door
// and hands over to the shell.

#include <string>
#include <string_view>

#include "door/dropfile/context.h"
#include "game/aircraft.h"

namespace tav {

/// Runs the whole call with the facts the drop file gave: the start
/// sequence, then the shell. Returns the program's exit code once the door
/// has returned to the BBS (0; 1 after the failure handler). The door in use
/// must already have its platform (doorUsePlatform).
int runGame(const DoorContext& call);

/// The start sequence up to and including doorInit and the chat bar. The
/// sysop's keys act on `game`, which must outlive the door's run.
void gameStartSequence(GameState& game, DoorContext call);

/// The game's hot keys: F1 returns to the BBS, F2 hangs up first, F10 runs
/// the game's own chat (which resumes through ChatResume and restarts the
/// clock of `game`). Other keys are ignored.
void gameHotKey(const std::string& key, GameState& game);

/// The program-wide failure handler: clears the screen, shows
/// "            E R R O R" to the caller and the local screen, appends the
/// cause with date and time to the sysop's error log and returns to the BBS
/// (throws DoorReturn). Before the door runs (`doorRunning` false) it writes
/// the cause to the local screen instead.
[[noreturn]] void gameFailureHandler(const std::string& cause, bool doorRunning);

/// The sysop's error log in the door directory.
inline constexpr std::string_view kErrorLogFileName = "tavrel.err";

/// Appends a line (date, time, text) to the sysop's error log, and writes
/// the text with the door directory ("(in DIR)") to the system log (syslog,
/// as "tavrel") and to standard error when that goes somewhere of its own
/// (not a terminal, not the caller's stdio line). A log that cannot be
/// written is skipped; never throws.
void logForSysop(std::string_view cause);

/// Shows a message when the door is not running yet: on the sysop's terminal
/// when there is one, else on standard error unless logForSysop writes
/// there already.
void reportBeforeDoor(std::string_view message);

/// The message for a call that would be local play while no terminal is
/// attached to play at: `dropFile` (as the board gave it) reads as local
/// play, or is empty because the board gave none.
std::string unseenLocalCallMessage(std::string_view dropFile);

/// A call that cannot start (no usable drop file, no line for the caller):
/// appends the message to the sysop's error log with date and time, then
/// shows it as reportBeforeDoor does. Never throws.
void reportStartFailure(std::string_view message);

}  // namespace tav
