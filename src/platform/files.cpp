#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "platform/failure.h"
#include "platform/kill_point.h"
#include "platform/large_buffer.h"
#include "platform/process_gone.h"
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

// writeAllOrClose for a file about to be flushed: a large one is written in
// pieces, and the disk is set to writing each piece while the next is
// copied, so the flush that follows waits for less. The flush still makes
// the file durable; this only starts it sooner.
void writeStartingWriteback(int fd, std::string_view bytes, const std::string& path) {
  constexpr std::size_t kPiece = 8 << 20;
  if (bytes.size() <= kPiece) return writeAllOrClose(fd, bytes, path);
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::string_view piece = bytes.substr(at, kPiece);
    writeAllOrClose(fd, piece, path);
    // Only a hint: where the file system cannot, the flush does it all.
    ::sync_file_range(fd, static_cast<off_t>(at), static_cast<off_t>(piece.size()),
                      SYNC_FILE_RANGE_WRITE);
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

// Creates the work file of a replacement of `name` in `dirfd`, whose name
// anyone who can write the directory can foresee: one left by an earlier
// process of this pid goes, and the new one is made afresh, never opened
// through a link planted in its place (the league utility may run as root in
// the board user's directory). It takes the permissions of the plain file it
// is to replace, never its set-user-ID, set-group-ID or sticky bits: run as
// root over a board user's file, it would otherwise make a root-owned set-ID
// file of the board user's content. `path` names the file in failures.
int createWorkFile(int dirfd, const std::string& name, const std::string& path, LinkAtName atLink) {
  const std::string temporary = temporaryNameOf(name);
  beforeFileSystemCall();
  ::unlinkat(dirfd, temporary.c_str(), 0);
  const int fd = openNoFollowAt(dirfd, temporary, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) throwMissingOr(errno, temporaryNameOf(path));
  // fchmod of a file this process has just created fails only on a
  // read-only file system, where the open above would already have failed.
  struct stat old {};
  const int statFlags = atLink == LinkAtName::kFollowed ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::fstatat(dirfd, name.c_str(), &old, statFlags) == 0 && S_ISREG(old.st_mode))
    ::fchmod(fd, old.st_mode & 0777);
  return fd;
}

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

namespace {

// True when every component of `path` is a plain name: no empty one (a
// doubled slash), no "." and no "..".
bool plainComponents(const std::string& path) {
  std::size_t pos = path.starts_with('/') ? 1 : 0;
  while (pos < path.size()) {
    auto end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(pos, end - pos);
    if (component.empty() || component == "." || component == "..") return false;
    pos = end + 1;
  }
  return true;
}

}  // namespace

std::string resolvePath(std::string_view name) {
  std::string given(name);
  std::replace(given.begin(), given.end(), '\\', '/');
  // A name that exists as spelt is spelt as on disk in every component (each
  // directory on the way was found as spelt), which is what the matching
  // below prefers: one look-up instead of one per component.
  if (!given.empty() && plainComponents(given) && pathExists(given)) return given;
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

int openNoFollowAt(int dirfd, const std::string& name, int flags, mode_t mode) {
  for (;;) {
    beforeFileSystemCall();
    const int fd = ::openat(dirfd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

std::string readAllBytes(int fd, const std::string& path, std::size_t limit) {
  // Read in one go into room for the whole file (and one byte more, to see
  // a file that grew); a file of unknown size grows the room as it comes.
  struct stat st {};
  const std::size_t expected =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  const std::size_t room = std::min(limit, std::max<std::size_t>(expected + 1, 65536));
  std::string content;
  reserveLarge(content, room);
  content.resize(room);
  std::size_t size = 0;
  while (size < limit) {
    if (size == content.size()) content.resize(std::min(limit, content.size() * 2));
    const ssize_t n = ::read(fd, content.data() + size, content.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throwFileFailure(errno, path);
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  content.resize(size);
  return content;
}

std::string readFileHead(std::string_view name, std::size_t limit) {
  const std::string path = resolvePath(name);
  const int fd = openResolved(path, O_RDONLY);
  std::string content;
  try {
    content = readAllBytes(fd, path, limit);
  } catch (...) {
    ::close(fd);
    throw;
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

void replaceFileAt(int dirfd, const std::string& name, std::string_view bytes,
                   const std::string& path, LinkAtName atLink) {
  const std::string temporary = temporaryNameOf(name);
  const int fd = createWorkFile(dirfd, name, path, atLink);
  try {
    writeStartingWriteback(fd, bytes, path);
    beforeFileSystemCall();
    if (::fsync(fd) != 0) {
      const int err = errno;
      ::close(fd);
      throwFileFailure(err, path);
    }
    closeChecked(fd, path);
  } catch (...) {
    ::unlinkat(dirfd, temporary.c_str(), 0);
    throw;
  }
  beforeFileSystemCall();
  if (::renameat(dirfd, temporary.c_str(), dirfd, name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(dirfd, temporary.c_str(), 0);
    throwFileFailure(err, path);
  }
  if (dirfd == AT_FDCWD) return flushDirectoryOf(name);
  beforeFileSystemCall();
  // As flushDirectoryOf: the file is in place whether or not this works.
  ::fsync(dirfd);
}

void replaceFile(std::string_view name, std::string_view bytes) {
  const std::string path = resolvePath(name);
  replaceFileAt(AT_FDCWD, path, bytes, path, LinkAtName::kFollowed);
}

std::string temporaryNameOf(std::string_view name) {
  return std::string(name) + kTemporaryMark + std::to_string(::getpid());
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

namespace {

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return lower;
}

}  // namespace

DirectoryNames::DirectoryNames(std::string_view dir) : dir_(resolvePath(dir)) {
  if (dir_.empty() || dir_.back() != '/') dir_ += '/';
  if (!directoryExists(dir_)) return;
  // listDirectory sorts, so among names that differ in case only the first
  // is found, as resolvePath chooses.
  for (std::string& name : listDirectory(dir_))
    names_.emplace_back(lowerCased(name), std::move(name));
  std::stable_sort(names_.begin(), names_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string DirectoryNames::path(std::string_view name) const {
  const std::string lower = lowerCased(name);
  const auto found =
      std::lower_bound(names_.begin(), names_.end(), lower,
                       [](const auto& entry, const std::string& key) { return entry.first < key; });
  if (found != names_.end() && found->first == lower) return dir_ + found->second;
  return dir_ + std::string(name);
}

bool DirectoryNames::holds(std::string_view name) const {
  const std::string lower = lowerCased(name);
  const auto found =
      std::lower_bound(names_.begin(), names_.end(), lower,
                       [](const auto& entry, const std::string& key) { return entry.first < key; });
  struct stat st {};
  return found != names_.end() && found->first == lower &&
         ::stat((dir_ + found->second).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DirectoryNames::add(std::string_view name) {
  const std::string lower = lowerCased(name);
  const auto at =
      std::lower_bound(names_.begin(), names_.end(), lower,
                       [](const auto& entry, const std::string& key) { return entry.first < key; });
  if (at != names_.end() && at->first == lower) return;
  names_.insert(at, {lower, std::string(name)});
}

namespace {

// The name `path` for the file `source`, in place in one step but not yet
// flushed; false when the file system has no hard links (nothing done).
bool linkInPlace(const std::string& source, const std::string& path) {
  const auto noLinks = [](int err) {
    return err == EPERM || err == EXDEV || err == EMLINK || err == ENOTSUP || err == ENOSYS;
  };
  // A new name appears in one step by itself.
  beforeFileSystemCall();
  if (::link(source.c_str(), path.c_str()) == 0) return true;
  if (errno != EEXIST) {
    if (noLinks(errno)) return false;
    throwMissingOr(errno, source);
  }
  const std::string temporary = temporaryNameOf(path);
  beforeFileSystemCall();
  ::unlink(temporary.c_str());
  beforeFileSystemCall();
  if (::link(source.c_str(), temporary.c_str()) != 0) {
    const int err = errno;
    if (noLinks(err)) return false;
    throwMissingOr(err, source);
  }
  // The link is a new name of data already on disk: the rename makes it
  // replace the old file in one step, the directory's flush makes that last.
  beforeFileSystemCall();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temporary.c_str());
    throwFileFailure(err, path);
  }
  // A name that already was this file is left as it is by rename, and the
  // second name with it.
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

void FileLinks::link(const std::string& existing, const std::string& path, std::string_view bytes) {
  // replaceFile, where there are no links, flushes the directory itself.
  if (!linkInPlace(existing, path)) return replaceFile(path, bytes);
  // One name per directory stands for it.
  const std::string dir = parentOf(path);
  if (std::none_of(directories_.begin(), directories_.end(),
                   [&](const std::string& named) { return parentOf(named) == dir; }))
    directories_.push_back(path);
}

void FileLinks::flush() {
  for (const std::string& named : directories_) flushDirectoryOf(named);
  directories_.clear();
}

void flushFilesTogether(const std::vector<std::string>& files,
                        const std::vector<std::string>& reportedAs) {
  if (files.empty()) return;
  // Several threads at once: the file system then commits their flushes
  // together, where one after the other made a large league wait on the disk
  // once per downlink (and a flush of the whole file system waits for every
  // other program's writes too). The threads wait on the disk, not on a CPU,
  // so there are more of them than CPUs: on a journalling file system a
  // thousand flushes took a third less time by 128 threads than by 32.
  constexpr std::size_t kFlushers = 128;
  std::atomic<std::size_t> next{0};
  std::atomic<int> failedAt{-1};
  std::atomic<int> failure{0};
  const auto flush = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
      const int synced = fd < 0 ? -1 : ::fsync(fd);
      const int err = errno;
      if (fd >= 0) ::close(fd);
      // The first failure is reported, its file with its own errno.
      int none = -1;
      if (synced != 0 && failedAt.compare_exchange_strong(none, static_cast<int>(i))) failure = err;
    }
  };
  beforeFileSystemCall();
  {
    std::vector<std::jthread> flushers;
    try {
      for (std::size_t t = 1; t < std::min(kFlushers, files.size()); ++t)
        flushers.emplace_back(flush);
    } catch (const std::system_error&) {
      // Threads only speed it up: under an address-space or task limit the
      // ones there are (or this one alone) flush every file.
    }
    flush();
  }
  if (failedAt >= 0) {
    const auto i = static_cast<std::size_t>(failedAt.load());
    throwFileFailure(failure, i < reportedAs.size() ? reportedAs[i] : files[i]);
  }
}

FileReplacements::~FileReplacements() {
  for (const Staged& file : staged_) ::unlink(file.temporary.c_str());
}

void FileReplacements::stageResolved(const std::string& path, std::string_view bytes) {
  const int fd = createWorkFile(AT_FDCWD, path, path, LinkAtName::kFollowed);
  staged_.push_back({temporaryNameOf(path), path});
  writeAllOrClose(fd, bytes, path);
  closeChecked(fd, path);
}

void FileReplacements::commit() {
  if (staged_.empty()) return;
  // The data is on disk before any rename, as replaceFile guarantees for one
  // file.
  std::vector<std::string> temporaries;
  std::vector<std::string> paths;
  for (const Staged& file : staged_) {
    temporaries.push_back(file.temporary);
    paths.push_back(file.path);
  }
  flushFilesTogether(temporaries, paths);
  std::vector<std::string> directories;
  for (std::size_t i = 0; i < staged_.size(); ++i) {
    beforeFileSystemCall();
    if (::rename(staged_[i].temporary.c_str(), staged_[i].path.c_str()) != 0) {
      const int renameErr = errno;
      staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(i));
      throwFileFailure(renameErr, staged_.front().path);
    }
    const std::string dir = parentOf(staged_[i].path);
    if (std::find(directories.begin(), directories.end(), dir) == directories.end())
      directories.push_back(dir);
  }
  // Each directory once, as replaceFile flushes it after its rename.
  for (const std::string& dir : directories) flushDirectoryOf(dir + "/");
  staged_.clear();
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

void removeLeftoverTemporariesOf(std::string_view name) {
  const std::string path = resolvePath(name);
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string own = path.substr(dir.size()) + kTemporaryMark;
  if (!directoryExists(dir.empty() ? "." : dir)) return;
  for (const std::string& entry : listDirectory(dir.empty() ? "." : dir)) {
    if (!entry.starts_with(own)) continue;
    const long pid = processIdIn(entry.data() + own.size(), entry.data() + entry.size());
    if (!processIsGone(pid)) continue;
    beforeFileSystemCall();
    ::unlink((dir + entry).c_str());
  }
}

}  // namespace tav
