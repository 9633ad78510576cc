// The native Linux door: the board gives the caller's connection as the
// door's standard input and output.

#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "door/line/fd_line.h"
#include "door/line/line_signals.h"
#include "door/line/raw_mode.h"
#include "door/line/transports.h"

namespace tav {

namespace {

class StdioLine : public FdLine {
 public:
  StdioLine(int inFd, int outFd, int stallMs)
      : FdLine(inFd, outFd, stallMs), socket_(isSocket(outFd)) {
    takeTerminal();
  }
  ~StdioLine() override { close(); }

  // There is no DTR to drop; closing is the only hang-up there is.
  void setDtr(bool on) override {
    if (!on) hangUpByClosing();
  }
  const char* transportName() const override { return "stdio"; }

 protected:
  // A caller (or a board) that stops reading must not pin the node: the
  // descriptor's flags are shared with the board and stay as they are, so a
  // socket is written with MSG_DONTWAIT (the flush then waits for room up to
  // its stall time) and anything else under a watchdog of that same time. A
  // stalled write ends as ETIMEDOUT and the line counts as lost.
  ssize_t writeSome(const char* bytes, std::size_t size) override {
    if (socket_) return ::send(outFd(), bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    const WriteWatchdog watchdog(stallMs());
    const ssize_t n = ::write(outFd(), bytes, size);
    if (n < 0 && errno == EINTR && watchdog.fired()) errno = ETIMEDOUT;
    return n;
  }

  // The descriptors point at /dev/null afterwards, so nothing opened later
  // takes their numbers and receives what was meant for the caller.
  void release() override {
    // The board gets its terminal back as it gave it; if the terminal is
    // gone meanwhile there is nothing left to restore.
    if (saved_) setTerminalModes(inFd(), *saved_);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    // dup2 of two open descriptors fails only in a race with an open() of
    // another thread, which the door does not have.
    ::dup2(null, inFd());
    ::dup2(null, outFd());
    ::close(null);
  }

 private:
  // Boards that run stdio doors on a pseudo-terminal leave it in line mode
  // with echo: the caller's keys would wait for Enter and show twice.
  void takeTerminal() {
    termios saved{};
    if (!::isatty(inFd()) || ::tcgetattr(inFd(), &saved) != 0) return;
    // A terminal that refuses raw mode stays as the board left it: the
    // door still plays, with the keys as that mode delivers them.
    if (setTerminalModes(inFd(), rawTermios(saved))) saved_ = saved;
  }

  bool socket_;
  std::optional<termios> saved_;
};

}  // namespace

std::unique_ptr<Line> openStdioLine(int inFd, int outFd, int stallMs) {
  return std::make_unique<StdioLine>(inFd, outFd, stallMs);
}

}  // namespace tav
