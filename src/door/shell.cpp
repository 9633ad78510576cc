// The sysop's command interpreter (Alt-J), run on the sysop's terminal while
// the caller waits; the line stays open and the call clock keeps running.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

struct InShell {
  explicit InShell(Door& door) : shell(door.state().inShell) { shell = true; }
  ~InShell() { shell = false; }
  bool& shell;
};

void showShellScreen(Door& door) {
  detail::clearLocalScreen(door);
  doorLocalPrint(door, std::string(detail::kCrLf) + texts(door).shellScreen);
  door.state().emulator.setCursor(settings(door).shellCursorRow, 1);
}

}  // namespace

void doorShell(Door& door) {
  InShell inShell(door);
  doorPrintLine(door, std::string(detail::kCrLf) + texts(door).shellNotice);
  // With compact redraws the caller gets the notice now and keeps that
  // screen: the shell's screen is the sysop's alone, and the caller's comes
  // back on the local screen once the shell is over.
  detail::flushOutput(door);
  const Screen callerScreen = door.state().emulator.screen();
  door.state().callerHeld = true;
  showShellScreen(door);
  detail::flushOutput(door);
  if (door.state().platform.sysop) door.state().platform.sysop->runShell();
  door.state().callerHeld = false;
  if (door.state().compact) door.state().emulator.restoreScreen(callerScreen);
  doorStatusLine(door);
  door.state().emulator.setCursor(1, 1);
  doorPrintLine(door, std::string(detail::kCrLf) + texts(door).shellReturned + detail::kCrLf);
}

}  // namespace tav
