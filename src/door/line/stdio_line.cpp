// The native Linux door: the board gives the caller's connection as the
// door's standard input and output.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "door/line/fd_line.h"
#include "door/line/raw_mode.h"
#include "door/line/transports.h"

namespace tav {

namespace {

class StdioLine : public FdLine {
 public:
  StdioLine(int inFd, int outFd) : FdLine(inFd, outFd) { takeTerminal(); }
  ~StdioLine() override { close(); }

  // There is no DTR to drop; closing is the only hang-up there is.
  void setDtr(bool on) override {
    if (!on) hangUpByClosing();
  }
  const char* transportName() const override { return "stdio"; }

 protected:
  // The descriptors point at /dev/null afterwards, so nothing opened later
  // takes their numbers and receives what was meant for the caller.
  void release() override {
    if (saved_) ::tcsetattr(inFd(), TCSANOW, &*saved_);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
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
    saved_ = saved;
    const termios raw = rawTermios(saved);
    ::tcsetattr(inFd(), TCSANOW, &raw);
  }

  std::optional<termios> saved_;
};

}  // namespace

std::unique_ptr<Line> openStdioLine(int inFd, int outFd) {
  return std::make_unique<StdioLine>(inFd, outFd);
}

}  // namespace tav
