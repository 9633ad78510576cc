// The sysop's command interpreter (Alt-J), run on the sysop's terminal while
// the caller waits; the line stays open and the call clock keeps running.

#include <string>

#include "door/door_state.h"

namespace tav {

using detail::message;
using detail::option;
using detail::state;

namespace {

struct InShell {
  InShell() { state().inShell = true; }
  ~InShell() { state().inShell = false; }
};

void showShellScreen() {
  detail::clearLocalScreen();
  doorLocalPrint(std::string(detail::kCrLf) + message(27));
  state().emulator.setCursor(option(11), 1);
}

}  // namespace

void doorShell() {
  InShell inShell;
  doorPrintLine(std::string(detail::kCrLf) + message(26));
  showShellScreen();
  detail::flushOutput();
  if (state().platform.sysop) state().platform.sysop->runShell();
  state().options[15] = 1;
  doorStatusLine();
  state().emulator.setCursor(1, 1);
  doorPrintLine(std::string(detail::kCrLf) + message(28) + detail::kCrLf);
}

}  // namespace tav
