#pragma once
// The league as a web page, ravavaz.htm beside the league bulletins, written
// when the sysop asks for it (tavrel.cfg item 8): the standings as the scores
// bulletin ranks them, each player's board, last month's league winner and the
// hall of fame. A bulletin is rewritten only when its data came, so the page
// keeps a copy of each half (RAVAVAZ.WEB, IBBSHOF.WEB) for the run that
// brings the other; page, copy and bulletin land in one update.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ibbs/exchange_records.h"

namespace tav {

class FileUpdate;
struct RunContext;

inline constexpr std::string_view kLeaguePageName = "ravavaz.htm";
inline constexpr std::string_view kPageStandingsName = "RAVAVAZ.WEB";
inline constexpr std::string_view kPageHallOfFameName = "IBBSHOF.WEB";
/// A league of a thousand boards ranks a hundred thousand players: the page
/// lists the first few hundred and says how many there are, so a browser
/// opens it at once.
inline constexpr std::size_t kPageStandingsShown = 300;

/// What the page shows of the standings.
struct LeagueStandings {
  std::vector<ScoreRecord> shown;  // the first kPageStandingsShown ranked players
  long total = 0;                  // every ranked player (score not 0)
  std::string processed;           // "12-23-2026 at 10:00:00 AM"

  /// Counts a ranked player and keeps it when there is room.
  void add(std::string_view name, std::int16_t score, std::string_view bbsName,
           std::string_view location);
};

/// The page's bytes (UTF-8 HTML). Players of `ownBbsName` are marked as the
/// bulletin marks them; hall-of-fame entries with score 0 are left out.
std::string leaguePage(const LeagueStandings& standings,
                       const std::vector<HallOfFameEntry>& hallOfFame, std::string_view ownBbsName);

/// The kept copy of the standings: a line "processed","total", then the
/// shown records.
std::string standingsText(const LeagueStandings& standings);
/// Reads standingsText back; failures as parseScoreRecords, placed in `source`.
LeagueStandings parseStandings(std::string_view bytes, std::string_view source);

/// Adds the page and the copy of the half that came to `update`: new
/// standings or a new hall of fame (one of them null, its half read from its
/// kept copy, none when there is none yet). Failures as the file functions.
void addLeaguePage(FileUpdate& update, const RunContext& run, const LeagueStandings* standings,
                   const std::vector<HallOfFameEntry>* hallOfFame);

}  // namespace tav
