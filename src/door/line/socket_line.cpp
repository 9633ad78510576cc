// A telnet connection the board hands over (DOOR32.SYS comm type 2): the
// door speaks the protocol itself.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "door/line/fd_line.h"
#include "door/line/telnet_filter.h"
#include "door/line/transports.h"

namespace tav {

namespace {

class SocketLine : public FdLine {
 public:
  SocketLine(int fd, int stallMs) : FdLine(fd, fd, stallMs) {
    queueRaw(TelnetFilter::greeting());
    flush();
  }
  ~SocketLine() override { close(); }

  void setDtr(bool on) override {
    if (on) return;
    flush();
    ::shutdown(inFd(), SHUT_RDWR);
    hangUpByClosing();
  }
  const char* transportName() const override { return "socket"; }

 protected:
  void decode(std::string_view raw, std::string& data) override {
    std::string replies;
    filter_.receive(raw, data, replies);
    queueRaw(replies);
  }
  void encode(std::string_view bytes, std::string& wire) override {
    TelnetFilter::escape(bytes, wire);
  }
  // Per call, not on the descriptor: the board shares it with the door.
  ssize_t readSome(char* buffer, std::size_t size) override {
    return ::recv(inFd(), buffer, size, MSG_DONTWAIT);
  }
  bool readsWithoutWaiting() const override { return true; }
  ssize_t writeSome(const char* bytes, std::size_t size) override {
    return ::send(outFd(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  }
  void release() override { ::close(inFd()); }

 private:
  TelnetFilter filter_;
};

bool isStreamSocket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM;
}

}  // namespace

std::unique_ptr<Line> openSocketLine(int fd, int stallMs) {
  if (!isStreamSocket(fd))
    throw std::runtime_error("the line handle " + std::to_string(fd) +
                             " is not an open telnet socket");
  // A shell the sysop starts must not hold the caller's connection open.
  // F_GETFD and F_SETFD fail only for a descriptor that is not open, and
  // getsockopt has just read this one.
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  return std::make_unique<SocketLine>(fd, stallMs);
}

}  // namespace tav
