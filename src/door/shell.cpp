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
  showShellScreen();
  detail::flushOutput();
  if (state().platform.sysop) state().platform.sysop->runShell();
  doorStatusLine();
  state().emulator.setCursor(1, 1);
  doorPrintLine(std::string(detail::kCrLf) + texts().shellReturned + detail::kCrLf);
}

}  // namespace tav
