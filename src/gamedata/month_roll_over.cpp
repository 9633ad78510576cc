#include "gamedata/month_roll_over.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {
namespace {

PlayerRecord specialRecord(std::string_view label, int pay, std::string_view name) {
  return {std::string(label), 0, static_cast<std::int16_t>(pay), 0, std::string(name)};
}

void step(const MonthStepHook& onStep, MonthStep s) {
  if (onStep) onStep(s);
}

std::string dateRecord(std::string_view today) {
  return RecordWriter().text(today).endRecord().bytes();
}

// Only the month of the last run counts: the first two characters.
std::string lastRunMonth(const GameFiles& files) {
  const std::string path = files.dateFile();
  RecordReader reader = RecordReader::fromFile(path);
  if (reader.atEnd()) throw Failure(kInputPastEnd, path + " holds no date");
  return reader.readText().substr(0, 2);
}

void rollOver(const GameFiles& files, const MonthStepHook& onStep) {
  step(onStep, MonthStep::kReadSpecialRecords);
  const std::vector<PlayerRecord> records = readScoreFile(files);
  step(onStep, MonthStep::kFindWinners);
  const std::vector<PlayerRecord> fresh = rollOverRecords(records);
  if (fileExists(files.leagueConfigFile())) {
    step(onStep, MonthStep::kWriteLastHigh);
    replaceFile(files.lastHighFile(), formatScoreFile({fresh[0]}));
  }
  step(onStep, MonthStep::kWriteScores);
  writeScoreFile(files, fresh);
}

}  // namespace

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

MonthStart checkMonth(const GameFiles& files, std::string_view today, const MonthStepHook& onStep) {
  SharedLock lock(files);
  if (!fileExists(files.dateFile())) {
    step(onStep, MonthStep::kWriteDate);
    appendFile(files.dateFile(), dateRecord(today) + dateRecord(today));
    return MonthStart::kFirstRun;
  }
  const bool sameMonth = lastRunMonth(files) == today.substr(0, 2);
  if (!sameMonth && fileExists(files.scoreFile())) rollOver(files, onStep);
  step(onStep, MonthStep::kWriteDate);
  replaceFile(files.dateFile(), dateRecord(today));
  return sameMonth ? MonthStart::kSameMonth : MonthStart::kNewMonth;
}

int dayOfMonth(std::string_view date) {
  return date.size() >= 5 ? parseInteger16(date.substr(3, 2)) : 0;
}

}  // namespace tav
