// The limits that end a call: the caller's time, carrier loss, and the two
// ways out (hanging up and returning to the board).

#include <algorithm>
#include <cmath>
#include <string>

#include "door/door_state.h"

namespace tav {

using detail::settings;
using detail::texts;

namespace {

void timeLimitReached(Door& door) {
  detail::writeLocal(door, door.state().windowRows + 1, 70, texts(door).timeExceededTag,
                     settings(door).statusAttribute);
  doorBeep(door);
  detail::printUnchecked(door, texts(door).timeLimitExceeded);
  doorHangUp(door);
  doorReturnToBbs(door);
}

void showMinutes(Door& door, int secondsLeft) {
  if (!settings(door).statusArea) return;
  const std::string text =
      settings(door).clockRunning
          ? " " + std::to_string(secondsLeft / 60 + 1) + texts(door).minutesSuffix
          : texts(door).pausedTag;
  detail::writeLocal(door, 25, 72, text, settings(door).statusAttribute);
}

int secondsLeftNow(Door& door) {
  const double left =
      static_cast<double>(door.state().callLimit - detail::callElapsed(door)) * 10.0 / 182.0;
  return static_cast<int>(std::nearbyint(left));
}

void clockCheck(Door& door) {
  detail::DoorState& s = door.state();
  if (!s.initialized || s.ended) return;
  detail::pumpLocalKeys(door);
  const int secondsLeft = secondsLeftNow(door);
  showMinutes(door, secondsLeft);
  // A stopped clock (the built-in chat) charges nothing, so it cannot end
  // the call or warn either.
  if (!settings(door).clockRunning) return;
  if (secondsLeft < -1) timeLimitReached(door);
  const int warnBelow = settings(door).lowTimeWarningSeconds;
  if (warnBelow > secondsLeft && warnBelow > 0 && !s.lowTimeWarned) {
    s.lowTimeWarned = true;
    doorBeep(door);
    detail::printUnchecked(door,
                           std::string(detail::kCrLf) + texts(door).lowTimeWarning + detail::kCrLf);
  }
}

void carrierLoss(Door& door) {
  doorStatusMessage(door, texts(door).carrierLost);
  // The pause lets the sysop read the message; a headless door has nobody to
  // read it, and its board waits for the node to come free.
  if (door.state().platform.sysop) detail::pauseTicks(door, settings(door).carrierLossPauseTicks);
  doorReturnToBbs(door);
}

}  // namespace

namespace detail {

// The minutes shown change when the seconds left pass a whole minute; the
// time limit falls at -2 seconds left, the low-time warning just below its
// mark.
int secondsUntilClockChanges(Door& door) {
  const DoorState& s = door.state();
  if (!s.initialized || s.ended) return 1;
  const int left = secondsLeftNow(door);
  int due = left >= 0 ? left % 60 + 1 : 1;
  if (settings(door).clockRunning) {
    due = std::min(due, left + 2);
    const int warnBelow = settings(door).lowTimeWarningSeconds;
    if (warnBelow > 0 && !s.lowTimeWarned && left >= warnBelow)
      due = std::min(due, left - warnBelow + 1);
  }
  return std::max(1, due);
}

}  // namespace detail

void doorTimeCheck(Door& door) { clockCheck(door); }

int doorMinutesLeft(Door& door) {
  return static_cast<int>(detail::callMinutes(door) -
                          detail::callElapsed(door) / detail::kTicksPerMinute);
}

void doorIdle(Door& door) {
  detail::DoorState& s = door.state();
  if (s.ended) return;
  const bool lost =
      settings(door).watchCarrier && !s.local && s.platform.line && s.platform.line->carrierLost();
  if (!s.inShell) {
    for (LocalKey key = detail::takeAltKey(door); key.alt; key = detail::takeAltKey(door))
      detail::sysopKey(door, key);
  }
  if (lost) carrierLoss(door);
}

void doorHangUp(Door& door) {
  detail::DoorState& s = door.state();
  doorStatusMessage(door, texts(door).hangingUp);
  if (s.local || !s.platform.line || s.ended) return;
  detail::flushOutput(door);  // what was printed before the hang-up still goes out
  s.platform.line->setDtr(false);
  detail::pauseTicks(door, settings(door).hangUpTicks);
  s.platform.line->setDtr(true);
}

void doorReturnToBbs(Door& door) {
  detail::DoorState& s = door.state();
  if (s.ended) throw DoorReturn{};
  if (s.graphics != GraphicsLevel::kAscii) {
    detail::printUnchecked(door, detail::kResetText);
    // Compact updates carry no colour of their own: the board gets the
    // caller's terminal back in its plain colours all the same.
    if (s.compact) detail::sendRawToCaller(door, detail::kResetText);
  }
  detail::holdCallerScrollToWindow(door, false);
  if (s.local)
    detail::clearLocalScreen(door);
  else
    doorStatusMessage(door, texts(door).returningToBbs);
  detail::flushOutput(door);
  s.ended = true;
  if (s.platform.sysop) s.platform.sysop->restore();
  if (!s.local && s.platform.line) s.platform.line->close();
  throw DoorReturn{};
}

}  // namespace tav
