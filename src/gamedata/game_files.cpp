/*
 * Builds paths in one directory and tidies up after killed runs.
 */
#include "gamedata/game_files.h"

#include "platform/file_update.h"

namespace tav {

GameFiles::GameFiles(std::string directory) : directory_(std::move(directory)) {
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
}

std::string GameFiles::path(std::string_view name) const { return directory_ + std::string(name); }

SharedLock::SharedLock(const GameFiles& files) : lock_(files.lockFile()) {
  // The member lock_ is already constructed here, so both steps run under the lock.
  finishPendingUpdate(files.updateRecord());
  removeLeftoverTemporaries(files.directory());
}

}  // namespace tav
