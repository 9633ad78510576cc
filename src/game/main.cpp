// tavrel: the door game. The board starts it with the drop file's path (no
// argument: local play at this terminal), optionally after --charset=NAME.
// The sysop lists and watches the running nodes with --nodes and --watch.

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/monitor/monitor_protocol.h"
#include "door/monitor/node_tools.h"
#include "door/real_platform.h"
#include "game/command_line.h"
#include "game/game_startup.h"
#include "gamedata/game_files.h"
#include "platform/file_lookup.h"
#include "platform/files.h"

namespace {

// The nodes folder for the sysop's commands: the current directory's, where
// the board runs the door, else the one beside the program, so that a sysop
// can ask from anywhere.
std::string sysopNodesFolder() {
  struct stat info {};
  std::string here = tav::monitor::nodesFolder("");
  if (::stat(here.c_str(), &info) == 0) return here;
  return tav::monitor::nodesFolder(tav::doorProgramDir());
}

std::string noConfigurationMessage() {
  const std::string cwd = tav::currentDirectory();
  const std::string here = cwd.empty() ? "." : cwd;
  return "tavrel: found no " + std::string(tav::kGameConfigFileName) + " in " + here +
         ": the game runs in its door directory (cd there first; tavrel-door-setup makes "
         "one)\n";
}

}  // namespace

int main(int argc, char** argv) {
  tav::setProgramPath(argv[0]);
  const tav::GameCommandLine line =
      tav::readGameCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case tav::GameCommandLine::Action::kHelp:
      std::cout << tav::gameHelpText();
      return 0;
    case tav::GameCommandLine::Action::kVersion:
      std::cout << tav::gameVersionText();
      return 0;
    case tav::GameCommandLine::Action::kListNodes:
      return tav::monitor::listNodes(sysopNodesFolder(), line.json, STDOUT_FILENO);
    case tav::GameCommandLine::Action::kWatchNode:
      return tav::monitor::watchNode(sysopNodesFolder(), line.node);
    case tav::GameCommandLine::Action::kError:
      // A board's command line that cannot be right is the sysop's to mend:
      // the error log and the system log get it as well.
      if (line.boardMistake)
        tav::reportStartFailure(line.error);
      else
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
  const std::optional<tav::RedrawSetting> redraw =
      tav::callRedraw(line.redraw, std::getenv("TAVREL_REDRAW"));
  if (!redraw) {
    std::cerr << tav::kRedrawEnvironmentError << '\n';
    return 2;
  }
  // A start that fails goes to the sysop's error log too: a board that runs
  // the door detached shows its output to nobody.
  tav::DoorContext call;
  try {
    call = tav::readDropFile(line.dropFileTail);
  } catch (const tav::DropFileFailure& failure) {
    tav::reportStartFailure(failure.what());
    return 1;
  }
  // Local play anywhere but in a door directory would make a new game
  // there, or end in the error screen for want of the configuration.
  if (!call.dropFileRead && !tav::FEXIST(tav::kGameConfigFileName)) {
    std::cerr << noConfigurationMessage();
    return 1;
  }
  if (line.aliasName) tav::useCallerAlias(call);
  call.relayAddress = line.connectTo;
  call.terminalIsSysops = line.sysopTerminal;
  if (line.playNode > 0) call.nodeNumber = line.playNode;
  tav::Door door;
  const tav::DoorInUse inUse(door);
  try {
    // The door directory is the current one: the node listens in its nodes folder.
    const tav::NodeMonitorSettings monitor{tav::monitor::nodesFolder(""), tav::logForSysop};
    tav::DoorPlatform platform = tav::makeRealPlatform(call, door, monitor);
    platform.charset = *charset;
    platform.redraw = redraw->mode;
    platform.lineRate = redraw->lineRate;
    // A local call with no terminal would run unseen until the inactivity
    // limit, keeping the node from the next caller: a drop file that says
    // local play, or a board's command line that lost the drop file.
    if (!platform.line && !platform.sysop) {
      tav::reportStartFailure(tav::unseenLocalCallMessage(line.dropFileTail));
      return 1;
    }
    tav::doorUsePlatform(door, std::move(platform));
  } catch (const std::exception& error) {
    tav::reportStartFailure(std::string("ERROR: ") + error.what());
    return 1;
  }
  return tav::runGame(call);
}
