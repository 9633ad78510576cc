// What the sysop sees when the game meets a failure it cannot go on from. The
// caller gets the fixed error screen; the cause goes to a log the sysop can
// read, since the screen alone says nothing about what went wrong. The data
// files are left as they are: every rewrite is one rename, so none is half
// written.

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "door/door.h"
#include "game/game_startup.h"
#include "platform/files.h"

namespace tav {
namespace {

bool sameFile(int a, int b) {
  struct stat x {
  }, y{};
  return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Standard error is the sysop's when it goes somewhere of its own (the
// board's or the service manager's log): not a terminal, where the door's
// screen is, and not the caller's stdio line.
bool standardErrorIsTheSysops() {
  return ::isatty(STDERR_FILENO) == 0 && !sameFile(STDERR_FILENO, STDOUT_FILENO) &&
         !sameFile(STDERR_FILENO, STDIN_FILENO);
}

void tellStandardError(std::string_view cause) {
  if (!standardErrorIsTheSysops()) return;
  const std::string text = "tavrel: " + std::string(cause) + "\n";
  (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// The date and time by the call's clock; a start that fails before the door
// is in place goes by the wall clock.
std::string logStamp() {
  if (aDoorIsInUse()) return doorDateText() + " " + doorTimeText();
  RealClock wallClock;
  return wallClock.dateText() + " " + wallClock.timeText();
}

void tellSystemLog(std::string_view cause) {
  ::openlog("tavrel", LOG_PID, LOG_USER);
  ::syslog(LOG_ERR, "%.*s", static_cast<int>(cause.size()), cause.data());
  ::closelog();
}

}  // namespace

// A full disk or a read-only door directory keeps tavrel.err from being
// written: the cause goes to standard error and the system log as well, so
// it always reaches the sysop. Those are shared by every door of the board,
// so they also name the door directory the cause was met in.
void logForSysop(std::string_view cause) {
  try {
    appendFile(kErrorLogFileName, logStamp() + "  " + std::string(cause) + "\r\n");
  } catch (...) {
    // A log that cannot be written must not hide the error screen.
  }
  const std::string here = currentDirectory();
  const std::string placed = std::string(cause) + " (in " + (here.empty() ? "?" : here) + ")";
  tellStandardError(placed);
  tellSystemLog(placed);
}

void reportBeforeDoor(std::string_view message) {
  const std::string text = "\r\n" + std::string(message) + "\r\n";
  const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    (void)!write(tty, text.data(), text.size());
    close(tty);
    return;
  }
  if (!standardErrorIsTheSysops()) std::fputs(text.c_str() + 2, stderr);
}

std::string unseenLocalCallMessage(std::string_view dropFile) {
  if (dropFile.empty())
    return "ERROR: no drop file was given and no terminal is attached for local play: the "
           "board's command line for the door must end in the drop file's path.";
  return "ERROR: " + std::string(dropFile) +
         " is a local call (port 0), but no terminal is attached to play it at.";
}

void reportStartFailure(std::string_view message) {
  logForSysop(message);
  reportBeforeDoor(message);
}

[[noreturn]] void gameFailureHandler(const std::string& cause, bool doorRunning) {
  logForSysop(cause);
  if (!doorRunning) {
    reportBeforeDoor("ERROR: " + cause);
    throw DoorReturn{};
  }
  // A failure while showing the error ends the call plainly.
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
