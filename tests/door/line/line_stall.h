#pragma once
// TCP plumbing for the tests of the socket and relay lines: a listener on
// loopback, and a far end that types but never reads.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "door/line/line.h"
#include "line_fds.h"

namespace tav::testing {

/// A listening TCP socket on 127.0.0.1 with the given backlog.
class Listener {
 public:
  explicit Listener(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(fd_, backlog);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  /// The next connection, or -1 after two seconds without one.
  int acceptOne() const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return -1;
    return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// Starts a connection to `port` on loopback without waiting for it.
inline int connectWithoutWaiting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return fd;
}

/// The far end `peer` types a key every 20 ms and reads nothing, while the
/// door answers each key with 2 KB (a caller pressing R), for at most ten
/// seconds. True when the door's line counted the caller as gone.
inline bool typesButNeverReads(Line& line, int peer) {
  const auto start = std::chrono::steady_clock::now();
  const std::string screen(2048, 'x');
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (line.carrierLost()) return true;
    writeBytes(peer, "R");
    while (line.bytesWaiting() > 0) line.readByte();
    line.send(screen);
    line.flush();
    ::poll(nullptr, 0, 20);
  }
  return line.carrierLost();
}

}  // namespace tav::testing
