#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/kill_point.h"

namespace tav {

// The lock file itself holds nothing; only the flock on it counts, so it is
// created on first use and never deleted (deleting it would let two
// processes hold locks on two different files of the same name).
FileLock::FileLock(std::string_view lockFileName) {
  const std::string path = resolvePath(lockFileName);
  beforeFileSystemCall();
  do fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throwFileFailure(errno, path);
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd_);
    throwFileFailure(err, path);
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the flock
}

}  // namespace tav
