// The sysop's Alt keys. Only keys from the sysop's own terminal typed with
// Alt held arrive here; nothing the caller sends can reach them.

#include "door/door_state.h"

namespace tav::detail {

namespace {

// The sysop's time keys move the call clock by one BIOS minute, so the
// status clock moves by exactly one minute per key.
void moveCallStart(int ticks) {
  if (!settings().sysopTimeKeys || !settings().clockRunning) return;
  restartInactivity();
  state().callStart += ticks;
}

}  // namespace

void sysopKey(const LocalKey& key) {
  switch (key.scanCode) {
    case kAltR:
    case kAltX:
      if (settings().sysopMayReturn) doorReturnToBbs();
      break;
    case kAltH:
      doorHangUp();
      doorReturnToBbs();
      break;
    case kAltJ:
      doorShell();
      break;
    case kAltMinus:
      moveCallStart(-kTicksPerMinute);
      break;
    case kAltEquals:
      moveCallStart(kTicksPerMinute);
      break;
    case kAltC:
      restartInactivity();
      if (!settings().builtInChatBarred) doorChat();
      break;
    default:
      break;  // any other Alt key is read and ignored
  }
}

}  // namespace tav::detail
