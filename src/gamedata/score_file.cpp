/*
 * Turns score-file text into records and back, and loads and stores it for the rest of the game.
 * On the way in, the bytes pass through RecordReader and readRecord; parsePlayerRecords accepts
 * any number of records, and parseGameScores adds the demand for the two that open a score file.
 * On the way out, formatScoreFile writes the five fields in the order readRecord takes them, so
 * the two must change together.
 */
#include "gamedata/score_file.h"

#include "platform/failure.h"
#include "platform/files.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {
namespace {

PlayerRecord readRecord(RecordReader& reader) {
  reader.beginRecord();
  PlayerRecord record;
  record.name = reader.readText();
  record.monthPay = reader.readInteger();
  record.turnsToday = reader.readInteger();
  record.monthTurns = reader.readInteger();
  record.lastDate = reader.readText();
  return record;
}

PlayerRecord specialRecord(std::string_view label, std::string_view name) {
  return {std::string(label), 0, 0, 0, std::string(name)};
}

}  // namespace

std::vector<PlayerRecord> parsePlayerRecords(std::string content, std::string_view fileName) {
  RecordReader reader(std::move(content), std::string(fileName));
  std::vector<PlayerRecord> records;
  while (!reader.atEnd()) records.push_back(readRecord(reader));
  return records;
}

std::vector<PlayerRecord> parseGameScores(std::string content, std::string_view fileName) {
  std::vector<PlayerRecord> records = parsePlayerRecords(std::move(content), fileName);
  if (records.size() < kSpecialRecords) {
    // One record a line: the first one missing is on the line after the last.
    throw Failure(kInputPastEnd, "the \"Last Month\" and \"All Time\" records open the file")
        .in(fileName, records.size() + 1);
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
  return {specialRecord("Last Month", kNobodyYet), specialRecord("All Time", kNobodyYet)};
}

std::vector<PlayerRecord> readScoreFile(const GameFiles& files) {
  const std::string path = files.scoreFile();
  return parseGameScores(readFile(path), path);
}

void writeScoreFile(const GameFiles& files, const std::vector<PlayerRecord>& records) {
  replaceFile(files.scoreFile(), formatScoreFile(records));
}

std::optional<PlayerRecord> readLastHigh(const GameFiles& files) {
  std::vector<PlayerRecord> records =
      parsePlayerRecords(readFile(files.lastHighFile()), files.lastHighFile());
  // Holding no record is a normal answer here, unlike in a score file. Records after the first are
  // not returned but are still parsed, so an unreadable one fails the call.
  if (records.empty()) return std::nullopt;
  return records.front();
}

}  // namespace tav
