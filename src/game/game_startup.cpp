#include "game/game_startup.h"

#include <exception>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "game/door_texts.h"
#include "game/play_game.h"
#include "game/shell.h"
#include "platform/failure.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

std::string describe(const Failure& failure) {
  return "Error " + std::to_string(failure.errorNumber()) + " " + failureText(failure);
}

// Runs `body`; any failure other than the end of the call goes to the
// program-wide handler, which uses the door's screen once the door runs.
template <class Body>
void withFailureHandler(bool& failed, const bool& doorRunning, Body body) {
  try {
    body();
  } catch (const Failure& failure) {
    failed = true;
    gameFailureHandler(describe(failure), doorRunning);
  } catch (const std::exception& error) {
    failed = true;
    gameFailureHandler(std::string("Failure: ") + error.what(), doorRunning);
  }
}

}  // namespace

void gameHotKey(const std::string& key, GameState& game) {
  if (key == kKeyF1) doorReturnToBbs();
  if (key == kKeyF2) {
    doorHangUp();
    doorReturnToBbs();
  }
  if (key == kKeyF10) sysopChat(game);
}

void gameStartSequence(GameState& game, DoorContext call) {
  call.callerName = doorProperCase(call.callerName);
  doorSetHotKeyHandler([&game](const std::string& key) { gameHotKey(key, game); });
  doorInit(call, gameStartTexts(call), gameDoorSettings());
  doorSettings().builtInChatBarred = true;  // the game's own chat on F10 replaces it
}

int runGame(const DoorContext& call) {
  bool failed = false, doorRunning = false;
  ShellState shell;
  // The sysop's keys act on this call's game, which ends here.
  struct HotKeysOff {
    ~HotKeysOff() { doorSetHotKeyHandler(nullptr); }
  } hotKeysOff;
  try {
    withFailureHandler(failed, doorRunning, [&] {
      gameStartSequence(shell.game, call);
      doorRunning = true;
    });
    withFailureHandler(failed, doorRunning, [&shell] { runShell(shell); });
  } catch (const DoorReturn&) {
  }
  return failed ? 1 : 0;
}

}  // namespace tav
