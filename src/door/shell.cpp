// The sysop's command interpreter (Alt-J), run on the sysop's terminal while
// the caller waits; the line stays open and the call clock keeps running.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::state;
using detail::texts;

namespace {

struct InShell {
  InShell() { state().inShell = true; }
  ~InShell() { state().inShell = false; }
};

void showShellScreen() {
  detail::clearLocalScreen();
  doorLocalPrint(std::string(detail::kCrLf) + texts().shellScreen);
  state().emulator.setCursor(settings().shellCursorRow, 1);
}

}  // namespace

void doorShell() {
  InShell inShell;
  doorPrintLine(std::string(detail::kCrLf) + texts().shellNotice);
  // With compact redraws the caller gets the notice now and keeps that
  // screen: the shell's screen is the sysop's alone, and the caller's comes
  // back on the local screen once the shell is over.
  detail::flushOutput();
  const Screen callerScreen = state().emulator.screen();
  state().callerHeld = true;
  showShellScreen();
  detail::flushOutput();
  if (state().platform.sysop) state().platform.sysop->runShell();
  state().callerHeld = false;
  if (state().compact) state().emulator.restoreScreen(callerScreen);
  doorStatusLine();
  state().emulator.setCursor(1, 1);
  doorPrintLine(std::string(detail::kCrLf) + texts().shellReturned + detail::kCrLf);
}

}  // namespace tav
