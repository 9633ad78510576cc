// tavrel: the door game. The board starts it with the drop file's path (no
// argument: local play at this terminal), optionally after --charset=NAME.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/real_platform.h"
#include "game/command_line.h"
#include "game/game_startup.h"
#include "platform/file_lookup.h"

int main(int argc, char** argv) {
  tav::doorSetProgramPath(argv[0]);
  const tav::GameCommandLine line =
      tav::readGameCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case tav::GameCommandLine::Action::kHelp:
      std::cout << tav::gameHelpText();
      return 0;
    case tav::GameCommandLine::Action::kVersion:
      std::cout << tav::gameVersionText();
      return 0;
    case tav::GameCommandLine::Action::kError:
      std::cerr << line.error << '\n';
      return 2;
    case tav::GameCommandLine::Action::kPlay:
      break;
  }
  const std::optional<tav::Charset> charset =
      tav::callCharset(line.charset, std::getenv("TAVREL_CHARSET"));
  if (!charset) {
    std::cerr << tav::kCharsetEnvironmentError << '\n';
    return 2;
  }
  // A start that fails goes to the sysop's error log too: a board that runs
  // the door detached shows its output to nobody.
  try {
    tav::readDropFile(line.dropFileTail);
  } catch (const tav::DropFileFailure& failure) {
    tav::reportStartFailure(failure.what());
    return 1;
  }
  if (line.aliasName) tav::useCallerAlias(tav::doorContext);
  tav::doorContext.relayAddress = line.connectTo;
  try {
    tav::DoorPlatform platform = tav::makeRealPlatform(tav::doorContext);
    platform.charset = *charset;
    tav::doorUsePlatform(std::move(platform));
  } catch (const std::exception& error) {
    tav::reportStartFailure(std::string("ERROR: ") + error.what());
    return 1;
  }
  return tav::runGame();
}
