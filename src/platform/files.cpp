#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/failure.h"
#include "platform/kill_point.h"
#include "platform/write_all.h"

namespace tav {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The entry of `dir` spelled like `component` but for case; the first in
// sorted order when several differ only in case, so the choice is stable.
std::string findSpelling(const std::string& dir, const std::string& component) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* entry = ::readdir(d)) {
    const std::string_view name = entry->d_name;
    if (sameIgnoringCase(name, component) && (best.empty() || name < best)) best = name;
  }
  ::closedir(d);
  return best;
}

void writeAllOrClose(int fd, std::string_view bytes, const std::string& path) {
  try {
    writeAllBytes(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void closeChecked(int fd, const std::string& path) {
  beforeFileSystemCall();
  if (::close(fd) != 0 && errno != EINTR) throwFileFailure(errno, path);
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name that cannot be found is 53 when its directory exists and 76 when
// the directory itself is missing, as DOS told the two apart.
[[noreturn]] void throwMissingOr(int err, const std::string& path) {
  if (err == ENOENT && !pathExists(parentOf(path))) throw Failure(kPathNotFound, path);
  throwFileFailure(err, path);
}

int openResolved(const std::string& path, int flags) {
  for (;;) {
    beforeFileSystemCall();
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) throwMissingOr(errno, path);
  }
}

// The work file of a replacement: the name, this mark and the writer's pid.
constexpr char kTemporaryMark[] = ".tmp";

// A rename is durable only once its directory is on disk too: without this a
// power cut can bring back the old file, or neither.
void flushDirectoryOf(const std::string& path) {
  const std::string dir = parentOf(path);
  beforeFileSystemCall();
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the file itself is in place; nothing more can be done
  beforeFileSystemCall();
  // A directory that cannot be flushed (EIO, or a file system that does not
  // flush directories) still holds the new file for every reader; there is
  // nothing to undo.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void writeAllBytes(int fd, std::string_view bytes, const std::string& path) {
  const int noStall = 0;  // a data file is opened blocking: it never stalls
  beforeFileSystemCall();
  const WriteResult result = tav::writeAll(fd, bytes, noStall);
  if (result.error != 0) throwFileFailure(result.error, path);
}

std::string resolvePath(std::string_view name) {
  std::string given(name);
  std::replace(given.begin(), given.end(), '\\', '/');
  std::string result = given.starts_with('/') ? "/" : "";
  bool lookUp = true;  // once a component is missing, nothing below it exists
  std::size_t pos = 0;
  while (pos <= given.size()) {
    auto end = given.find('/', pos);
    if (end == std::string::npos) end = given.size();
    std::string component = given.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty()) continue;
    if (lookUp && component != "." && component != ".." && !pathExists(result + component)) {
      const std::string found = findSpelling(result, component);
      if (found.empty())
        lookUp = false;
      else
        component = found;
    }
    result += component;
    if (end < given.size()) result += '/';
  }
  return result;
}

bool fileExists(std::string_view name) {
  struct stat st {};
  const std::string path = resolvePath(name);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool directoryExists(std::string_view name) {
  struct stat st {};
  const std::string path = resolvePath(name);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string readFileHead(std::string_view name, std::size_t limit) {
  const std::string path = resolvePath(name);
  const int fd = openResolved(path, O_RDONLY);
  std::string content;
  char buffer[65536];
  while (content.size() < limit) {
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - content.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throwFileFailure(err == EISDIR ? EISDIR : err, path);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

std::string readFile(std::string_view name) { return readFileHead(name, std::string::npos); }

void appendFile(std::string_view name, std::string_view bytes) {
  const std::string path = resolvePath(name);
  const int fd = openResolved(path, O_WRONLY | O_APPEND | O_CREAT);
  writeAllOrClose(fd, bytes, path);
  closeChecked(fd, path);
}

void replaceFile(std::string_view name, std::string_view bytes) {
  const std::string path = resolvePath(name);
  const std::string temporary = path + kTemporaryMark + std::to_string(::getpid());
  const int fd = openResolved(temporary, O_WRONLY | O_CREAT | O_TRUNC);
  struct stat old {};
  // The new file keeps the old one's mode. fchmod of a file this process
  // has just created fails only on a read-only file system, where the open
  // above would already have failed.
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  try {
    writeAllOrClose(fd, bytes, path);
    beforeFileSystemCall();
    if (::fsync(fd) != 0) throwFileFailure(errno, path);
    closeChecked(fd, path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  beforeFileSystemCall();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throwFileFailure(err, path);
  }
  flushDirectoryOf(path);
}

void removeLeftoverTemporaries(std::string_view dir) {
  const std::string prefix =
      dir.empty() || dir.ends_with('/') ? std::string(dir) : std::string(dir) + "/";
  for (const std::string& name : listDirectory(dir)) {
    const auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) continue;
    const std::string digits = name.substr(mark + std::string_view(kTemporaryMark).size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    // Only a writer that is gone leaves its work file for good; a live one
    // is about to rename it.
    if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    beforeFileSystemCall();
    ::unlink((prefix + name).c_str());
  }
}

void deleteFile(std::string_view name) {
  const std::string path = resolvePath(name);
  beforeFileSystemCall();
  if (::unlink(path.c_str()) != 0) throwMissingOr(errno, path);
}

bool deleteFileIfExists(std::string_view name) {
  if (!fileExists(name)) return false;
  const std::string path = resolvePath(name);
  beforeFileSystemCall();
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;  // someone else deleted it first
  throwFileFailure(errno, path);
}

void renameFile(std::string_view from, std::string_view to) {
  const std::string source = resolvePath(from), target = resolvePath(to);
  if (!pathExists(source)) throwMissingOr(ENOENT, source);
  if (pathExists(target) && source != target) throw Failure(kFileAlreadyExists, target);
  beforeFileSystemCall();
  if (::rename(source.c_str(), target.c_str()) != 0) throwMissingOr(errno, target);
  flushDirectoryOf(target);
}

void makeDirectory(std::string_view name) {
  const std::string path = resolvePath(name);
  beforeFileSystemCall();
  if (::mkdir(path.c_str(), 0777) == 0) return;
  const int err = errno;
  if (err == EEXIST && directoryExists(path)) return;
  if (err == EEXIST) throw Failure(kPathFileAccessError, path);
  throwMissingOr(err, path);
}

std::vector<std::string> listDirectory(std::string_view dir) {
  const std::string path = resolvePath(dir);
  DIR* d = ::opendir(path.empty() ? "." : path.c_str());
  if (!d)
    throw Failure(errno == ENOENT || errno == ENOTDIR ? kPathNotFound : errorNumberForErrno(errno),
                  path);
  std::vector<std::string> names;
  const std::string prefix = path.empty() || path.ends_with('/') ? path : path + "/";
  while (const dirent* entry = ::readdir(d)) {
    struct stat st {};
    const std::string full = prefix + entry->d_name;
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(entry->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void flushDirectory(std::string_view dir) {
  flushDirectoryOf((dir.empty() ? std::string(".") : resolvePath(dir)) + "/");
}

}  // namespace tav
