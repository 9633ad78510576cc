#pragma once
// DOS-like file access on Linux. The data files and the configuration name
// files as DOS does, with backslashes and in no fixed case; here `\` is `/`, and every component of
// a name is matched case-insensitively against what exists, so "ibbs\RAVAVAZ.dat" and
// "ibbs/ravavaz.dat" are one file. A new file gets the spelling the program uses. Failures throw
// tav::Failure with the error table's numbers.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

/// The name with `\` turned into `/` and each existing component replaced by
/// the spelling found on disk (case-insensitive); components that do not
/// exist keep the given spelling.
std::string resolvePath(std::string_view name);

/// True when `name` resolves to a regular file (DOS "exists": no directories).
bool fileExists(std::string_view name);
/// True when `name` resolves to a directory.
bool directoryExists(std::string_view name);

/// The whole content of a file. Missing: 53; missing directory: 76.
std::string readFile(std::string_view name);
/// At most the first `limit` bytes of a file, for files written by others
/// that may be of any size; failures as readFile.
std::string readFileHead(std::string_view name, std::size_t limit);
/// Opens `name` in the directory open as `dirfd` (AT_FDCWD: a path) as the
/// very file that stands there, for a name that others may write: a
/// symbolic link at the name is never followed (errno ELOOP), and the open
/// of a FIFO does not wait for its other end. `flags` and `mode` as
/// open(2)'s; O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC are added. The
/// descriptor, or -1 with errno set; whether it is a plain file is the
/// caller's to ask.
int openNoFollowAt(int dirfd, const std::string& name, int flags, mode_t mode = 0);
/// Everything the open descriptor `fd` of `path` holds from where it stands
/// to its end, at most `limit` bytes; the descriptor stays open. A failed
/// read throws the errno's Failure naming `path`.
std::string readAllBytes(int fd, const std::string& path, std::size_t limit = std::string::npos);
/// Appends bytes to a file, creating it when missing.
void appendFile(std::string_view name, std::string_view bytes);
/// Writes all of `bytes` to the open descriptor `fd` of `path`, going on
/// after short writes and interrupted calls; the descriptor stays open. A
/// failed write throws the errno's Failure (a write that takes nothing, 61).
void writeAllBytes(int fd, std::string_view bytes, const std::string& path);
/// Writes a file anew through a flushed temporary file (the name, ".tmp" and
/// the process id) renamed over it, then flushes the directory, so a reader
/// never sees it missing or half written, even after a crash or power cut.
void replaceFile(std::string_view name, std::string_view bytes);
/// What replaceFileAt does with a symbolic link that stands at the name: it
/// is replaced by the new file either way; the new file takes the mode of
/// the plain file the link leads to, or only that of a plain file standing
/// there itself.
enum class LinkAtName { kFollowed, kNotFollowed };
/// replaceFile for `name` in the directory open as `dirfd`: the work file
/// is made, renamed and its directory flushed through that descriptor, so
/// nothing put in the way of the directory's path (a link, a directory
/// renamed) leads elsewhere. AT_FDCWD takes `name` as a path (resolved) and
/// flushes the directory it names. The new file keeps the mode of the plain
/// file it replaces, seen as `atLink` says; failures name `path` (its work
/// file while that is being made).
void replaceFileAt(int dirfd, const std::string& name, std::string_view bytes,
                   const std::string& path, LinkAtName atLink);
/// Deletes the temporary files replaceFile left for `name` alone (its name,
/// ".tmp" and a process id) whose process is gone, for a file kept in a
/// directory shared with others, where nothing else may be touched.
void removeLeftoverTemporariesOf(std::string_view name);
/// Flushes the directory `dir` ("" the current one) to disk, so a name made
/// in it (a rename, a link) survives a power cut.
void flushDirectory(std::string_view dir);
/// Deletes the temporary files of replaceFile in `dir` whose process is gone
/// (a run killed while writing); those of live processes stay.
void removeLeftoverTemporaries(std::string_view dir);
/// A name beside `name` for this process's own work file, spelt as
/// replaceFile spells its temporaries, so removeLeftoverTemporaries removes
/// it once the process is gone.
std::string temporaryNameOf(std::string_view name);
/// The files of one directory by name, listed once, for a run that looks up
/// or creates many names there: a name missing on disk makes resolvePath
/// read the whole directory, once per name.
class DirectoryNames {
 public:
  /// Lists the directory `dir` (resolved); a missing directory lists nothing.
  explicit DirectoryNames(std::string_view dir);
  /// The full path of `name` (a plain name) in the directory: spelt as on
  /// disk when the listing holds it in any case, else as given. Names added
  /// by add() count; a file deleted since the listing still does.
  std::string path(std::string_view name) const;
  /// True when the listing holds `name` and the file is still there.
  bool holds(std::string_view name) const;
  /// Notes a file created in the directory under `name`.
  void add(std::string_view name);

 private:
  std::string dir_;                                         // ends in "/"
  std::vector<std::pair<std::string, std::string>> names_;  // lower-cased, on disk; sorted
};

/// Second names (hard links) of files already written, so one file written
/// once can be handed to many readers, with each directory flushed once for
/// them all: a run that hands one file to a thousand readers waits on the
/// disk once, not once per name. A name is in place as soon as link()
/// returns; flush() makes them all last, so whatever must only follow a
/// lasting name (a message that sends it) comes after it.
class FileLinks {
 public:
  /// Gives the existing file `existing` the second name `path` (both paths
  /// resolved, as DirectoryNames gives them), replacing a file of that name
  /// in one step. On a file system without hard links `bytes` (the content
  /// of `existing`) is written there as replaceFile does, flushed at once.
  /// Failures as replaceFile.
  void link(const std::string& existing, const std::string& path, std::string_view bytes);
  /// Flushes every directory a name was made in since the last flush.
  void flush();

 private:
  std::vector<std::string> directories_;  // one name made in each directory
};
/// Flushes the written files `files` to disk together, by several threads.
/// A failure throws the errno's Failure naming the file's entry in
/// `reportedAs` (the name the caller knows it by), else the file.
void flushFilesTogether(const std::vector<std::string>& files,
                        const std::vector<std::string>& reportedAs = {});
/// Several files written anew as replaceFile writes one, with one flush to
/// disk for them all: each is staged under a temporary name, and commit()
/// makes every staged file durable and then renames each over its name, in
/// the order staged (all on one file system). What was not committed is removed with the object, so
/// a failure on the way leaves every file as it was. Failures as replaceFile.
class FileReplacements {
 public:
  FileReplacements() = default;
  ~FileReplacements();
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;

  /// Writes `bytes` under a temporary name beside `path`, a path already
  /// resolved (as DirectoryNames gives it).
  void stageResolved(const std::string& path, std::string_view bytes);
  /// Flushes the staged files to disk and renames them into place.
  void commit();

 private:
  struct Staged {
    std::string temporary;
    std::string path;
  };
  std::vector<Staged> staged_;
};

/// Deletes a file; missing: 53.
void deleteFile(std::string_view name);
/// Deletes a file when it exists; returns whether it did.
bool deleteFileIfExists(std::string_view name);
/// Makes a directory; an existing one is not an error.
void makeDirectory(std::string_view name);
/// The names (not paths) of the regular files in a directory.
std::vector<std::string> listDirectory(std::string_view dir);

/// An exclusive advisory lock (flock) on a lock file, held for the object's
/// life. Every read-modify-write of the game's shared files runs under it, in
/// the game and in the utility alike.
class FileLock {
 public:
  explicit FileLock(std::string_view lockFileName);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

/// The directory of the running program, made absolute, ending in "/": the
/// directory of argv[0] when it holds a slash (so a link placed in a door
/// directory works), else that of /proc/self/exe.
std::string programDirectory(const char* argv0);
/// The current directory, absolute; empty when it cannot be told.
std::string currentDirectory();

}  // namespace tav
