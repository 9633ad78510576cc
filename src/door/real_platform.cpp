// Putting a real call together.

#include "door/real_platform.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "door/callers_terminal.h"
#include "door/line/line.h"
#include "door/monitor/node_monitor.h"
#include "door/terminal/terminal_sysop.h"

namespace tav {

namespace {

bool sameDevice(int a, int b) {
  struct stat x {
  }, y{};
  return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && S_ISCHR(x.st_mode) && S_ISCHR(y.st_mode) &&
         x.st_rdev == y.st_rdev;
}

// The terminal is the sysop's only when the caller is not on it: stdio is
// the terminal's own input and output, and a tty line may be the very
// terminal the door runs at.
std::unique_ptr<SysopTerminal> sysopTerminalFor(Line* line) {
  if (line && std::string_view(line->transportName()) == "stdio") return nullptr;
  if (line && line->pollFd() >= 0 && sameDevice(line->pollFd(), STDIN_FILENO)) return nullptr;
  return openSysopTerminal(STDIN_FILENO, STDOUT_FILENO);
}

// What the node's monitor shows of the running call. The caller as the call
// names him: the program's form of the drop file's name ("John Smith" for
// "JOHN SMITH"), as on its status row.
void liveCallFacts(Door& door, monitor::NodeFacts& facts) {
  if (!doorCall(door).callerName.empty()) facts.callerName = doorCall(door).callerName;
  facts.minutesLeft = doorMinutesLeft(door);
  facts.activity = doorActivity(door);
  facts.idleSeconds = doorIdleSeconds(door);
}

}  // namespace

// The one wait for input of a real call (the runtime's, when the platform
// brings none of its own).
void waitForLineOrSysop(Line* line, SysopTerminal* sysop, std::chrono::microseconds slice,
                        Clock& clock, bool wakeOnHangUp) {
  if (line && line->bytesWaiting() > 0) return;
  if (sysop && sysop->keyWaiting()) return;
  pollfd fds[2];
  nfds_t count = 0;
  for (int fd : {line ? line->pollFd() : -1, sysop ? sysop->pollFd() : -1})
    if (fd >= 0) fds[count++] = pollfd{fd, POLLIN, 0};
  // A caller gone is news the runtime must act on now, not after a wait that
  // can last a minute. Looked at after the line's descriptor was taken: a
  // hang-up from here on shows on that descriptor and ends the poll.
  if (wakeOnHangUp && line && line->carrierLost()) return;
  if (count == 0) {
    clock.sleep(slice);
    return;
  }
  const auto ms = slice.count() <= 0 ? 0 : static_cast<int>((slice.count() + 999) / 1000);
  // Interrupted by a signal: back to the runtime, which looks at the carrier.
  const int ready = ::poll(fds, count, ms);
  // The line's descriptor comes first when it is polled at all; what the
  // poll found spares the line a look of its own.
  if (line && ready >= 0 && count > 0 && fds[0].fd == line->pollFd())
    line->notePolled(fds[0].revents != 0);
  // The sysop's descriptor comes last: the sysop's side looks at its sockets
  // only when this poll found something there.
  if (sysop && count > 0 && fds[count - 1].fd == sysop->pollFd())
    sysop->notePolled(ready < 0 || fds[count - 1].revents != 0);
}

DoorPlatform makeRealPlatform(const DoorContext& context, Door& door,
                              const NodeMonitorSettings& monitor) {
  static RealClock clock;
  DoorPlatform platform;
  platform.clock = &clock;
  platform.line = openLineFor(context);
  platform.sysop = sysopTerminalFor(platform.line.get());
  // A terminal is known to be the sysop's only in local play started by hand
  // or when the sysop declares it so: with a drop file the board may have put
  // the caller on it.
  if (platform.sysop && context.dropFileRead && !context.terminalIsSysops)
    platform.sysop = callersTerminal(
        std::move(platform.sysop), [&door] { return doorWindowRows(door); }, monitor.logProblem);
  // Every node with a remote caller can be watched and steered by the sysop.
  if (platform.line && !monitor.folder.empty())
    platform.sysop = monitor::withNodeEndpoint(
        std::move(platform.sysop), context, *platform.line, monitor.folder,
        [&door](monitor::NodeFacts& facts) { liveCallFacts(door, facts); }, monitor.logProblem);
  return platform;
}

}  // namespace tav
