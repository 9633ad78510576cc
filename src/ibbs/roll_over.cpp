// The month roll-over of the game's score file, done by OUTBOUND when the
// game has not been started yet in the new month. The game may run at the
// same moment on another node, so the check and the rewrite hold the lock
// the game takes for its own roll-over, and every file is replaced whole.

#include <string>
#include <vector>

#include "ibbs/exchange_steps.h"
#include "ibbs/run_context.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {

namespace {

struct Holder {
  std::int16_t pay = 0;
  std::string name;
};

std::string headerRecord(std::string_view label, const Holder& holder) {
  RecordWriter writer;
  writer.text(label).integer(0).integer(holder.pay).integer(0).text(holder.name);
  return writer.endRecord().bytes();
}

bool monthChanged(const RunContext& run) {
  if (!fileExists(run.lastRunFile)) return false;
  const std::string lastRun = RecordReader::fromFile(run.lastRunFile).readText();
  return lastRun.substr(0, 2) != run.clock.dateText().substr(0, 2);
}

}  // namespace

std::vector<GameScoreRecord> readGameScores(std::string_view path) {
  std::vector<GameScoreRecord> records;
  const std::string bytes = readFile(path);
  for (std::string_view line : recordLines(bytes)) {
    RecordReader reader{std::string(line)};
    GameScoreRecord record;
    record.first = reader.readText();
    record.second = reader.readInteger();
    record.third = reader.readInteger();
    reader.readInteger();
    record.fifth = reader.readText();
    records.push_back(std::move(record));
  }
  return records;
}

void rollOver(RunContext& run) {
  run.locationCode = LocationCode::kReadScoreHeaders;
  const std::vector<GameScoreRecord> records = readGameScores(run.scoreFile);
  if (records.size() < 2) throw Failure(kInputPastEnd, run.scoreFile + ": no header records");
  Holder allTime{records[1].third, records[1].fifth};
  if (allTime.pay < records[0].third) allTime = {records[0].third, records[0].fifth};

  run.locationCode = LocationCode::kScanScores;
  Holder month;
  for (const GameScoreRecord& record : records) {
    if (month.pay < record.second) month = {record.second, record.first};
    if (allTime.pay < record.second) allTime = {record.second, record.first};
  }

  run.locationCode = LocationCode::kWriteLastHigh;
  replaceFile(run.lastHighFile, headerRecord("Last Month", month));
  run.locationCode = LocationCode::kRewriteScoreFile;
  replaceFile(run.scoreFile, headerRecord("Last Month", month) + headerRecord("All Time", allTime));
  run.locationCode = LocationCode::kWriteLastRunDate;
  replaceFile(run.lastRunFile, RecordWriter().text(run.clock.dateText()).endRecord().bytes());
}

void rollOverIfNewMonth(RunContext& run) {
  FileLock lock(run.path(kSharedLockFileName));
  if (monthChanged(run) && fileExists(run.scoreFile)) rollOver(run);
}

}  // namespace tav
