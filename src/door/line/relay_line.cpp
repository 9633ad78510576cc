// A board that keeps the caller's connection itself and relays it to the
// door over a TCP connection the door opens (ENiGMA's socket doors). The
// board speaks telnet to the caller; what passes here is the caller's bytes
// and the door's, both as they are.

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "door/line/fd_line.h"
#include "door/line/transports.h"

namespace tav {

namespace {

class RelayLine : public FdLine {
 public:
  RelayLine(int fd, int stallMs) : FdLine(fd, fd, stallMs) {}
  ~RelayLine() override { close(); }

  void setDtr(bool on) override {
    if (on) return;
    flush();
    ::shutdown(inFd(), SHUT_RDWR);  // a relay already gone needs no shutdown
    hangUpByClosing();
  }
  const char* transportName() const override { return "relay"; }

 protected:
  ssize_t readSome(char* buffer, std::size_t size) override {
    return ::recv(inFd(), buffer, size, MSG_DONTWAIT);
  }
  bool readsWithoutWaiting() const override { return true; }
  ssize_t writeSome(const char* bytes, std::size_t size) override {
    return ::send(outFd(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  void release() override { ::close(inFd()); }
};

struct HostPort {
  std::string host, port;
};

// "host:port", "[v6 address]:port"; the port must be all digits.
HostPort splitAddress(const std::string& address) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size() ||
      address.find_first_not_of("0123456789", colon + 1) != std::string::npos)
    throw std::runtime_error("the board's address \"" + address + "\" is not HOST:PORT");
  std::string host = address.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  return {host, address.substr(colon + 1)};
}

// A board whose accept queue is full leaves a connect waiting for minutes
// while the kernel resends its SYN: the wait ends after `timeoutMs`
// (ETIMEDOUT). Returns 0 or the errno of the failure.
int connectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return errno;
  if (::connect(fd, address, length) != 0 && errno != EINPROGRESS) return errno;
  pollfd p{fd, POLLOUT, 0};
  int ready;
  while ((ready = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
  }
  if (ready == 0) return ETIMEDOUT;
  int error = 0;
  socklen_t size = sizeof error;
  if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  if (error != 0) return error;
  return ::fcntl(fd, F_SETFL, flags) == 0 ? 0 : errno;
}

}  // namespace

std::unique_ptr<Line> openRelayLine(const std::string& address, int connectTimeoutMs, int stallMs) {
  const HostPort target = splitAddress(address);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found))
    throw std::runtime_error("cannot find the board at " + address + ": " + ::gai_strerror(rc));
  int lastError = 0;
  int fd = -1;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    if (const int error = connectWithin(fd, a->ai_addr, a->ai_addrlen, connectTimeoutMs)) {
      lastError = error;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0)
    throw std::runtime_error("cannot connect to the board at " + address + ": " +
                             std::strerror(lastError));
  return std::make_unique<RelayLine>(fd, stallMs);
}

}  // namespace tav
