// The limits that end a call: the caller's time, carrier loss, and the two
// ways out (hanging up and returning to the board).

#include <cmath>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::message;
using detail::option;
using detail::state;

namespace {

void timeLimitReached() {
  detail::writeLocal(state().windowRows + 1, 70, message(18), static_cast<std::uint8_t>(option(8)));
  doorBeep();
  detail::printUnchecked(message(19));
  doorHangUp();
  doorReturnToBbs();
}

void showMinutes(int secondsLeft) {
  if (option(17) != 1) return;
  const std::string text =
      option(9) == 1 ? " " + std::to_string(secondsLeft / 60 + 1) + message(37) : message(25);
  detail::writeLocal(25, 72, text, static_cast<std::uint8_t>(option(8)));
}

void clockCheck() {
  detail::DoorState& s = state();
  if (!s.initialized || s.ended) return;
  detail::pumpLocalKeys();
  const double left = (s.callLimit - detail::callElapsed()) * 10.0 / 182.0;
  const int secondsLeft = static_cast<int>(std::nearbyint(left));
  showMinutes(secondsLeft);
  // A stopped clock (the built-in chat) charges nothing, so it cannot end
  // the call or warn either.
  if (option(9) == 0) return;
  if (secondsLeft < -1) timeLimitReached();
  if (option(13) > secondsLeft && option(13) > 0 && !s.lowTimeWarned) {
    s.lowTimeWarned = true;
    doorBeep();
    detail::printUnchecked(std::string(detail::kCrLf) + message(29) + detail::kCrLf);
  }
}

void carrierLoss() {
  doorStatusMessage(message(15));
  // The pause lets the sysop read the message; a headless door has nobody to
  // read it, and its board waits for the node to come free.
  if (state().platform.sysop) detail::pauseTicks(option(4));
  doorReturnToBbs();
}

}  // namespace

void doorTimeCheck(int mode) {
  if (mode == 1)
    doorStatusLine();
  else
    clockCheck();
}

int doorMinutesLeft() {
  return detail::numericValue(message(35)) - detail::callElapsed() / detail::kTicksPerMinute;
}

void doorIdle() {
  detail::DoorState& s = state();
  if (s.ended) return;
  const bool lost = option(7) == 1 && !s.local && s.platform.line && s.platform.line->carrierLost();
  if (!s.inShell) {
    for (LocalKey key = detail::takeAltKey(); key.alt; key = detail::takeAltKey())
      detail::sysopKey(key);
  }
  if (lost) carrierLoss();
}

void doorHangUp() {
  detail::DoorState& s = state();
  doorStatusMessage(message(14));
  if (s.local || !s.platform.line || s.ended) return;
  detail::flushOutput();  // what was printed before the hang-up still goes out
  s.platform.line->setDtr(false);
  detail::pauseTicks(option(1));
  s.platform.line->setDtr(true);
}

void doorReturnToBbs() {
  detail::DoorState& s = state();
  if (s.ended) throw DoorReturn{};
  if (s.graphics > 0) detail::printUnchecked(detail::kResetText);
  if (s.local)
    detail::clearLocalScreen();
  else
    doorStatusMessage(message(17));
  detail::flushOutput();
  s.ended = true;
  if (s.platform.sysop) s.platform.sysop->restore();
  if (!s.local && s.platform.line) s.platform.line->close();
  throw DoorReturn{};
}

}  // namespace tav
