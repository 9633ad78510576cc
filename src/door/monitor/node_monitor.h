#pragma once
// Giving a call with a remote caller its node's control endpoint.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "door/dropfile/context.h"
#include "door/line/line.h"
#include "door/terminal/sysop_terminal.h"

namespace tav::monitor {

/// The sysop's terminal of a call on `line`: `local` (the terminal the door
/// runs at, or nullptr) together with the endpoint of the context's node in
/// the nodes folder `folder` (ending in "/"). A drop
/// file without a node number counts as node 1. When the endpoint cannot
/// listen, `logProblem` gets the reason and `local` comes back alone: the
/// node plays unmonitored.
std::unique_ptr<SysopTerminal> withNodeEndpoint(
    std::unique_ptr<SysopTerminal> local, const DoorContext& context, const Line& line,
    const std::string& folder, const std::function<void(std::string_view)>& logProblem);

}  // namespace tav::monitor
