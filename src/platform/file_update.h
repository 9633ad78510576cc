#pragma once
// Updates of several files that land all or nothing, whenever the process is
// killed. The changes are first written whole to a redo record, which
// appears in one rename; only then are the files changed, and the record is
// deleted last. A run that finds a record left by a killed one replays it:
// replacing a file with given bytes and deleting a file can both be done
// twice, so a replay after any kill ends in the complete update.
//
// The record names the files inside its own directory relative to it, and
// carries a checksum. A replay changes only what the record's writer could
// have changed: files inside that directory (another user's record without
// following any link), and files elsewhere only when this process's user
// wrote the record.

#include <string>
#include <string_view>
#include <vector>

namespace tav {

class FileUpdate {
 public:
  /// Adds "write `name` anew with `bytes`".
  void replace(std::string_view name, std::string bytes);
  /// Adds "delete `name` when it exists".
  void remove(std::string_view name);

  /// Writes the redo record `recordName`, makes every change in order and
  /// deletes the record. A failure before the record is in place changes
  /// nothing; after it, the next finishPendingUpdate completes the update.
  /// Failures as the file functions.
  void commit(std::string_view recordName) const;

 private:
  struct Change {
    std::string path;  // absolute; stored relative to the record's directory when inside it
    bool remove = false;
    std::string bytes;
  };
  void apply() const;
  std::vector<Change> changes_;

  friend bool finishPendingUpdate(std::string_view recordName);
};

/// Completes the update whose redo record `recordName` a killed run left and
/// deletes the record; false when there is none. Nothing is changed and the
/// record is kept when it is damaged (a header, a length or, by its
/// checksum, any byte: Failure 62 naming it) or names a file it may not
/// (Failure 70 naming the record and the file): one outside the record's
/// directory in a record of another user or of the previous format, one
/// reached through a link in another user's record, or a record that is
/// itself a link. A record of the previous format (no checksum, every name
/// from the root) is replayed when every name lies inside the directory.
bool finishPendingUpdate(std::string_view recordName);

}  // namespace tav
