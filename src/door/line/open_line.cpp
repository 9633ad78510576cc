// Which transport a call uses, from what the board said in the drop file.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "door/dropfile/context.h"
#include "door/line/fd_line.h"
#include "door/line/line.h"
#include "door/line/line_signals.h"
#include "door/line/transports.h"
#include "text/number_text.h"

namespace tav {

namespace {

// Read as the C library reads a number: white space, a sign, then digits; no
// digits or only zeros name no port.
bool isLocalPort(const std::string& port) {
  return scanNumber(port, {.blanks = LeadingBlanks::kWhiteSpace, .sign = true}).magnitude == 0;
}

// A terminal, a pipe or a socket on both: /dev/null or a closed descriptor
// carries no caller.
bool standardStreamsLeadSomewhere() {
  for (int fd : {0, 1}) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if (!::isatty(fd) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Line> openLineFor(const DoorContext& context) {
  if (!context.relayAddress.empty()) {
    watchLineSignals();
    return openRelayLine(context.relayAddress);
  }
  // A "local" DOOR32.SYS that names a handle is a remote caller, whom the
  // board put on the standard streams; where they lead nowhere, the handle
  // is the caller's socket.
  if (context.commType == 0 && context.commHandle != 0) {
    watchLineSignals();
    if (!standardStreamsLeadSomewhere() && isSocket(context.commHandle))
      return openSocketLine(context.commHandle);
    return openStdioLine(0, 1);
  }
  if (context.commType == 0 || isLocalPort(context.portNumber)) return nullptr;
  watchLineSignals();
  if (context.commType == 2 && context.commHandle < 0)
    throw std::runtime_error(
        "the drop file names no socket (handle " + std::to_string(context.commHandle) +
        "); a board that relays the caller gives its port as --connect=HOST:PORT");
  if (context.commType == 2) return openSocketLine(context.commHandle);
  if (context.commType == 1) return openTtyLine(context.commHandle, false);
  if (const char* device = std::getenv("TAVREL_LINE"); device && *device)
    return openTtyDevice(device);
  return openStdioLine(0, 1);
}

}  // namespace tav
