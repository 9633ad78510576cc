#pragma once
// The sysop's game configuration, tavrel.cfg: seven items read as quoted text
// fields (one per line as a rule). Both the game and the league utility read
// it; neither writes it.

#include <string>
#include <string_view>

#include "gamedata/game_files.h"

namespace tav {

inline constexpr std::string_view kDefaultAnsiBulletin = "tavrel.ans";
inline constexpr std::string_view kDefaultAsciiBulletin = "tavrel.asc";
inline constexpr int kDefaultTurnsPerDay = 3;

/// The seven items as the sysop wrote them, in file order.
struct GameConfigItems {
  std::string bbsName;        // 1
  std::string unusedText;     // 2: read past
  std::string unusedNumber;   // 3: read past (the game checks it is a number)
  std::string baseDelay;      // 4: seconds
  std::string ansiBulletin;   // 5
  std::string asciiBulletin;  // 6
  std::string turnsPerDay;    // 7: the league compares it as written
  std::string webPages;       // 8, optional: "" when the file has no eighth item
};

/// True when item 8 asks for the web pages: Y, YES or ON in any case, blanks
/// around it allowed. Anything else, as any eighth item of a file written
/// before the pages existed, leaves them off.
bool webPagesWanted(std::string_view item);

/// The game's reading of the configuration, with its defaults applied.
struct GameConfig {
  std::string bbsName;
  int baseDelay = 0;  // seconds; the Medium speed of play
  std::string ansiBulletin{kDefaultAnsiBulletin};
  std::string asciiBulletin{kDefaultAsciiBulletin};
  int turnsPerDay = kDefaultTurnsPerDay;  // at least 1
  bool webPages = false;                  // item 8: the HTML pages beside the bulletins
};

/// The seven items (and an eighth, when there is one) held in `content`, the
/// bytes of `fileName`; fewer than seven: Failure 62 placed in `fileName`
/// (none when empty) at the line the first one missing would be on.
GameConfigItems parseGameConfigItems(std::string content, std::string_view fileName = {});

/// The configuration held in `content`, with the defaults applied (a bulletin
/// name shorter than 2 characters gives the default name, turns per day below
/// 1 gives 3). Fewer than seven items: Failure 62; item 3, 4 or 7 not a whole
/// number: Failure 5; a number outside 16 bits: Failure 6; each placed in
/// `fileName`, the number failures in tavrel.cfg when it is empty.
GameConfig parseGameConfig(std::string content, std::string_view fileName = {});

/// Reads the configuration file `fileName` (default tavrel.cfg in the current
/// directory). A missing file: Failure 53; otherwise as parseGameConfig.
GameConfig readGameConfig(std::string_view fileName = kGameConfigFileName);

}  // namespace tav
