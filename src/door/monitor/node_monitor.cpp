// A call's endpoint, fed with what the runtime knows of the call.

#include "door/monitor/node_monitor.h"

#include <unistd.h>

#include "door/door.h"
#include "door/monitor/node_endpoint.h"
#include "door/terminal/sysop_pair.h"

namespace tav::monitor {

// Builds the call's facts in two parts: those fixed for the call are filled in once, while minutes
// left, activity and idle time are read anew whenever the endpoint asks. Without a local terminal
// the endpoint serves alone; otherwise a pair takes ownership of both.
std::unique_ptr<SysopTerminal> withNodeEndpoint(
    std::unique_ptr<SysopTerminal> local, const DoorContext& context, const Line& line,
    const std::string& folder, const std::function<void(std::string_view)>& logProblem) {
  const int node = context.nodeNumber > 0 ? context.nodeNumber : 1;
  NodeFacts fixed;
  fixed.node = node;
  fixed.pid = static_cast<long>(::getpid());
  fixed.callerName = context.callerName;
  fixed.callerLocation = context.callerCity;
  fixed.line = line.transportName();
  // Captured by value, because fixed is a local and the function may be called after this one
  // returns.
  auto facts = [fixed] {
    NodeFacts now = fixed;
    now.minutesLeft = doorMinutesLeft();
    now.activity = doorActivity();
    now.idleSeconds = doorIdleSeconds();
    return now;
  };
  std::string problem;
  auto endpoint = NodeEndpoint::open(folder, node, facts, problem);
  if (!endpoint) {
    if (logProblem) logProblem("Node monitor: " + problem);
    return local;
  }
  if (!local) return endpoint;
  return std::make_unique<SysopPair>(std::move(local), std::move(endpoint));
}

}  // namespace tav::monitor
