// tavrel: the door game. The board starts it with the drop file's path (no
// argument: local play at this terminal).

#include <string>

#include "door/dropfile/context.h"
#include "door/door.h"
#include "door/helpers.h"
#include "door/real_platform.h"
#include "game/game_startup.h"

int main(int argc, char** argv) {
  tav::doorSetProgramPath(argv[0]);
  std::string commandTail;
  for (int i = 1; i < argc; ++i) commandTail += (i > 1 ? " " : "") + std::string(argv[i]);
  try {
    tav::readDropFile(commandTail);
  } catch (const tav::DropFileFailure& failure) {
    tav::reportBeforeDoor(failure.what());
    return 1;
  }
  try {
    tav::doorUsePlatform(tav::makeRealPlatform(tav::doorContext));
  } catch (const std::exception& error) {
    tav::reportBeforeDoor(std::string("ERROR: ") + error.what());
    return 1;
  }
  return tav::runGame();
}
