/*
 * Reads the door's internal state for tests and forwards flushDoor to the runtime's own flush, so
 * that only this code includes door_state.h.
 */
#include "support/door_peek.h"

#include "door/door_state.h"

namespace tav::testing {

void flushDoor(Door& door) { detail::flushOutput(door); }

const Screen& localScreen(const Door& door) { return door.state().emulator.screen(); }

bool playsLocally(const Door& door) { return door.state().local; }

bool callerUsesUtf8(const Door& door) { return door.state().utf8Line; }

bool redrawsCompactly(const Door& door) { return door.state().compact; }

}  // namespace tav::testing
