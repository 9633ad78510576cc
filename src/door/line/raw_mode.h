#pragma once
// Raw mode for a terminal device that carries a caller: 8 bits, no echo, no
// line editing, no signal characters, nothing translated either way. The
// speed stays as the board set it.

#include <termios.h>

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

}  // namespace tav
