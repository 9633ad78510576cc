#pragma once
// Descriptor plumbing for the tests of the real lines and the sysop's
// terminal: the test plays the caller (or the sysop) on the far end.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "door/line/line.h"

namespace tav::testing {

/// Writes all of `bytes` to `fd`.
inline void writeBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

/// Reads from `fd` until `count` bytes came, the far end closed, or nothing
/// came for two seconds (a test that fails, rather than one that hangs).
inline std::string readBytes(int fd, std::size_t count) {
  std::string got;
  char chunk[4096];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, count - got.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

/// True when `fd` has nothing to read right now.
inline bool nothingToRead(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

/// Reads `count` bytes from the door's side of the line, waiting on its
/// descriptor as the runtime would.
inline std::string receive(Line& line, std::size_t count) {
  std::string got;
  while (got.size() < count) {
    if (line.bytesWaiting() == 0) {
      pollfd p{line.pollFd(), POLLIN, 0};
      if (p.fd < 0 || ::poll(&p, 1, 2000) <= 0) break;
      if (line.bytesWaiting() == 0) continue;
    }
    got += static_cast<char>(line.readByte());
  }
  return got;
}

/// Sequences that are sysop keys on the local keyboard; from a caller they
/// must arrive as the plain bytes they are.
inline const std::string_view kSysopLookalikes[] = {
    {"\x1bx", 2},     // Alt-X from a terminal
    {"\x1bh", 2},     // Alt-H
    {"\x1bj", 2},     // Alt-J, the shell
    {"\x1bOP", 3},    // xterm F1
    {"\x1b[21~", 5},  // xterm F10
    {"\x1b[[B", 4},   // Linux console F2
    {"\0;", 2},       // NUL + F1 scan code
    {"\0D", 2},       // NUL + F10 scan code
    {"\0\x2d", 2},    // NUL + Alt-X scan code
};

}  // namespace tav::testing
