#include "game/player_records.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {
namespace {

constexpr std::size_t kSpecialRecords = 2;  // "Last Month", "All Time"

PlayerRecord readRecord(RecordReader& reader) {
  PlayerRecord record;
  record.name = reader.readText();
  record.monthPay = reader.readInteger();
  record.turnsToday = reader.readInteger();
  record.monthTurns = reader.readInteger();
  record.lastDate = reader.readText();
  return record;
}

PlayerRecord specialRecord(std::string_view label, int pay, std::string_view name) {
  return {std::string(label), 0, static_cast<std::int16_t>(pay), 0, std::string(name)};
}

void writeScoreFile(const std::vector<PlayerRecord>& records) {
  replaceFile(kScoreFileName, formatScoreFile(records));
}

void writeDateFile(std::string_view today) {
  replaceFile(kDateFileName, RecordWriter().text(today).endRecord().bytes());
}

// The special records are known by their place, so a player who happens to be
// called "Last Month" never takes over line 1.
std::vector<PlayerRecord>::iterator findPlayer(std::vector<PlayerRecord>& records,
                                               std::string_view name) {
  return std::find_if(records.begin() + kSpecialRecords, records.end(),
                      [&](const PlayerRecord& r) { return r.name == name; });
}

// The player's record when it shows games today, else nothing: the daily limit
// and the make-up item both start from it.
const PlayerRecord* recordOfToday(std::vector<PlayerRecord>& records, std::string_view name,
                                  std::string_view today) {
  auto it = findPlayer(records, storableName(name));
  if (it == records.end() || it->lastDate != today) return nullptr;
  return &*it;
}

std::vector<PlayerRecord> scoreRecordsOrNone() {
  if (!fileExists(kScoreFileName)) return {};
  return readScoreFile();
}

std::int16_t saturatedPay(int monthPay, int pay) {
  return static_cast<std::int16_t>(std::min(32767, monthPay + std::max(0, pay)));
}

void writeLastHigh(const PlayerRecord& lastMonth) {
  replaceFile(kLastHighFileName, formatScoreFile({lastMonth}));
}

}  // namespace

std::vector<PlayerRecord> parseScoreFile(std::string content) {
  RecordReader reader(std::move(content));
  std::vector<PlayerRecord> records;
  while (!reader.atEnd()) records.push_back(readRecord(reader));
  if (records.size() < kSpecialRecords) {
    throw Failure(kInputPastEnd, std::string(kScoreFileName) + " lacks its two first records");
  }
  return records;
}

std::string formatScoreFile(const std::vector<PlayerRecord>& records) {
  RecordWriter writer;
  for (const PlayerRecord& r : records) {
    writer.text(r.name).integer(r.monthPay).integer(r.turnsToday).integer(r.monthTurns);
    writer.text(r.lastDate).endRecord();
  }
  return writer.bytes();
}

std::vector<PlayerRecord> newScoreRecords() {
  return {specialRecord("Last Month", 0, kNobodyYet), specialRecord("All Time", 0, kNobodyYet)};
}

std::vector<PlayerRecord> readScoreFile() { return parseScoreFile(readFile(kScoreFileName)); }

std::string storableName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"') c = '\'';
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

int dayOfMonth(std::string_view date) {
  return date.size() >= 5 ? parseInteger16(date.substr(3, 2)) : 0;
}

std::vector<PlayerRecord> rollOverRecords(const std::vector<PlayerRecord>& records) {
  int allTimePay = records[1].turnsToday;
  std::string allTimeName = records[1].lastDate;
  if (allTimePay < records[0].turnsToday) {
    allTimePay = records[0].turnsToday;
    allTimeName = records[0].lastDate;
  }
  int winnerPay = 0;
  std::string winnerName;
  for (const PlayerRecord& r : records) {
    if (winnerPay < r.monthPay) winnerPay = r.monthPay, winnerName = r.name;
    if (allTimePay < r.monthPay) allTimePay = r.monthPay, allTimeName = r.name;
  }
  return {specialRecord("Last Month", winnerPay, winnerName),
          specialRecord("All Time", allTimePay, allTimeName)};
}

MonthStart checkMonth(std::string_view today) {
  FileLock lock(kSharedLockFileName);
  if (!fileExists(kDateFileName)) {
    appendFile(kDateFileName,
               RecordWriter().text(today).endRecord().text(today).endRecord().bytes());
    return MonthStart::kFirstRun;
  }
  const std::string lastRun = RecordReader::fromFile(kDateFileName).readText();
  const bool sameMonth = lastRun.substr(0, 2) == today.substr(0, 2);
  if (!sameMonth && fileExists(kScoreFileName)) {
    const std::vector<PlayerRecord> fresh = rollOverRecords(readScoreFile());
    if (fileExists(kLeagueConfigFileName)) writeLastHigh(fresh[0]);
    writeScoreFile(fresh);
  }
  writeDateFile(today);
  return sameMonth ? MonthStart::kSameMonth : MonthStart::kNewMonth;
}

CallerFigures lookUpCaller(std::string_view playerName, std::string_view today) {
  std::vector<PlayerRecord> records;
  {
    FileLock lock(kSharedLockFileName);
    if (!fileExists(kScoreFileName)) {
      writeScoreFile(newScoreRecords());
      return {};
    }
    records = readScoreFile();
  }
  auto it = findPlayer(records, storableName(playerName));
  if (it == records.end()) return {};
  return {it->lastDate == today ? it->turnsToday : 0, it->monthTurns};
}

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
  const int count = dayOfMonth(today) * turnsPerDay - record->monthTurns;
  if (count == 0) return {MakeUpOffer::kNoneLeft, 0};
  return {MakeUpOffer::kOffer, count};
}

RecordedGame recordGameResultLocked(std::string_view playerName, int pay, std::string_view today) {
  const std::string name = storableName(playerName);
  std::vector<PlayerRecord> records = scoreRecordsOrNone();
  if (records.empty()) records = newScoreRecords();
  auto it = findPlayer(records, name);
  if (it == records.end()) {
    records.push_back({name, saturatedPay(0, pay), 1, 1, std::string(today)});
    writeScoreFile(records);
    return {false, records.back().monthPay};
  }
  PlayerRecord updated = *it;
  updated.monthPay = saturatedPay(it->monthPay, pay);
  updated.turnsToday = static_cast<std::int16_t>(it->lastDate == today ? it->turnsToday + 1 : 1);
  updated.monthTurns = static_cast<std::int16_t>(std::min(32767, it->monthTurns + 1));
  updated.lastDate = today;
  for (auto r = it; r != records.end(); ++r) {
    if (r->name == name) *r = updated;
  }
  writeScoreFile(records);
  return {true, updated.monthPay};
}

RecordedGame recordGameResult(std::string_view playerName, int pay, std::string_view today) {
  FileLock lock(kSharedLockFileName);
  return recordGameResultLocked(playerName, pay, today);
}

}  // namespace tav
