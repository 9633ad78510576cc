/*
 * Works out what a player may still play and records finished games in the score file. The lookups
 * read the whole file into a vector, find the player by name after the special records, and judge
 * by the turn counts and the last date. Recording changes such a vector in memory, then puts the
 * new score file and the bulletins made from the same vector into one update. Names pass through
 * storableText before a search, so they are compared in stored form.
 */
#include "game/player_records.h"

#include <algorithm>

#include "game/top_ten.h"
#include "gamedata/game_files.h"
#include "platform/file_update.h"
#include "platform/files.h"
#include "text/stored_text.h"

namespace tav {
namespace {

// The special records are known by their place, so a player who happens to be
// called "Last Month" never takes over line 1.
std::vector<PlayerRecord>::iterator findPlayer(std::vector<PlayerRecord>& records,
                                               std::string_view name) {
  // The vector must hold the special records, or the search would start past its end; turnAllowed,
  // makeUpOffer and withGame deal with an empty vector first.
  return std::find_if(records.begin() + kSpecialRecords, records.end(),
                      [&](const PlayerRecord& r) { return r.name == name; });
}

// The player's record when it shows games today, else nothing: the daily limit
// and the make-up item both start from it.
const PlayerRecord* recordOfToday(std::vector<PlayerRecord>& records, std::string_view name,
                                  std::string_view today) {
  auto it = findPlayer(records, storableText(name));
  if (it == records.end() || it->lastDate != today) return nullptr;
  return &*it;
}

// The game's files are those of its current directory.
const GameFiles& here() {
  static const GameFiles files;
  return files;
}

std::vector<PlayerRecord> scoreRecordsOrNone() {
  if (!fileExists(here().scoreFile())) return {};
  return readScoreFile(here());
}

// A negative pay counts as 0, so a game cannot lower the month's pay; 32000 plus 1000 gives 32767,
// which still fits the 16-bit field.
std::int16_t saturatedPay(int monthPay, int pay) {
  return static_cast<std::int16_t>(std::min(32767, monthPay + std::max(0, pay)));
}

}  // namespace

CallerFigures lookUpCaller(std::string_view playerName, std::string_view today) {
  std::vector<PlayerRecord> records;
  {
    SharedLock lock(here());
    if (!fileExists(here().scoreFile())) {
      writeScoreFile(here(), newScoreRecords());
      return {};
    }
    records = readScoreFile(here());
  }
  auto it = findPlayer(records, storableText(playerName));
  if (it == records.end()) return {};
  return {it->lastDate == today ? it->turnsToday : 0, it->monthTurns};
}

// On day 10 with 3 turns a day, 20 games this month and 1 today, 30 - 20 leaves 10, less the 2
// still open today, so 8 are missed. The result is negative when more were played than were due.
int missedTurns(int day, int turnsPerDay, const CallerFigures& figures) {
  int missed = day * turnsPerDay - figures.monthTurns;
  if (figures.turnsToday < turnsPerDay) missed -= turnsPerDay - figures.turnsToday;
  return missed;
}

bool turnAllowed(std::string_view playerName, std::string_view today, int turnsPerDay) {
  std::vector<PlayerRecord> records = scoreRecordsOrNone();
  if (records.empty()) return true;
  const PlayerRecord* record = recordOfToday(records, playerName, today);
  return record == nullptr || record->turnsToday < turnsPerDay;
}

MakeUpOffer makeUpOffer(std::string_view playerName, std::string_view today, int turnsPerDay) {
  std::vector<PlayerRecord> records = scoreRecordsOrNone();
  if (records.empty()) return {};
  const PlayerRecord* record = recordOfToday(records, playerName, today);
  if (record == nullptr || record->turnsToday < turnsPerDay) return {};
  // Today's turns are used up at this point, so the whole of today's quota counts as due: day 10
  // at 3 a day with 24 games played leaves 6.
  const int count = dayOfMonth(today) * turnsPerDay - record->monthTurns;
  if (count == 0) return {MakeUpOffer::kNoneLeft, 0};
  return {MakeUpOffer::kOffer, count};
}

namespace {

// The score file's records with the game added, and what that did.
RecordedGame withGame(std::vector<PlayerRecord>& records, std::string_view playerName, int pay,
                      std::string_view today) {
  const std::string name = storableText(playerName);
  if (records.empty()) records = newScoreRecords();
  auto it = findPlayer(records, name);
  if (it == records.end()) {
    records.push_back({name, saturatedPay(0, pay), 1, 1, std::string(today)});
    return {false, records.back().monthPay};
  }
  PlayerRecord updated = *it;
  updated.monthPay = saturatedPay(it->monthPay, pay);
  updated.turnsToday = static_cast<std::int16_t>(it->lastDate == today ? it->turnsToday + 1 : 1);
  updated.monthTurns = static_cast<std::int16_t>(std::min(32767, it->monthTurns + 1));
  updated.lastDate = today;
  // Later records that repeat the name get the same figures as the first one, so they cannot
  // disagree after a game.
  for (auto r = it; r != records.end(); ++r) {
    if (r->name == name) *r = updated;
  }
  return {true, updated.monthPay};
}

}  // namespace

RecordedGame recordGameWithBulletins(std::string_view playerName, int pay, std::string_view today,
                                     const GameConfig& config, std::string_view monthCode) {
  // The lock is taken before the read and held past the commit, so another holder cannot add a
  // game in between that this update would overwrite.
  SharedLock lock(here());
  std::vector<PlayerRecord> records = scoreRecordsOrNone();
  const RecordedGame recorded = withGame(records, playerName, pay, today);
  FileUpdate update;
  update.replace(here().scoreFile(), formatScoreFile(records));
  addTopTenBulletins(update, records, config, monthCode);
  update.commit(here().updateRecord());
  return recorded;
}

}  // namespace tav
