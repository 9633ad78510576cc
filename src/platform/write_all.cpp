#include "platform/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tav {

namespace {

// True when `fd` can take bytes again within the stall time.
bool waitWritable(int fd, int stallMs) {
  pollfd p{fd, POLLOUT, 0};
  int r;
  while ((r = ::poll(&p, 1, stallMs)) < 0 && errno == EINTR) {
  }
  return r > 0 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

// A descriptor that cannot take bytes now. Linux gives EWOULDBLOCK the value
// of EAGAIN; other systems may keep them apart.
bool wouldBlock(int error) {
#if EAGAIN == EWOULDBLOCK
  return error == EAGAIN;
#else
  return error == EAGAIN || error == EWOULDBLOCK;
#endif
}

}  // namespace

WriteResult writeAll(int fd, std::string_view bytes, int stallMs,
                     const std::function<ssize_t(const char*, std::size_t)>& writeSome,
                     const std::function<bool()>& stop) {
  WriteResult result;
  while (result.written < bytes.size()) {
    if (stop && stop()) {
      result.error = EINTR;
      break;
    }
    const char* from = bytes.data() + result.written;
    const std::size_t size = bytes.size() - result.written;
    const ssize_t n = writeSome ? writeSome(from, size) : ::write(fd, from, size);
    if (n > 0) {
      result.written += static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? errno : ENOSPC;
    if (error == EINTR) continue;
    if (wouldBlock(error)) {
      if (waitWritable(fd, stallMs)) continue;
      result.error = ETIMEDOUT;
      break;
    }
    result.error = error;
    break;
  }
  return result;
}

}  // namespace tav
