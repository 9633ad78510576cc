#pragma once
// The month check both programs make: the last-run date file tavrel.lst tells
// whether a new month has begun, and the first run in a new month rolls the
// score file over (last month's winner and the best month ever stay, the
// players go) and, while the league is set up, leaves the winner in
// lasthigh.net.

#include <functional>
#include <string_view>
#include <vector>

#include "gamedata/game_date.h"
#include "gamedata/game_files.h"
#include "gamedata/score_file.h"

namespace tav {

/// What the month check found in the last-run date file.
enum class MonthStart {
  kFirstRun,   // no date file: it was created, no month check
  kSameMonth,  // the month goes on
  kNewMonth,   // first start-up of a month: the game files were reset
};

/// The steps of the month check, in order, for a caller that reports where
/// a failure happened (the league utility logs a location code for each).
enum class MonthStep {
  kReadSpecialRecords,  // reading the score file
  kFindWinners,         // scanning its records for the month's winner
  kWriteLastHigh,       // writing lasthigh.net
  kWriteScores,         // writing the new score file
  kWriteDate,           // writing the date file
};

/// Called before each step that is taken.
using MonthStepHook = std::function<void(MonthStep)>;

/// The new two records after a month: last month's winner (highest month
/// pay, the first among equals; pay 0 and no name when nobody earned) and the
/// best month ever (kept by its holder on a tie).
std::vector<PlayerRecord> rollOverRecords(const std::vector<PlayerRecord>& records);

/// The month check under the shared lock: creates the date file (today
/// twice) when missing, else compares its month and year with `today`'s,
/// rolls the score file over when either differs and the file exists, and
/// rewrites the date file with today's date. An empty date file, one that
/// holds no date mm-dd-yyyy or a malformed score file: Failure, with nothing
/// changed.
MonthStart checkMonth(const GameFiles& files, const GameDate& today,
                      const MonthStepHook& onStep = {});

}  // namespace tav
