#pragma once
// The sysop's game configuration, tavrel.cfg: seven items read as quoted text
// fields (one per line as a rule). Both the game and the league utility read
// it; neither writes it.

#include <string>
#include <string_view>

namespace tav {

inline constexpr std::string_view kGameConfigFileName = "tavrel.cfg";
inline constexpr std::string_view kDefaultAnsiBulletin = "tavrel.ans";
inline constexpr std::string_view kDefaultAsciiBulletin = "tavrel.asc";
inline constexpr int kDefaultTurnsPerDay = 3;

struct GameConfig {
  std::string bbsName;
  int baseDelay = 0;  // seconds; the Medium speed of play
  std::string ansiBulletin{kDefaultAnsiBulletin};
  std::string asciiBulletin{kDefaultAsciiBulletin};
  int turnsPerDay = kDefaultTurnsPerDay;  // at least 1
};

/// The configuration held in `content`, with the defaults applied (a bulletin
/// name shorter than 2 characters gives the default name, turns per day below
/// 1 gives 3). Fewer than seven items: Failure 62; item 3, 4 or 7 not a whole
/// number: Failure 5; a number outside 16 bits: Failure 6.
GameConfig parseGameConfig(std::string content);

/// Reads the configuration file `fileName` (default tavrel.cfg in the current
/// directory). A missing file: Failure 53; otherwise as parseGameConfig.
GameConfig readGameConfig(std::string_view fileName = kGameConfigFileName);

/// The configuration, read once at start-up, for the rest of the run.
GameConfig& gameConfig();

}  // namespace tav
