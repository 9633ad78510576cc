#pragma once
// What strace shows of a run's durability, from inside the test: while a
// NameJournal lives, every rename(2), renameat(2) and link(2) (the calls
// that put a file under its name), unlink(2), unlinkat(2) and fsync(2) of
// the process is noted with the paths involved. The test executable that
// includes this header (one source file of it, once) takes these calls over
// from the C library and passes each on.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tav::testing {

struct JournalEntry {
  bool flush;        // an fsync, else a rename, link or unlink
  std::string path;  // the file or directory flushed; the new or removed name
  bool removal = false;
};

class NameJournal {
 public:
  NameJournal() { current() = this; }
  ~NameJournal() { current() = nullptr; }
  NameJournal(const NameJournal&) = delete;
  NameJournal& operator=(const NameJournal&) = delete;

  const std::vector<JournalEntry>& entries() const { return entries_; }

  /// The new names of the run whose directory was not flushed after the name
  /// appeared: a power cut could take each of them back.
  std::vector<std::string> namesNotMadeDurable() const { return notFlushed(false); }
  /// The same for names removed.
  std::vector<std::string> removalsNotMadeDurable() const { return notFlushed(true); }

  static void note(bool flush, std::string path, bool removal = false) {
    if (NameJournal* journal = current())
      journal->entries_.push_back({flush, std::move(path), removal});
  }

 private:
  std::vector<std::string> notFlushed(bool removals) const {
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].flush || entries_[i].removal != removals) continue;
      const std::string dir = std::filesystem::path(entries_[i].path).parent_path().string();
      bool flushed = false;
      for (std::size_t j = i + 1; j < entries_.size() && !flushed; ++j)
        flushed = entries_[j].flush && entries_[j].path == dir;
      if (!flushed) missing.push_back(entries_[i].path);
    }
    return missing;
  }

  static NameJournal*& current() {
    static NameJournal* journal = nullptr;
    return journal;
  }
  std::vector<JournalEntry> entries_;
};

// A path given to a call as the kernel names it (as /proc shows a flushed
// descriptor's): absolute, links resolved.
inline std::string journalPath(const char* path) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(path, ignored).string();
}

// The same for a name in the directory open as `dirfd` (AT_FDCWD: a path).
inline std::string journalPathAt(int dirfd, const char* name) {
  if (dirfd == AT_FDCWD || name[0] == '/') return journalPath(name);
  char dir[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(dirfd);
  const ssize_t n = ::readlink(link.c_str(), dir, sizeof dir - 1);
  return std::string(dir, n > 0 ? static_cast<std::size_t>(n) : 0) + "/" + name;
}

}  // namespace tav::testing

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n > 0)
    tav::testing::NameJournal::note(true, std::string(target, static_cast<std::size_t>(n)));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  const int result = real(from, to);
  if (result == 0) tav::testing::NameJournal::note(false, tav::testing::journalPath(to));
  return result;
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
  const int result = real(fromDir, from, toDir, to);
  if (result == 0) tav::testing::NameJournal::note(false, tav::testing::journalPathAt(toDir, to));
  return result;
}

extern "C" int unlinkat(int dir, const char* path, int flags) noexcept {
  using Unlinkat = int (*)(int, const char*, int);
  static const auto real = reinterpret_cast<Unlinkat>(::dlsym(RTLD_NEXT, "unlinkat"));
  const std::string where = tav::testing::journalPathAt(dir, path);
  const int result = real(dir, path, flags);
  if (result == 0) tav::testing::NameJournal::note(false, where, true);
  return result;
}

extern "C" int unlink(const char* path) noexcept {
  using Unlink = int (*)(const char*);
  static const auto real = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
  const std::string where = tav::testing::journalPath(path);
  const int result = real(path);
  if (result == 0) tav::testing::NameJournal::note(false, where, true);
  return result;
}

extern "C" int link(const char* from, const char* to) noexcept {
  using Link = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
  const int result = real(from, to);
  if (result == 0) tav::testing::NameJournal::note(false, tav::testing::journalPath(to));
  return result;
}
