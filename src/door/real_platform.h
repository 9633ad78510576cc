#pragma once
// The platform of a real call: the wall clock, the caller's line and, where
// the door was started from one, the sysop's terminal.

#include "door/dropfile/context.h"
#include "door/door.h"

namespace tav {

/// Opens the line the context names (none for local play), the sysop's
/// terminal when the door runs at one (local play, or a socket or tty line;
/// never with stdio as the line, which is the terminal's own standard input
/// and output), a RealClock, and a wait that blocks in poll(2) on both.
/// Throws std::runtime_error when the line cannot be opened.
DoorPlatform makeRealPlatform(const DoorContext& context);

}  // namespace tav
