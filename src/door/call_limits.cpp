// The limits that end a call: the caller's time, carrier loss, and the two
// ways out (hanging up and returning to the board).

#include <algorithm>
#include <cmath>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::state;
using detail::texts;

namespace {

void timeLimitReached() {
  detail::writeLocal(state().windowRows + 1, 70, texts().timeExceededTag,
                     settings().statusAttribute);
  doorBeep();
  detail::printUnchecked(texts().timeLimitExceeded);
  doorHangUp();
  doorReturnToBbs();
}

void showMinutes(int secondsLeft) {
  if (!settings().statusArea) return;
  const std::string text = settings().clockRunning
                               ? " " + std::to_string(secondsLeft / 60 + 1) + texts().minutesSuffix
                               : texts().pausedTag;
  detail::writeLocal(25, 72, text, settings().statusAttribute);
}

int secondsLeftNow() {
  const double left = static_cast<double>(state().callLimit - detail::callElapsed()) * 10.0 / 182.0;
  return static_cast<int>(std::nearbyint(left));
}

void clockCheck() {
  detail::DoorState& s = state();
  if (!s.initialized || s.ended) return;
  detail::pumpLocalKeys();
  const int secondsLeft = secondsLeftNow();
  showMinutes(secondsLeft);
  // A stopped clock (the built-in chat) charges nothing, so it cannot end
  // the call or warn either.
  if (!settings().clockRunning) return;
  if (secondsLeft < -1) timeLimitReached();
  const int warnBelow = settings().lowTimeWarningSeconds;
  if (warnBelow > secondsLeft && warnBelow > 0 && !s.lowTimeWarned) {
    s.lowTimeWarned = true;
    doorBeep();
    detail::printUnchecked(std::string(detail::kCrLf) + texts().lowTimeWarning + detail::kCrLf);
  }
}

void carrierLoss() {
  doorStatusMessage(texts().carrierLost);
  // The pause lets the sysop read the message; a headless door has nobody to
  // read it, and its board waits for the node to come free.
  if (state().platform.sysop) detail::pauseTicks(settings().carrierLossPauseTicks);
  doorReturnToBbs();
}

}  // namespace

namespace detail {

// The minutes shown change when the seconds left pass a whole minute; the
// time limit falls at -2 seconds left, the low-time warning just below its
// mark.
int secondsUntilClockChanges() {
  const DoorState& s = state();
  if (!s.initialized || s.ended) return 1;
  const int left = secondsLeftNow();
  int due = left >= 0 ? left % 60 + 1 : 1;
  if (settings().clockRunning) {
    due = std::min(due, left + 2);
    const int warnBelow = settings().lowTimeWarningSeconds;
    if (warnBelow > 0 && !s.lowTimeWarned && left >= warnBelow)
      due = std::min(due, left - warnBelow + 1);
  }
  return std::max(1, due);
}

}  // namespace detail

void doorTimeCheck() { clockCheck(); }

int doorMinutesLeft() {
  return static_cast<int>(detail::callMinutes() - detail::callElapsed() / detail::kTicksPerMinute);
}

void doorIdle() {
  detail::DoorState& s = state();
  if (s.ended) return;
  const bool lost =
      settings().watchCarrier && !s.local && s.platform.line && s.platform.line->carrierLost();
  if (!s.inShell) {
    for (LocalKey key = detail::takeAltKey(); key.alt; key = detail::takeAltKey())
      detail::sysopKey(key);
  }
  if (lost) carrierLoss();
}

void doorHangUp() {
  detail::DoorState& s = state();
  doorStatusMessage(texts().hangingUp);
  if (s.local || !s.platform.line || s.ended) return;
  detail::flushOutput();  // what was printed before the hang-up still goes out
  s.platform.line->setDtr(false);
  detail::pauseTicks(settings().hangUpTicks);
  s.platform.line->setDtr(true);
}

void doorReturnToBbs() {
  detail::DoorState& s = state();
  if (s.ended) throw DoorReturn{};
  if (s.graphics > 0) {
    detail::printUnchecked(detail::kResetText);
    // Compact updates carry no colour of their own: the board gets the
    // caller's terminal back in its plain colours all the same.
    if (s.compact) detail::sendRawToCaller(detail::kResetText);
  }
  detail::holdCallerScrollToWindow(false);
  if (s.local)
    detail::clearLocalScreen();
  else
    doorStatusMessage(texts().returningToBbs);
  detail::flushOutput();
  s.ended = true;
  if (s.platform.sysop) s.platform.sysop->restore();
  if (!s.local && s.platform.line) s.platform.line->close();
  throw DoorReturn{};
}

}  // namespace tav
