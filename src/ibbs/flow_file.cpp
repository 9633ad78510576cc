#include "ibbs/flow_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ibbs/netmail.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/kill_point.h"
#include "platform/process_gone.h"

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

// A busy flag this utility wrote whose run is gone (killed while holding
// it): left there, it would keep the node from its mailer and make every
// later run wait for it in vain. The mailer's own flags are never touched.
bool removeIfLeftOver(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[32];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view flag(text, static_cast<std::size_t>(n));
  const auto blank = flag.find(' ');
  if (blank == std::string_view::npos || flag.substr(blank) != kOwnFlagMark) return false;
  if (!processIsGone(processIdIn(text, text + blank))) return false;
  beforeFileSystemCall();
  return ::unlink(path.c_str()) == 0;
}

// The node's busy flag, held for the object's life. The flag is written
// whole under a work name in `workDir` and linked to its name, which fails
// when the name exists: taking it is one step, so two writers (or a writer
// and the mailer) never both hold it, and a kill never leaves an empty flag
// that nobody could tell from a mailer's.
class BusyFlag {
 public:
  BusyFlag(const std::string& path, const std::string& workDir, Clock& clock) : path_(path) {
    // The mailer writes its process id into its flags; a sysop finding a
    // flag left over can tell whose it was, and so can the next run.
    const std::string work = workDir + ".tavibbs-" + std::to_string(::getpid()) + "-bsy.tmp";
    beforeFileSystemCall();
    const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throwFileFailure(errno, work);
    try {
      writeAllBytes(fd, std::to_string(::getpid()) + std::string(kOwnFlagMark), work);
    } catch (...) {
      ::close(fd);
      ::unlink(work.c_str());
      throw;
    }
    beforeFileSystemCall();
    ::close(fd);
    const auto giveUpWork = [&] {
      beforeFileSystemCall();
      ::unlink(work.c_str());
    };
    for (auto waited = std::chrono::milliseconds{0};; waited += kBusyPoll) {
      beforeFileSystemCall();
      if (::link(work.c_str(), path.c_str()) == 0) {
        giveUpWork();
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
        throw Failure(kDeviceTimeout, path + ": the mailer is busy with this node; tried for " +
                                          std::to_string(kBusyFlagWait.count()) + " s");
      }
      clock.sleep(kBusyPoll);
    }
  }
  ~BusyFlag() {
    beforeFileSystemCall();
    ::unlink(path_.c_str());
  }
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

 private:
  std::string path_;
};

std::string readAllFrom(int fd, const std::string& path) {
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwFileFailure(errno, path);
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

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
  const std::string content = readAllFrom(fd, flowFile);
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
  const BusyFlag busy(paths.busyFlag,
                      paths.workDirectory.empty() ? paths.directory : paths.workDirectory, clock);
  beforeFileSystemCall();
  const int fd = ::open(paths.flowFile.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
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
}

void listInFlowFile(RunContext& run, const NetworkAddress& to, std::string_view packetStatus,
                    std::string_view attachedFile) {
  std::string configured = directoryPath(run.config.netDirectory);
  if (configured.size() > 1) configured.pop_back();
  std::string outbound = resolvePath(configured);
  if (!directoryExists(outbound)) throw Failure(kPathNotFound, "outbound directory " + outbound);
  if (outbound.back() != '/') outbound += '/';
  const std::string path = attachedFilePath(attachedFile);
  if (path.find_first_of("\r\n") != std::string::npos) {
    throw Failure(kBadFileNameOnly, "attached file \"" + path + "\": a line end in its path");
  }
  const FlowFilePaths paths = flowFilePaths(outbound, to, run.ownAddress.zone, packetStatus);
  // A zone's outbound and a point's directory appear with the first file
  // for them, as the mailer's own tools make them.
  if (to.point != 0) makeDirectory(parentDirectory(paths.directory));
  makeDirectory(paths.directory);
  appendFlowLine(paths, path, run.config.killFileSent != "N", run.clock);
}

}  // namespace tav
