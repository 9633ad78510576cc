#include "ibbs/flow_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "ibbs/netmail.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/kill_point.h"

namespace tav {

namespace {

constexpr int kDeviceTimeout = 24;
constexpr int kBadFileNameOnly = 64;
constexpr int kLargestZone = 0xfff;  // three hex digits
constexpr std::chrono::milliseconds kBusyPoll{250};

std::string hex(int value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*x", digits, static_cast<unsigned>(value));
  return text;
}

std::string_view extensionFor(std::string_view packetStatus) {
  if (packetStatus == "ACRASH") return ".clo";
  if (packetStatus == "AHOLD") return ".hlo";
  return ".flo";
}

// The path of a flow file line without the mailer's mark; empty for a line
// the mailer is done with.
std::string_view listedPath(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '~' || line.front() == '!') return {};
  if (line.front() == '^' || line.front() == '-' || line.front() == '#' || line.front() == '@')
    line.remove_prefix(1);
  return line;
}

// What follows the process id in the utility's own busy flags.
constexpr std::string_view kOwnFlagMark = " tavibbs\n";

// Opens a name in the mailer's outbound, which other users and tools write
// too: a symbolic link there (which would make us write or read wherever it
// points) or anything but a plain file (a FIFO would block, a device is no
// flow file) is refused, never followed. -1 with errno set when it cannot be
// opened; a name that is no plain file throws Failure 75.
int openInOutbound(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = openNoFollowAt(AT_FDCWD, path, flags, mode);
  if (fd < 0) {
    if (errno == ELOOP)
      throw Failure(kPathFileAccessError, path + ": a symbolic link, not followed");
    if (errno == EISDIR) throw Failure(kPathFileAccessError, path + ": a directory");
    return -1;
  }
  // O_NONBLOCK only kept the open of a FIFO from waiting; a plain file's
  // reads and writes never wait for it.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw Failure(kPathFileAccessError, path + ": not a plain file");
  }
  return fd;
}

bool sameFile(int fd, const std::string& path) {
  struct stat opened = {};
  struct stat named = {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A busy flag this utility wrote whose run is gone (killed while holding
// it): left there, it would keep the node from its mailer and make every
// later run wait for it in vain. Its holder keeps an flock on the flag for as
// long as it holds it, and the kernel drops that lock when the holder dies,
// however it ends: a flag of ours whose lock is free is left over, even when
// its process id belongs to another process by now. The mailer's own flags
// (without our mark) are never touched.
bool removeIfLeftOver(const std::string& path) {
  int fd = -1;
  try {
    fd = openInOutbound(path, O_RDONLY);
  } catch (const Failure&) {
    return false;  // not a flag we could have written: the mailer's business
  }
  if (fd < 0) return false;
  char text[32];
  const ssize_t n = ::read(fd, text, sizeof text);
  const std::string_view flag(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  const auto blank = flag.find(' ');
  bool removed = false;
  // The lock also keeps two runs from both taking over one flag: the name is
  // still this flag's while we hold it, and gone once we have removed it.
  if (blank != std::string_view::npos && flag.substr(blank) == kOwnFlagMark &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
    beforeFileSystemCall();
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

// The node's busy flag, held for the object's life. The flag is written
// whole under a work name in `workDir`, locked, and linked to its name,
// which fails when the name exists: taking it is one step, so two writers
// (or a writer and the mailer) never both hold it, and a kill never leaves an
// empty flag that nobody could tell from a mailer's. The lock stays on it
// until the flag is given back.
class BusyFlag {
 public:
  BusyFlag(const std::string& path, const std::string& workDir, Clock& clock) : path_(path) {
    // The mailer writes its process id into its flags; a sysop finding a
    // flag left over can tell whose it was.
    const std::string work = workDir + ".tavibbs-" + std::to_string(::getpid()) + "-bsy.tmp";
    fd_ = openInOutbound(work, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd_ < 0) throwFileFailure(errno, work);
    const auto giveUpWork = [&] {
      beforeFileSystemCall();
      ::unlink(work.c_str());
      ::close(fd_);
    };
    try {
      if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) throwFileFailure(errno, work);
      writeAllBytes(fd_, std::to_string(::getpid()) + std::string(kOwnFlagMark), work);
    } catch (...) {
      giveUpWork();
      throw;
    }
    for (auto waited = std::chrono::milliseconds{0};; waited += kBusyPoll) {
      beforeFileSystemCall();
      if (::link(work.c_str(), path.c_str()) == 0) {
        beforeFileSystemCall();
        ::unlink(work.c_str());
        return;
      }
      const int err = errno;
      if (err != EEXIST) {
        giveUpWork();
        throwFileFailure(err, path);
      }
      if (removeIfLeftOver(path)) continue;
      if (waited >= kBusyFlagWait) {
        giveUpWork();
        throw Failure(kDeviceTimeout, "the mailer is busy with this node; tried for " +
                                          std::to_string(kBusyFlagWait.count()) + " s");
      }
      clock.sleep(kBusyPoll);
    }
  }
  ~BusyFlag() {
    // Gone from its name before the lock goes, so nobody takes a flag that
    // is still held for one left over.
    beforeFileSystemCall();
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::string path_;
  int fd_ = -1;
};

void lockExclusive(int fd, const std::string& path) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) throwFileFailure(errno, path);
  }
}

// The line goes on the end in one write; a failure cuts the file back to
// what it held, so the mailer never reads half a path.
bool appendUnderLock(int fd, const std::string& flowFile, std::string_view path,
                     std::string_view line) {
  lockExclusive(fd, flowFile);
  const std::string content = readAllBytes(fd, flowFile);
  if (listsFile(content, path)) return false;
  std::string bytes;
  if (!content.empty() && content.back() != '\n') bytes += '\n';
  bytes += line;
  bytes += '\n';
  try {
    writeAllBytes(fd, bytes, flowFile);
    beforeFileSystemCall();
    if (::fsync(fd) != 0) throwFileFailure(errno, flowFile);
    // A flow file made just now is the mailer's only once its name is on disk.
    if (content.empty()) flushDirectory(flowFile.substr(0, flowFile.rfind('/') + 1));
  } catch (...) {
    if (content.empty()) {
      ::unlink(flowFile.c_str());
    } else if (::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
      // Nothing more can be done; the failure below is what the sysop sees.
    }
    throw;
  }
  return true;
}

// "/a/b/" of "/a/b/c/".
std::string parentDirectory(const std::string& directory) {
  const auto slash = directory.rfind('/', directory.size() - 2);
  return slash == std::string::npos ? std::string("./") : directory.substr(0, slash + 1);
}

}  // namespace

FlowFilePaths flowFilePaths(std::string_view outbound, const NetworkAddress& to,
                            std::int16_t defaultZone, std::string_view packetStatus) {
  if (to.zone < 1 || to.zone > kLargestZone || to.net < 0 || to.node < 0 || to.point < 0) {
    throw Failure(kIllegalFunctionCall, "address " + addressText(to) + "." +
                                            std::to_string(to.point) +
                                            ": no flow file name for it");
  }
  std::string directory(outbound);
  if (to.zone != defaultZone) {
    if (!directory.empty() && directory.back() == '/') directory.pop_back();
    directory += "." + hex(to.zone, 3) + "/";
  }
  std::string base = hex(to.net, 4) + hex(to.node, 4);
  if (to.point != 0) {
    directory += base + ".pnt/";
    base = hex(to.point, 8);
  }
  return {directory, directory + base + std::string(extensionFor(packetStatus)),
          directory + base + ".bsy", std::string(outbound)};
}

std::string flowLine(std::string_view path, bool deleteWhenSent) {
  return (deleteWhenSent ? "^" : "") + std::string(path);
}

bool listsFile(std::string_view flowText, std::string_view path) {
  while (!flowText.empty()) {
    const auto end = flowText.find('\n');
    const std::string_view line = flowText.substr(0, end);
    if (listedPath(line) == path) return true;
    if (end == std::string_view::npos) break;
    flowText.remove_prefix(end + 1);
  }
  return false;
}

bool appendFlowLine(const FlowFilePaths& paths, std::string_view path, bool deleteWhenSent,
                    Clock& clock) {
  // A failure names the file it met, for the log's File Accessed.
  std::optional<BusyFlag> busy;
  try {
    busy.emplace(paths.busyFlag,
                 paths.workDirectory.empty() ? paths.directory : paths.workDirectory, clock);
  } catch (const Failure& failure) {
    throw failure.in(paths.busyFlag);
  }
  try {
    const int fd = openInOutbound(paths.flowFile, O_RDWR | O_CREAT | O_APPEND, 0644);
    if (fd < 0) throwFileFailure(errno, paths.flowFile);
    try {
      const bool added = appendUnderLock(fd, paths.flowFile, path, flowLine(path, deleteWhenSent));
      beforeFileSystemCall();
      if (::close(fd) != 0 && errno != EINTR) throwFileFailure(errno, paths.flowFile);
      return added;
    } catch (...) {
      ::close(fd);
      throw;
    }
  } catch (const Failure& failure) {
    throw failure.in(paths.flowFile);
  }
}

void listInFlowFile(RunContext& run, const NetworkAddress& to, std::string_view packetStatus,
                    std::string_view attachedFile) {
  // The log's Node ID names the node whose files these are (a flag that stays
  // is that node's), its File Accessed the file or directory met.
  const std::string listedFor = run.downlinkCode;
  run.downlinkCode = addressText(to) + (to.point != 0 ? "." + std::to_string(to.point) : "");
  std::string configured = directoryPath(run.config.netDirectory);
  if (configured.size() > 1) configured.pop_back();
  std::string outbound = resolvePath(configured);
  if (!directoryExists(outbound))
    throw Failure(kPathNotFound, "the mailer's outbound directory").in(outbound);
  if (outbound.back() != '/') outbound += '/';
  const std::string path = attachedFilePath(attachedFile);
  if (path.find_first_of("\r\n") != std::string::npos) {
    throw Failure(kBadFileNameOnly, "attached file \"" + path + "\": a line end in its path");
  }
  const FlowFilePaths paths = flowFilePaths(outbound, to, run.ownAddress.zone, packetStatus);
  // A zone's outbound and a point's directory appear with the first file
  // for them, as the mailer's own tools make them.
  try {
    if (to.point != 0) makeDirectory(parentDirectory(paths.directory));
    makeDirectory(paths.directory);
  } catch (const Failure& failure) {
    throw failure.in(paths.directory);
  }
  appendFlowLine(paths, path, run.config.killFileSent != "N", run.clock);
  run.downlinkCode = listedFor;
}

}  // namespace tav
