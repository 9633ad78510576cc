// What the sysop sees when the game meets a failure it cannot go on from. The
// caller gets the fixed error screen; the cause goes to a log the sysop can
// read, since the screen alone says nothing about what went wrong. The data
// files are left as they are: every rewrite is one rename, so none is half
// written.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "door/door.h"
#include "game/game_startup.h"
#include "platform/files.h"

namespace tav {
namespace {

bool doorRunning = false;

}  // namespace

void logForSysop(std::string_view cause) {
  try {
    appendFile(kErrorLogFileName,
               doorDateText() + " " + doorTimeText() + "  " + std::string(cause) + "\r\n");
  } catch (...) {
    // A log that cannot be written must not hide the error screen.
  }
}

void markDoorRunning(bool running) { doorRunning = running; }

void reportBeforeDoor(std::string_view message) {
  const std::string text = "\r\n" + std::string(message) + "\r\n";
  const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    (void)!write(tty, text.data(), text.size());
    close(tty);
    return;
  }
  std::fputs(text.c_str() + 2, stderr);
}

void reportStartFailure(std::string_view message) {
  logForSysop(message);
  reportBeforeDoor(message);
}

[[noreturn]] void gameFailureHandler(const std::string& cause) {
  logForSysop(cause);
  if (!doorRunning) {
    reportBeforeDoor("ERROR: " + cause);
    throw DoorReturn{};
  }
  doorRunning = false;  // a failure while showing the error ends the call plainly
  try {
    doorCls();
    doorPrint("            E R R O R");
  } catch (const DoorReturn&) {
    throw;
  } catch (...) {
  }
  doorReturnToBbs();
}

}  // namespace tav
