#pragma once
// The score file tavrel.sco (line 1 the "Last Month" record, line 2 the
// "All Time" record, then one record per player of the month) and the
// league's lasthigh.net, which holds one record of the same kind.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/game_files.h"

namespace tav {

inline constexpr std::string_view kNobodyYet = "Nobody Yet";
/// The "Last Month" and "All Time" records that open every score file.
inline constexpr std::size_t kSpecialRecords = 2;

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

/// Every record held in `content` (five fields each, a line end read like a
/// comma); a field that cannot be read: Failure from the record reader,
/// placed in `fileName` (none when empty) at the record.
std::vector<PlayerRecord> parsePlayerRecords(std::string content, std::string_view fileName = {});
/// The records of a score file, in file order: as parsePlayerRecords, and
/// fewer than the two special records: Failure 62 placed in `fileName` at the
/// first one missing.
std::vector<PlayerRecord> parseGameScores(std::string content,
                                          std::string_view fileName = kScoreFileName);
/// The bytes of a score file holding `records`.
std::string formatScoreFile(const std::vector<PlayerRecord>& records);
/// The two special records of a new score file ("Nobody Yet", pay 0).
std::vector<PlayerRecord> newScoreRecords();

/// The score file of `files`; missing: Failure 53; otherwise as parseGameScores.
std::vector<PlayerRecord> readScoreFile(const GameFiles& files = GameFiles());
/// The score file of `files` anew with `records`, replaced in one rename.
void writeScoreFile(const GameFiles& files, const std::vector<PlayerRecord>& records);

/// The record of lasthigh.net; nothing when the file holds none. Missing:
/// Failure 53; a record that cannot be read: Failure from the record reader.
std::optional<PlayerRecord> readLastHigh(const GameFiles& files);

}  // namespace tav
