// A call's endpoint, fed with what the runtime knows of the call.

#include "door/monitor/node_monitor.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "door/monitor/node_endpoint.h"
#include "door/terminal/sysop_pair.h"

namespace tav::monitor {

namespace {

// Numbers tried past a node's own before it gives up on a socket.
constexpr int kFreeNumberTries = 64;

bool socketAnswers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return live;
}

}  // namespace

std::unique_ptr<SysopTerminal> withNodeEndpoint(
    std::unique_ptr<SysopTerminal> local, const DoorContext& context, const Line& line,
    const std::string& folder, const LiveCallFacts& liveFacts,
    const std::function<void(std::string_view)>& logProblem) {
  const auto log = [&](const std::string& text) {
    if (logProblem) logProblem("Node monitor: " + text);
  };
  if (context.nodeNumber < 0) {
    log("the drop file's node number '" + context.nodeNumberText +
        "' is no node number; this node has no monitor socket (give it --node=N)");
    return local;
  }
  const int claimed = context.nodeNumber > 0 ? context.nodeNumber : 1;
  NodeFacts fixed;
  fixed.pid = static_cast<long>(::getpid());
  fixed.callerName = context.callerName;
  fixed.callerLocation = context.callerCity;
  fixed.line = line.transportName();
  // Two nodes that claim one number (CHAIN.TXT names none, so every node
  // says 1): the later takes the next free number rather than none.
  std::unique_ptr<NodeEndpoint> endpoint;
  std::string problem;
  int node = claimed;
  for (int tries = 0; !endpoint && tries < kFreeNumberTries; ++tries, ++node) {
    fixed.node = node;
    auto facts = [fixed, liveFacts] {
      NodeFacts now = fixed;
      if (liveFacts) liveFacts(now);
      return now;
    };
    problem.clear();
    endpoint = NodeEndpoint::open(folder, node, facts, problem);
    if (!endpoint && !socketAnswers(nodeSocketPath(folder, node))) break;
  }
  if (!endpoint) {
    log(problem.empty() ? "no free node number" : problem);
    return local;
  }
  if (fixed.node != claimed)
    log("node " + std::to_string(claimed) + " is already running; this node is node " +
        std::to_string(fixed.node));
  if (!local) return endpoint;
  return std::make_unique<SysopPair>(std::move(local), std::move(endpoint));
}

}  // namespace tav::monitor
