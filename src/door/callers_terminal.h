#pragma once
// A terminal the door runs at but cannot know to be the sysop's. A board may
// run the door on a pseudo-terminal it relays to the caller and still write a
// "local" drop file, so at a call from a drop file the terminal is the
// caller's until the sysop says otherwise: it shows the caller's screen
// without the status rows and gives the door its ordinary keys, while the
// sysop's keys (Alt, F1, F2, F10) and the shell never act from it. The
// sysop's terminals are the node monitor's watcher, local play started by
// hand, and a terminal declared the sysop's (--sysop-terminal).

#include <functional>
#include <memory>
#include <string_view>

#include "door/terminal/sysop_terminal.h"

namespace tav {

/// `terminal` (not null) as a terminal that is perhaps the caller's; it
/// shows no row below the first `windowRows()` (the status area). The first
/// refused shell, and the first other refused sysop key, go to `log` (one
/// line each a call, so a caller cannot fill the sysop's log).
std::unique_ptr<SysopTerminal> callersTerminal(std::unique_ptr<SysopTerminal> terminal,
                                               std::function<int()> windowRows,
                                               std::function<void(std::string_view)> log);

}  // namespace tav
