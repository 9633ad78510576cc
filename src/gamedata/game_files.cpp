#include "gamedata/game_files.h"

namespace tav {

GameFiles::GameFiles(std::string directory) : directory_(std::move(directory)) {
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
}

std::string GameFiles::path(std::string_view name) const { return directory_ + std::string(name); }

}  // namespace tav
