// A serial device (DOOR32.SYS comm type 1, or TAVREL_LINE): raw bytes both
// ways, DCD as the carrier, DTR to hang up. The speed stays as the board set
// it.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "door/line/fd_line.h"
#include "door/line/raw_mode.h"
#include "door/line/transports.h"

namespace tav {

namespace {

class TtyLine : public FdLine {
 public:
  TtyLine(int fd, bool owned, const termios& saved)
      : FdLine(fd, fd), owned_(owned), saved_(saved) {}
  ~TtyLine() override { close(); }

  void setDtr(bool on) override {
    int bits = TIOCM_DTR;
    if (::ioctl(inFd(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0 || on) return;
    // A device without modem lines (a pty) can only hang up by closing.
    hangUpByClosing();
  }
  const char* transportName() const override { return "tty"; }

 protected:
  // A device without modem lines (a pty) reports none; its hang-up shows
  // as EIO instead.
  bool remembersQuiet() const override { return false; }
  bool modemCarrier() override {
    int bits = 0;
    if (::ioctl(inFd(), TIOCMGET, &bits) != 0) return true;
    return (bits & TIOCM_CAR) != 0;
  }
  void release() override {
    setTerminalModes(inFd(), saved_);  // a device that hung up keeps no modes to restore
    if (owned_) ::close(inFd());
  }

 private:
  bool owned_;
  termios saved_;
};

}  // namespace

std::unique_ptr<Line> openTtyLine(int fd, bool owned) {
  termios saved{};
  if (fd < 0 || ::tcgetattr(fd, &saved) != 0) {
    if (owned && fd >= 0) ::close(fd);
    throw std::runtime_error("the line handle " + std::to_string(fd) + " is not a serial device");
  }
  // F_GETFD and F_SETFD fail only for a descriptor that is not open, and
  // tcgetattr has just read this one.
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  // In line mode with echo the caller's keys would wait for Enter and the
  // line would echo them back: no call can be played on it.
  if (!setTerminalModes(fd, rawTermios(saved))) {
    const int error = errno;
    if (owned) ::close(fd);
    throw std::runtime_error("the serial device refused raw mode: " +
                             std::string(std::strerror(error)));
  }
  return std::make_unique<TtyLine>(fd, owned, saved);
}

std::unique_ptr<Line> openTtyDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error("cannot open the line " + path + ": " + std::strerror(errno));
  return openTtyLine(fd, true);
}

}  // namespace tav
