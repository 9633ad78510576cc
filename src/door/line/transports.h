#pragma once
// The transports behind Line, for openLineFor and for tests that hand them
// their own descriptors.

#include <memory>
#include <string>

#include "door/line/line.h"

namespace tav {

/// The caller types on `inFd` and sees `outFd` (0 and 1 for a native Linux
/// door). It cannot drop DTR: a hang-up closes both. A flush that the
/// caller takes no bytes of for `stallMs` (20 s; tests pass less) ends and
/// the line counts as lost, whatever kind of descriptor `outFd` is.
std::unique_ptr<Line> openStdioLine(int inFd = 0, int outFd = 1, int stallMs = 20000);
/// The door's own telnet connection on socket `fd`; sends the door's telnet
/// greeting at once. Output the caller takes none of for `stallMs` (what
/// the socket holds included) ends the line as lost. Throws
/// std::runtime_error when `fd` is no open stream socket.
std::unique_ptr<Line> openSocketLine(int fd, int stallMs = 20000);
/// Connects to the board that relays the caller at `address` ("HOST:PORT")
/// and talks over that connection with no telnet of its own: the board
/// speaks telnet to the caller. Throws std::runtime_error naming the address
/// when it is malformed, nothing answers there or the board does not take
/// the connection within `connectTimeoutMs` (its accept queue is full).
/// Output the board takes none of for `stallMs` ends the line as lost.
std::unique_ptr<Line> openRelayLine(const std::string& address, int connectTimeoutMs = 5000,
                                    int stallMs = 20000);
/// The serial device open as `fd`, put in raw mode (restored at close).
/// `owned`: the door opened it and closes it. Throws std::runtime_error when
/// `fd` is no terminal device.
std::unique_ptr<Line> openTtyLine(int fd, bool owned);
/// Opens the serial device at `path` and does as openTtyLine. Throws
/// std::runtime_error naming the device when it cannot be opened.
std::unique_ptr<Line> openTtyDevice(const std::string& path);

}  // namespace tav
