// Reads never block: poll(2) with no timeout says whether a read would
// return, so a descriptor the board shares with the door keeps its flags.
// Writes wait only as long as a caller who takes no bytes at all is given.

#include "door/line/fd_line.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "door/line/line_signals.h"
#include "platform/write_all.h"

namespace tav {

bool isSocket(int fd) {
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

FdLine::FdLine(int inFd, int outFd, int stallMs)
    : in_(inFd), out_(outFd), stallMs_(stallMs), socket_(isSocket(outFd)) {}

FdLine::~FdLine() = default;

ssize_t FdLine::readSome(char* buffer, std::size_t size) { return ::read(in_, buffer, size); }

ssize_t FdLine::writeSome(const char* bytes, std::size_t size) {
  return ::write(out_, bytes, size);
}

void FdLine::release() {}

void FdLine::markLost() {
  lost_ = true;
  queue_.clear();
  input_.clear();
  readPos_ = 0;
}

void FdLine::hangUpByClosing() {
  flush();
  if (!released_) release();
  released_ = true;
  lost_ = true;
}

void FdLine::compact() {
  if (readPos_ == input_.size()) {
    input_.clear();
    readPos_ = 0;
  } else if (readPos_ > kInputBound / 2) {
    input_.erase(0, readPos_);
    readPos_ = 0;
  }
}

namespace {

// A look at the descriptor stands for this long: the door's loop asks for
// input several times a pass, and a byte that arrives meanwhile is seen at
// the next wait, whose poll returns at once for it.
constexpr auto kQuietMoment = std::chrono::milliseconds(1);

}  // namespace

bool FdLine::readOnce() {
  const auto now = std::chrono::steady_clock::now();
  if (remembersQuiet() && now - quietAt_ < kQuietMoment) return false;
  if (!readsWithoutWaiting()) {
    pollfd p{in_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) {
      quietAt_ = now;
      return false;
    }
    if (p.revents & POLLNVAL) {
      markLost();
      return false;
    }
  }
  char chunk[kInputBound];
  const ssize_t n = readSome(chunk, kInputBound - buffered());
  const int error = n < 0 ? errno : 0;
  if (error == EAGAIN) quietAt_ = now;  // EWOULDBLOCK is the same number here
  if (n > 0) decode({chunk, static_cast<std::size_t>(n)}, input_);
  if (n == 0) eof_ = true;  // the bytes already here are still the caller's
  if (n < 0 && error != EINTR && error != EAGAIN && error != EWOULDBLOCK)
    markLost();  // EIO, ECONNRESET, ...
  return n > 0 || error == EINTR;
}

void FdLine::pull() {
  if (lost_ || released_ || eof_) return;
  compact();
  while (buffered() < kInputBound && readOnce()) {
  }
}

int FdLine::bytesWaiting() {
  if (buffered() == 0) pull();
  return static_cast<int>(buffered());
}

int FdLine::readByte() {
  if (buffered() == 0) pull();
  if (buffered() == 0) return 0;
  return static_cast<unsigned char>(input_[readPos_++]);
}

void FdLine::send(std::string_view bytes) {
  while (!bytes.empty() && !lost_ && !released_) {
    const std::string_view piece = bytes.substr(0, kQueueBound);
    encode(piece, queue_);
    bytes.remove_prefix(piece.size());
    if (queue_.size() >= kQueueBound) flush();
  }
}

// The clock starts when bytes are first left over, and every byte the
// caller takes restarts it: only output nobody takes for the stall time
// counts as a lost carrier, however much room the socket still has. The
// socket is looked at a few times within the stall time, not at every
// write.
void FdLine::watchUnsent() {
  if (!socket_ || lost_ || released_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < std::chrono::milliseconds(stallMs_ / 4)) return;
  int unsent = 0;
  if (::ioctl(out_, SIOCOUTQ, &unsent) != 0) {
    socket_ = false;  // a socket that cannot tell: the write's own wait must do
    return;
  }
  lastLook_ = now;
  const auto written = static_cast<long>(writtenSince_);
  writtenSince_ = 0;
  if (unsent <= 0) {
    unsent_ = 0;
    return;
  }
  if (unsent_ == 0 || unsent < unsent_ + written)
    lastProgress_ = now;
  else if (now - lastProgress_ >= std::chrono::milliseconds(stallMs_))
    return markLost();
  unsent_ = unsent;
}

void FdLine::flush() {
  if (!queue_.empty() && !lost_ && !released_) {
    // A SIGHUP ends a write blocked on a caller who is gone (EINTR).
    const WriteResult result = writeAll(
        out_, queue_, stallMs_,
        [this](const char* bytes, std::size_t size) { return writeSome(bytes, size); },
        [] { return hangUpSignalled(); });
    // EPIPE, ECONNRESET, EIO, or a caller who took nothing for too long.
    if (result.error != 0 && result.error != EINTR) markLost();
    writtenSince_ += result.written;
    watchUnsent();
  }
  queue_.clear();
}

void FdLine::flushInput() {
  // Bounded: a caller who never stops typing cannot hold the door here.
  for (int round = 0; round < 16; ++round) {
    pull();
    const bool more = buffered() == kInputBound;
    input_.clear();
    readPos_ = 0;
    if (!more) break;
  }
}

bool FdLine::carrierLost() {
  pull();
  // Output left in the socket is looked at again, written to or not.
  if (unsent_ > 0) watchUnsent();
  if (lost_ || hangUpSignalled()) return true;
  if (eof_ && buffered() == 0) return true;
  return !released_ && !modemCarrier();
}

void FdLine::close() {
  if (released_) return;
  flush();
  release();
  released_ = true;
}

void FdLine::notePolled(bool inputWaits) {
  quietAt_ =
      inputWaits ? std::chrono::steady_clock::time_point{} : std::chrono::steady_clock::now();
}

int FdLine::pollFd() const {
  // A dead descriptor polls readable for ever: the wait must not see it.
  return lost_ || eof_ || released_ || hangUpSignalled() ? -1 : in_;
}

}  // namespace tav
