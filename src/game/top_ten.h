#pragma once
// The month's top ten and the two bulletins the board can show on its own
// (ANSI and ASCII), rewritten after every game and at every top-ten display.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/player_records.h"
#include "gamedata/game_config.h"

namespace tav {

class FileUpdate;

struct TopTenSlot {
  std::string name;  // empty: nobody
  int pay = 0;

  bool operator==(const TopTenSlot&) const = default;
};

/// What both bulletins show.
struct TopTen {
  std::array<TopTenSlot, 10> slots;
  TopTenSlot lastMonth;  // last month's winner
  TopTenSlot allTime;    // best month ever
};

/// The ten best month pays of `records` (a score file, special records
/// first): each name once, the first in file order among equal pays, pays of
/// 0 or less never listed.
TopTen selectTopTen(const std::vector<PlayerRecord>& records);

/// "January" .. "December" for the month code "01" .. "12"; empty otherwise.
std::string monthName(std::string_view monthCode);

/// The left margin that centres a text of `length` in `width` columns: half
/// the free width, halves going to the even neighbour.
int centreMargin(int width, int length);

/// The ASCII bulletin's bytes (21 lines, CR LF). Names too long for their
/// field are cut to it.
std::string asciiBulletin(const TopTen& topTen);

/// The ANSI bulletin's bytes (20 lines, CR LF, code page 437).
std::string ansiBulletin(const TopTen& topTen, std::string_view monthCode);

/// Reads the score file and rewrites both bulletins named in `config` (each
/// replaced in one rename), and the web page beside them when
/// config.webPages. The caller holds the shared lock. A bulletin in a
/// directory that does not exist: Failure.
void writeTopTenBulletins(const GameConfig& config, std::string_view monthCode);

/// Adds both bulletins for the score file `records` to `update` (and the web
/// page when config.webPages), to land with the score file itself. The
/// caller holds the shared lock.
void addTopTenBulletins(FileUpdate& update, const std::vector<PlayerRecord>& records,
                        const GameConfig& config, std::string_view monthCode);

/// The position of the full stop that starts the extension of the file name
/// (the first one after the last directory separator); npos when it has none.
std::size_t extensionDot(std::string_view name);

/// The name under which the top-ten display shows the ANSI bulletin: the
/// configured name up to its extension's full stop; the name itself when it
/// has none.
std::string bulletinBaseName(std::string_view ansiBulletinName);

}  // namespace tav
