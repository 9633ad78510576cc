#pragma once
// The caller records of the month: the score file tavrel.sco (line 1 the
// "Last Month" record, line 2 the "All Time" record, then one record per
// player), the last-run date file tavrel.lst and the league's lasthigh.net.
//
// Several nodes play at once in one door directory and the league utility
// rolls the month over too, so every read-modify-write here runs under the
// shared lock file and every rewrite replaces the file in one rename.
// Everything works on the current directory, as the game does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

inline constexpr std::string_view kScoreFileName = "tavrel.sco";
inline constexpr std::string_view kDateFileName = "tavrel.lst";
inline constexpr std::string_view kLastHighFileName = "lasthigh.net";
inline constexpr std::string_view kLeagueConfigFileName = "IBBS.CFG";
inline constexpr std::string_view kNobodyYet = "Nobody Yet";

/// One record of the score file. For the two special records `turnsToday`
/// holds the pay and `lastDate` the name of last month's winner or of the
/// best month ever.
struct PlayerRecord {
  std::string name;
  std::int16_t monthPay = 0;
  std::int16_t turnsToday = 0;
  std::int16_t monthTurns = 0;
  std::string lastDate;

  bool operator==(const PlayerRecord&) const = default;
};

/// The records of a score file, in file order. A field that cannot be read:
/// Failure from the record reader; fewer than the two special records:
/// Failure 62.
std::vector<PlayerRecord> parseScoreFile(std::string content);
/// The bytes of a score file holding `records`.
std::string formatScoreFile(const std::vector<PlayerRecord>& records);
/// The two special records of a new score file ("Nobody Yet", pay 0).
std::vector<PlayerRecord> newScoreRecords();
/// The score file in the current directory; missing: Failure 53.
std::vector<PlayerRecord> readScoreFile();

/// The name as it can be stored: a double quote has no place in a quoted
/// field, so it becomes an apostrophe; CR and LF are dropped.
std::string storableName(std::string_view name);

/// Day of month from a date mm-dd-yyyy.
int dayOfMonth(std::string_view date);

/// What the start-up found in the last-run date file.
enum class MonthStart {
  kFirstRun,   // no date file: it was created, no month check
  kSameMonth,  // the month goes on
  kNewMonth,   // first start-up of a month: the game files were reset
};

/// The start-up's date-file work under the lock: creates tavrel.lst (today
/// twice) when missing, else compares its month with `today`'s, rolls the
/// month over when they differ and rewrites the file with today's date. An
/// empty date file or a malformed score file: Failure.
MonthStart checkMonth(std::string_view today);

/// The new two records after a month: last month's winner (highest month
/// pay, the first among equals; pay 0 and no name when nobody earned) and the
/// best month ever (kept by its holder on a tie).
std::vector<PlayerRecord> rollOverRecords(const std::vector<PlayerRecord>& records);

/// The caller's figures for the title screen.
struct CallerFigures {
  int turnsToday = 0;
  int monthTurns = 0;
};

/// Looks the player up (creating the score file when missing).
CallerFigures lookUpCaller(std::string_view playerName, std::string_view today);

/// Games still owed this month, not counting the ones still open today.
int missedTurns(int dayOfMonth, int turnsPerDay, const CallerFigures& figures);

/// True when the player may start a game today.
bool turnAllowed(std::string_view playerName, std::string_view today, int turnsPerDay);

/// What the make-up item may offer.
struct MakeUpOffer {
  enum Kind { kPlayTodayFirst, kNoneLeft, kOffer } kind = kPlayTodayFirst;
  int count = 0;  // kOffer: the turns to make up (may be negative)
};

/// The make-up offer for the player today.
MakeUpOffer makeUpOffer(std::string_view playerName, std::string_view today, int turnsPerDay);

/// What recording a game did.
struct RecordedGame {
  bool updatedExisting = false;  // false for the player's first game of the month
  int monthPay = 0;
};

/// Adds a finished game's pay to the player's month under the lock. A month
/// pay that would pass 32767 stays at 32767.
RecordedGame recordGameResult(std::string_view playerName, int pay, std::string_view today);

/// The same, for a caller of the shared lock: the lock must already be held.
RecordedGame recordGameResultLocked(std::string_view playerName, int pay, std::string_view today);

}  // namespace tav
