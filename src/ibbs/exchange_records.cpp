#include "ibbs/exchange_records.h"

#include "platform/failure.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {

namespace {

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

ScoreRecord parseScoreRecordLine(std::string_view line) {
  RecordReader reader{std::string(line)};
  ScoreRecord record;
  record.name = reader.readText();
  record.score = reader.readInteger();
  record.bbsName = reader.readText();
  record.location = reader.readText();
  return record;
}

HallOfFameEntry hallOfFameEntryOf(std::string_view line) {
  RecordReader reader{std::string(line)};
  HallOfFameEntry entry;
  entry.monthLabel = reader.readText();
  entry.name = reader.readText();
  entry.score = reader.readInteger();
  entry.bbsName = reader.readText();
  entry.location = reader.readText();
  return entry;
}

std::string twoPart(std::string_view prefix, int sequence, std::string_view code,
                    std::string_view separator) {
  return std::string(prefix) + std::to_string(sequence) + std::string(separator) +
         std::string(code);
}

}  // namespace

ScoreRecord parseScoreRecord(std::string_view line) {
  recordLines(line);  // refuses a NUL byte
  return parseScoreRecordLine(line);
}

std::vector<std::string_view> recordLines(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) {
    throw Failure(kBinaryFileError, "a NUL byte: not a text file");
  }
  // DOS editors left a Ctrl-Z after the last line; the content ends there.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!blank(line)) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<ScoreRecord> parseScoreRecords(std::string_view bytes) {
  std::vector<ScoreRecord> records;
  for (std::string_view line : recordLines(bytes)) records.push_back(parseScoreRecordLine(line));
  return records;
}

ScoreFile parseScoreFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = recordLines(bytes);
  if (lines.empty()) throw Failure(kInputPastEnd, "a score file without its first line");
  ScoreFile file;
  file.turnsPerDay = RecordReader{std::string(lines.front())}.readText();
  file.records.reserve(lines.size() - 1);
  for (std::size_t i = 1; i < lines.size(); ++i)
    file.records.push_back(parseScoreRecordLine(lines[i]));
  return file;
}

std::vector<HallOfFameEntry> parseHallOfFame(std::string_view bytes) {
  std::vector<HallOfFameEntry> entries;
  for (std::string_view line : recordLines(bytes)) entries.push_back(hallOfFameEntryOf(line));
  return entries;
}

std::string scoreRecordText(const ScoreRecord& record) {
  RecordWriter writer;
  writer.text(record.name).integer(record.score).text(record.bbsName).text(record.location);
  return writer.endRecord().bytes();
}

std::string positiveScoreText(const std::vector<ScoreRecord>& records) {
  std::string text;
  for (const ScoreRecord& record : records) {
    if (record.score > 0) text += scoreRecordText(record);
  }
  return text;
}

std::string hallOfFameEntryText(const HallOfFameEntry& entry) {
  RecordWriter writer;
  writer.text(entry.monthLabel).text(entry.name).integer(entry.score);
  writer.text(entry.bbsName).text(entry.location);
  return writer.endRecord().bytes();
}

std::string turnsLineText(std::string_view turnsPerDay) {
  return RecordWriter().text(turnsPerDay).endRecord().bytes();
}

std::string previousMonthLabel(std::string_view monthText, std::string_view yearText) {
  const int month = parseInteger16(monthText);
  const int year = parseInteger16(yearText);
  if (month <= 1) return "12/" + std::to_string(year - 1);
  return std::to_string(month - 1) + "/" + std::to_string(year);
}

std::string outboundScoreName(int sequence, std::string_view code) {
  return twoPart("TAVREL", sequence, code, ".");
}

std::string storedCopyName(std::string_view code) { return "ibbs\\TAVREL." + std::string(code); }

std::string candidateName(std::string_view code) { return "sibbshof." + std::string(code); }

std::string leagueScoreFileName(int sequence, std::string_view code) {
  return twoPart("TR", sequence, code, "") + ".DAT";
}

std::string hallOfFameFileName(std::string_view code) {
  return "SHOF" + std::string(code) + ".DAT";
}

}  // namespace tav
