#pragma once
// What a test looks at inside a door that the game never needs: the local
// screen, the settled line facts, and a flush on demand (the runtime itself
// flushes before every wait and pause).

#include "door/door.h"
#include "door/screen/screen.h"

namespace tav::testing {

/// Sends what the door has queued for the caller and shows its local
/// screen, as the runtime does before a wait.
void flushDoor(Door& door = doorInUse());
/// The door's local screen: the emulator's record of the caller's screen
/// plus the status rows.
const Screen& localScreen(const Door& door = doorInUse());
/// True when the call is local play (nothing goes to a line).
bool playsLocally(const Door& door = doorInUse());
/// True when the caller's line is translated for a UTF-8 terminal.
bool callerUsesUtf8(const Door& door = doorInUse());
/// True when the caller gets compact redraws (only the changed cells).
bool redrawsCompactly(const Door& door = doorInUse());

}  // namespace tav::testing
