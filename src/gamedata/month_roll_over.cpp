#include "gamedata/month_roll_over.h"

#include <optional>

#include "platform/failure.h"
#include "platform/file_update.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "text/stored_text.h"

namespace tav {
namespace {

PlayerRecord specialRecord(std::string_view label, int pay, std::string_view name) {
  return {std::string(label), 0, static_cast<std::int16_t>(pay), 0, std::string(name)};
}

void step(const MonthStepHook& onStep, MonthStep s) {
  if (onStep) onStep(s);
}

std::string dateRecord(const GameDate& today) {
  return RecordWriter().text(today.text()).endRecord().bytes();
}

// The date of the last run. A file that does not hold a date is damaged, not
// a date of another month: taking it for one would roll this month's scores
// away.
GameDate lastRunDate(const GameFiles& files) {
  const std::string path = files.dateFile();
  RecordReader reader = RecordReader::fromFile(path);
  if (reader.atEnd()) throw Failure(kInputPastEnd, "no date").in(path, 1);
  const std::string text = reader.readText();
  const std::optional<GameDate> date = GameDate::parse(text);
  if (!date) {
    throw Failure(kTypeMismatch,
                  "not a date mm-dd-yyyy: \"" + printableText(text.substr(0, 20)) + "\"")
        .in(path, reader.recordOfLastField());
  }
  return *date;
}

// The new score file and lasthigh.net join the update that ends with the new
// date, so a crash never leaves the scores rolled and the month unmarked.
void addRollOver(const GameFiles& files, const MonthStepHook& onStep, FileUpdate& update) {
  step(onStep, MonthStep::kReadSpecialRecords);
  const std::vector<PlayerRecord> records = readScoreFile(files);
  step(onStep, MonthStep::kFindWinners);
  const std::vector<PlayerRecord> fresh = rollOverRecords(records);
  if (fileExists(files.leagueConfigFile())) {
    step(onStep, MonthStep::kWriteLastHigh);
    update.replace(files.lastHighFile(), formatScoreFile({fresh[0]}));
  }
  step(onStep, MonthStep::kWriteScores);
  update.replace(files.scoreFile(), formatScoreFile(fresh));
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

MonthStart checkMonth(const GameFiles& files, const GameDate& today, const MonthStepHook& onStep) {
  SharedLock lock(files);
  if (!fileExists(files.dateFile())) {
    step(onStep, MonthStep::kWriteDate);
    replaceFile(files.dateFile(), dateRecord(today) + dateRecord(today));
    return MonthStart::kFirstRun;
  }
  // The month and its year: a board idle for exactly a year starts a new
  // month too.
  const bool sameMonth = lastRunDate(files).sameMonthAs(today);
  if (sameMonth || !fileExists(files.scoreFile())) {
    step(onStep, MonthStep::kWriteDate);
    replaceFile(files.dateFile(), dateRecord(today));  // one file: one rename is enough
    return sameMonth ? MonthStart::kSameMonth : MonthStart::kNewMonth;
  }
  FileUpdate update;
  addRollOver(files, onStep, update);
  step(onStep, MonthStep::kWriteDate);
  update.replace(files.dateFile(), dateRecord(today));
  update.commit(files.updateRecord());
  return MonthStart::kNewMonth;
}

}  // namespace tav
