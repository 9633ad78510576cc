#pragma once
// Giving a call with a remote caller its node's control endpoint.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "door/dropfile/context.h"
#include "door/line/line.h"
#include "door/monitor/monitor_protocol.h"
#include "door/terminal/sysop_terminal.h"

namespace tav::monitor {

/// What only the running call knows and the monitor shows: asked at every
/// status request, it sets the caller's name as the call shows it, the
/// minutes left, the activity and the idle seconds in the node's facts.
using LiveCallFacts = std::function<void(NodeFacts&)>;

/// The sysop's terminal of a call on `line`: `local` (the terminal the door
/// runs at, or nullptr) together with the endpoint of the context's node in
/// the nodes folder `folder` (ending in "/"), which shows `liveFacts`. A drop
/// file without a node number counts as node 1; a number a live node has
/// already gives the next free one (logged). A node number that is none
/// (nodeNumber -1), or an endpoint that cannot listen, gives `logProblem`
/// the reason and `local` back alone: the node plays unmonitored.
std::unique_ptr<SysopTerminal> withNodeEndpoint(
    std::unique_ptr<SysopTerminal> local, const DoorContext& context, const Line& line,
    const std::string& folder, const LiveCallFacts& liveFacts,
    const std::function<void(std::string_view)>& logProblem);

}  // namespace tav::monitor
