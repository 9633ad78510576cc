#pragma once
// A finished game recorded as the shell records it: the player's record and
// the top-ten bulletins it changes in one update, with the default
// configuration's bulletin names and the month of `today`.

#include <string_view>

#include "game/player_records.h"
#include "gamedata/game_config.h"

namespace tav {

inline RecordedGame recordGame(std::string_view playerName, int pay, std::string_view today) {
  return recordGameWithBulletins(playerName, pay, today, GameConfig{}, today.substr(0, 2));
}

}  // namespace tav
