// The sysop's Alt keys. Only keys from the sysop's own terminal typed with
// Alt held arrive here; nothing the caller sends can reach them.

#include "door/door_state.h"

namespace tav::detail {

namespace {

// The sysop's time keys move the call clock by one BIOS minute, so the
// status clock moves by exactly one minute per key.
void moveCallStart(Door& door, int ticks) {
  if (!settings(door).sysopTimeKeys || !settings(door).clockRunning) return;
  restartInactivity(door);
  door.state().callStart += ticks;
}

}  // namespace

void sysopKey(Door& door, const LocalKey& key) {
  switch (key.scanCode) {
    case kAltR:
    case kAltX:
      if (settings(door).sysopMayReturn) doorReturnToBbs(door);
      break;
    case kAltH:
      doorHangUp(door);
      doorReturnToBbs(door);
      break;
    case kAltJ:
      doorShell(door);
      break;
    case kAltMinus:
      moveCallStart(door, -kTicksPerMinute);
      break;
    case kAltEquals:
      moveCallStart(door, kTicksPerMinute);
      break;
    case kAltC:
      restartInactivity(door);
      if (!settings(door).builtInChatBarred) doorChat(door);
      break;
    default:
      break;  // any other Alt key is read and ignored
  }
}

}  // namespace tav::detail
