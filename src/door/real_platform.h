#pragma once
// The platform of a real call: the wall clock, the caller's line and, where
// the door was started from one, the sysop's terminal.

#include <functional>
#include <string>
#include <string_view>

#include "door/door_runtime.h"
#include "door/dropfile/context.h"

namespace tav {

/// Where a node's control endpoint listens.
struct NodeMonitorSettings {
  /// The nodes folder, ending in "/"; empty: the node has no endpoint.
  std::string folder;
  /// Hears what the sysop should know: why the endpoint cannot listen (the
  /// node then plays unmonitored), a sysop key refused at a terminal that
  /// may be the caller's.
  std::function<void(std::string_view)> logProblem;
};

/// Opens the line the context names (none for local play), the sysop's
/// terminal when the door runs at one (local play, or a socket or tty line;
/// never with stdio as the line, which is the terminal's own standard input
/// and output; at a call from a drop file, unless the context declares it
/// the sysop's, as one that may be the caller's: callersTerminal) and a
/// RealClock; the runtime's own wait blocks on both.
/// With a remote caller and a nodes folder in `monitor`, the node's monitor
/// endpoint joins the sysop's terminal; it shows the facts of `door`'s call,
/// the door the platform is for. Throws std::runtime_error when the line
/// cannot be opened.
DoorPlatform makeRealPlatform(const DoorContext& context, Door& door,
                              const NodeMonitorSettings& monitor = {});

/// Blocks until the line or the sysop's keyboard (either may be null) has
/// input or `slice` passes; input already read from a descriptor ends it at
/// once, a signal (a hang-up) early. With `wakeOnHangUp` a caller who is
/// gone, or goes while it waits, ends it at once too; without it (a door
/// told not to watch the carrier) a dead line sleeps the slice. With neither
/// to watch it sleeps on the clock.
void waitForLineOrSysop(Line* line, SysopTerminal* sysop, std::chrono::microseconds slice,
                        Clock& clock, bool wakeOnHangUp);

}  // namespace tav
