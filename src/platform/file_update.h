#pragma once
// Updates of several files that land all or nothing, whenever the process is
// killed. The changes are first written whole to a redo record, which
// appears in one rename; only then are the files changed, and the record is
// deleted last. A run that finds a record left by a killed one replays it:
// replacing a file with given bytes and deleting a file can both be done
// twice, so a replay after any kill ends in the complete update.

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
    std::string path;  // absolute, so any process can replay it
    bool remove = false;
    std::string bytes;
  };
  void apply() const;
  std::vector<Change> changes_;

  friend bool finishPendingUpdate(std::string_view recordName);
};

/// Completes the update whose redo record `recordName` a killed run left and
/// deletes the record; false when there is none. A record that cannot be
/// read: Failure 62 naming it, nothing changed.
bool finishPendingUpdate(std::string_view recordName);

}  // namespace tav
