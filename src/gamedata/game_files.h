#pragma once
// The names of the game's data files and the lock that guards them. The game
// finds its files in its current directory, the league utility in its
// program directory; both name them through GameFiles on that directory.
//
// Several nodes play at once in one door directory and the league utility
// rolls the month over too, so every read-modify-write of these files runs
// under the shared lock and every rewrite replaces a file in one rename.

#include <string>
#include <string_view>

#include "platform/files.h"

namespace tav {

inline constexpr std::string_view kScoreFileName = "tavrel.sco";
inline constexpr std::string_view kDateFileName = "tavrel.lst";
inline constexpr std::string_view kLastHighFileName = "lasthigh.net";
inline constexpr std::string_view kGameConfigFileName = "tavrel.cfg";
/// The league's configuration: while it exists, the month roll-over leaves
/// last month's winner in lasthigh.net for the league utility.
inline constexpr std::string_view kLeagueConfigFileName = "IBBS.CFG";
/// The lock file beside the data files; it holds nothing, only its flock counts.
inline constexpr std::string_view kSharedLockFileName = "tavrel.lck";
/// The redo record of an update of several files (see FileUpdate), replayed
/// by the next holder of the shared lock after a crash.
inline constexpr std::string_view kUpdateRecordName = "tavrel.upd";

/// The game's data files in one directory.
class GameFiles {
 public:
  /// The files in `directory`: "" for the current directory, else a path to
  /// which a "/" is added when it lacks one.
  explicit GameFiles(std::string directory = "");

  /// The directory as given, ending in "/" unless it is the current one ("").
  const std::string& directory() const { return directory_; }
  /// The path of `name` in the directory.
  std::string path(std::string_view name) const;

  std::string scoreFile() const { return path(kScoreFileName); }
  std::string dateFile() const { return path(kDateFileName); }
  std::string lastHighFile() const { return path(kLastHighFileName); }
  std::string gameConfigFile() const { return path(kGameConfigFileName); }
  std::string leagueConfigFile() const { return path(kLeagueConfigFileName); }
  std::string lockFile() const { return path(kSharedLockFileName); }
  std::string updateRecord() const { return path(kUpdateRecordName); }

 private:
  std::string directory_;
};

/// The shared lock of the game's files, held for the object's life. Blocks
/// until no other process holds it, then finishes what a killed run left: an
/// update of several files is completed from its redo record and the work
/// files of interrupted rewrites are removed. A lock file that cannot be made
/// or locked, or a damaged redo record: Failure as the file functions.
class SharedLock {
 public:
  explicit SharedLock(const GameFiles& files);

 private:
  FileLock lock_;
};

}  // namespace tav
