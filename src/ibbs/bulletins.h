#pragma once
// The two league bulletins the game shows its callers: the current league
// scores (RAVAVAZ.ANS) and the hall of fame (IBBSHOF.ANS). Their fields come
// from other boards, so every control character is taken out of them before
// they reach a caller's terminal.

#include <string>
#include <string_view>
#include <vector>

#include "ibbs/exchange_records.h"
#include "text/stored_text.h"  // printableText: nothing another board sends acts on a screen

namespace tav {

struct LocalTime;
struct LeagueStandings;

/// The time of day as the scores bulletin shows it: 12-hour, no leading zero
/// on the hour, " AM" or " PM" ("0:30:15 AM", "12:05:00 PM").
std::string bulletinTimeText(const LocalTime& time);

/// The bytes of IBBSHOF.ANS for the entries (those with score 0 are left
/// out); players of `ownBbsName` are shown in cyan, others in red.
std::string hallOfFameBulletin(const std::vector<HallOfFameEntry>& entries,
                               std::string_view ownBbsName);

/// The bytes of RAVAVAZ.ANS for the ranked records, processed at `when`
/// (records with score 0 take no line and no place).
std::string currentScoresBulletin(const std::vector<ScoreRecord>& records,
                                  std::string_view ownBbsName, const LocalTime& when);
/// The same for the score records of a file's bytes, read in the one pass
/// that writes their lines; failures as parseScoreRecords, placed in the file.
/// With `standings`, the ranked players and the time also go there, for the
/// web page.
std::string currentScoresBulletinFromText(const RecordSource& file, std::string_view ownBbsName,
                                          const LocalTime& when,
                                          LeagueStandings* standings = nullptr);

}  // namespace tav
