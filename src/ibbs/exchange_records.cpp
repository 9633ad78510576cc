/*
 * Turns the bytes of exchange files into score and hall-of-fame records and back, and builds the
 * names those files travel under. A parser first cuts the whole content into views of its
 * non-blank lines, then reads each line's fields in a fixed order that the matching writer
 * repeats. Failures met on the way are rethrown with the source name and a line number worked out
 * from where the view lies in the content. The content must therefore outlive the lines, and lines
 * in the written form can skip the full reader.
 */
#include "ibbs/exchange_records.h"

#include <algorithm>

#include "platform/failure.h"
#include "records/record_reader.h"
#include "records/record_writer.h"

namespace tav {

namespace {

// An empty line counts as blank too, since the search finds nothing. A CR does not, so recordLines
// strips it before asking.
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

// The line of `bytes` at `offset`, from 1, as recordLines counts lines.
std::size_t lineAt(std::string_view bytes, std::size_t offset) {
  // The clamp lets a search result of npos pass as the end of the content instead of running the
  // count beyond it.
  offset = std::min(offset, bytes.size());
  return 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The record lines of the file `source`; a binary one is placed at its NUL.
std::vector<std::string_view> linesOf(std::string_view bytes, std::string_view source) {
  try {
    return recordLines(bytes);
  } catch (const Failure& failure) {
    throw failure.in(source, lineAt(bytes, bytes.find('\0')));
  }
}

// What `read` makes of `line`; its failure placed at the line in `source`.
template <class Read>
auto readOnLine(std::string_view source, std::string_view bytes, std::string_view line, Read read) {
  try {
    return read(line);
  } catch (const Failure& failure) {
    throw failureOnLine(failure, source, bytes, line);
  }
}

// The code is passed before the separator but written after it: "TAVREL", 3, "AB", "." gives
// TAVREL3.AB. The sequence gets no padding.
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
  // Tested before the cut at Ctrl-Z, so a NUL in the discarded tail refuses the file as well.
  if (bytes.find('\0') != std::string_view::npos) {
    throw Failure(kBinaryFileError, "a NUL byte: not a text file");
  }
  // DOS editors left a Ctrl-Z after the last line; the content ends there.
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string_view> lines;
  // Line feeds plus one is the most lines there can be, as the last may lack its end; blank ones
  // only leave room unused.
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!blank(line)) lines.push_back(line);
    // After a last line without a line feed this is one past the size, which ends the loop.
    start = end + 1;
  }
  return lines;
}

Failure failureOnLine(const Failure& failure, std::string_view source, std::string_view bytes,
                      std::string_view line) {
  if (source.empty()) return failure;  // nowhere to place it
  return failure.in(source, lineAt(bytes, static_cast<std::size_t>(line.data() - bytes.data())));
}

// Walks the line once by index, testing each bound before the character there. For "Al",12,"X","Y"
// (15 bytes) nameEnd is 3, the digits run from 5 to 7, bbsStart is 9, bbsEnd 10, and the closing
// quote is found at 14, the last byte. The views returned point into `line` and last only as long
// as its bytes.
std::optional<ScoreRecordView> plainScoreRecord(std::string_view line) {
  const std::size_t size = line.size();
  if (size < 2 || line[0] != '"' || line.find('\r') != std::string_view::npos) return std::nullopt;
  const std::size_t nameEnd = line.find('"', 1);
  if (nameEnd == std::string_view::npos || nameEnd + 1 >= size || line[nameEnd + 1] != ',')
    return std::nullopt;
  std::size_t at = nameEnd + 2;
  const bool negative = at < size && line[at] == '-';
  if (negative) ++at;
  const std::size_t digits = at;
  int value = 0;
  // Stopping at five digits keeps the value at 99999 or less, so it can't overflow; a sixth digit
  // then fails the comma test below.
  while (at < size && line[at] >= '0' && line[at] <= '9' && at - digits < 5)
    value = value * 10 + (line[at++] - '0');
  // As std::to_string writes it: "0", or digits without a leading zero.
  const std::size_t count = at - digits;
  // Refuses "007" and "-0", which would not be written back as the same bytes. The limit is one
  // wider for negatives: -32768 passes, 32768 doesn't.
  if (count == 0 || (line[digits] == '0' && (count > 1 || negative)) ||
      value > 32767 + (negative ? 1 : 0))
    return std::nullopt;
  // Then exactly two quoted texts, "bbs","location", to the end of the line.
  if (at + 1 >= size || line[at] != ',' || line[at + 1] != '"') return std::nullopt;
  const std::size_t bbsStart = at + 2;
  const std::size_t bbsEnd = line.find('"', bbsStart);
  // The first quote after the location's opening one must be the last byte, which rules out
  // further fields, trailing blanks and a missing end quote.
  if (bbsEnd == std::string_view::npos || bbsEnd + 2 >= size || line[bbsEnd + 1] != ',' ||
      line[bbsEnd + 2] != '"' || line.find('"', bbsEnd + 3) != size - 1)
    return std::nullopt;
  return ScoreRecordView{
      line.substr(1, nameEnd - 1), static_cast<std::int16_t>(negative ? -value : value),
      line.substr(bbsStart, bbsEnd - bbsStart), line.substr(bbsEnd + 3, size - 1 - (bbsEnd + 3))};
}

std::int16_t scoreOfRecordLine(std::string_view line) {
  // Nothing from the quick form is no error yet: the full reader decides whether the line is a
  // record, and the failures come from it.
  if (const auto plain = plainScoreRecord(line)) return plain->score;
  return parseScoreRecord(line).score;
}

std::vector<ScoreRecord> parseScoreRecords(std::string_view bytes, std::string_view source) {
  std::vector<ScoreRecord> records;
  for (std::string_view line : linesOf(bytes, source))
    records.push_back(readOnLine(source, bytes, line, parseScoreRecordLine));
  return records;
}

ScoreFile parseScoreFile(std::string_view bytes, std::string_view source) {
  const std::vector<std::string_view> lines = linesOf(bytes, source);
  // Also true of content that holds only blank lines or starts with Ctrl-Z. Past this check
  // lines.front() and size() - 1 are valid.
  if (lines.empty()) {
    throw Failure(kInputPastEnd, "a score file without its first line").in(source, 1);
  }
  ScoreFile file;
  // Takes the first field alone; anything after it on that line is ignored.
  file.turnsPerDay = readOnLine(source, bytes, lines.front(), [](std::string_view line) {
    return RecordReader{std::string(line)}.readText();
  });
  file.records.reserve(lines.size() - 1);
  for (std::size_t i = 1; i < lines.size(); ++i)
    file.records.push_back(readOnLine(source, bytes, lines[i], parseScoreRecordLine));
  return file;
}

std::vector<HallOfFameEntry> parseHallOfFame(std::string_view bytes, std::string_view source) {
  std::vector<HallOfFameEntry> entries;
  for (std::string_view line : linesOf(bytes, source))
    entries.push_back(readOnLine(source, bytes, line, hallOfFameEntryOf));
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

// With a source name given, the lines must be views into source.bytes, or a failure can't be
// placed. If one is thrown, `text` keeps what earlier lines added.
void addPositiveScoreLines(std::string& text, std::span<const std::string_view> lines,
                           const RecordSource& source) {
  for (const std::string_view line : lines) {
    if (const auto plain = plainScoreRecord(line)) {
      if (plain->score <= 0) continue;
      text += line;
      // recordLines took the line end off, so the copy needs CR LF again to match scoreRecordText.
      text += "\r\n";
    } else if (const ScoreRecord record =
                   readOnLine(source.name, source.bytes, line, parseScoreRecordLine);
               record.score > 0) {
      text += scoreRecordText(record);
    }
  }
}

// The field order must stay that of hallOfFameEntryOf, which reads by position.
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
  // Catches 0 and below along with January, so the label never shows a month under 1.
  if (month <= 1) return "12/" + std::to_string(year - 1);
  return std::to_string(month - 1) + "/" + std::to_string(year);
}

std::string outboundScoreName(int sequence, std::string_view code) {
  return twoPart("TAVREL", sequence, code, ".");
}

std::string storedCopyName(std::string_view code) { return "ibbs\\TAVREL." + std::string(code); }

std::string candidateName(std::string_view code) { return "sibbshof." + std::string(code); }

std::string leagueScoreFileName(int sequence, std::string_view code) {
  // The empty separator runs number and code together: 3 and "AB" give TR3AB.DAT.
  return twoPart("TR", sequence, code, "") + ".DAT";
}

std::string hallOfFameFileName(std::string_view code) {
  return "SHOF" + std::string(code) + ".DAT";
}

}  // namespace tav
