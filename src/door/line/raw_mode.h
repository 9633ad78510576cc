#pragma once
// Raw mode for a terminal device that carries a caller: 8 bits, no echo, no
// line editing, no signal characters, nothing translated either way. The
// speed stays as the board set it.

#include <termios.h>

#include <cerrno>

namespace tav {

/// `saved` turned raw; reads return as soon as one byte is there.
inline termios rawTermios(const termios& saved) {
  termios raw = saved;
  ::cfmakeraw(&raw);
  raw.c_cflag |= CREAD;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

/// Sets the modes of the terminal `fd` now, again when a signal interrupts
/// it; false when the terminal refuses them (errno says why: EIO for a
/// background job of an orphaned group, for one).
inline bool setTerminalModes(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSANOW, &modes) != 0)
    if (errno != EINTR) return false;
  return true;
}

}  // namespace tav
