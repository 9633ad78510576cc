#pragma once
// The one loop that hands a run of bytes to a descriptor until all are
// taken: the caller's line, the sysop's terminal and the data files all
// write through it.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace tav {

/// How a writeAll ended.
struct WriteResult {
  std::size_t written = 0;  ///< the bytes the descriptor took
  /// 0 when every byte was taken; ETIMEDOUT when a full descriptor took
  /// nothing for the stall time; EINTR when `stop` said so; else the errno
  /// of the failed write (ENOSPC for a write that took nothing).
  int error = 0;
};

/// Writes `bytes` to `fd`, again after an interrupted or partial write. A
/// non-blocking descriptor that is full is waited for up to `stallMs` each
/// time. `writeSome` replaces write(2) (a socket's send with its flags);
/// `stop`, asked before each write, ends the loop early. Never throws.
WriteResult writeAll(int fd, std::string_view bytes, int stallMs,
                     const std::function<ssize_t(const char*, std::size_t)>& writeSome = {},
                     const std::function<bool()>& stop = {});

}  // namespace tav
