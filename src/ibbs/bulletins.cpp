/*
 * Builds the two bulletins as complete byte strings in memory, with colour sequences and CR LF
 * line ends, and leaves writing them to the caller. Both start with kOpening, a heading and a
 * rule, then give one line to each record whose score is not 0. The current scores can come from
 * parsed records or straight from a file's bytes; both ways share scoresBulletinHead and
 * addScoreLine, so their output stays alike. Records are taken in the order given: nothing here
 * sorts them, so the places are right only for ranked input.
 */
#include "ibbs/bulletins.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "ibbs/league_page.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "platform/large_buffer.h"

namespace tav {

namespace {

// Strings in one file are initialised in the order they are written. kOpening uses kEsc and
// kYellow, so it must stay below them.
constexpr std::string_view kEsc = "\x1b";
const std::string kRed = std::string(kEsc) + "[31m";
const std::string kGreen = std::string(kEsc) + "[32m";
const std::string kYellow = std::string(kEsc) + "[33m";
const std::string kMagenta = std::string(kEsc) + "[35m";
const std::string kCyan = std::string(kEsc) + "[36m";
const std::string kLineEnd = "\r\n";
// Wrap on, cursor to column 1, black background, yellow.
const std::string kOpening =
    std::string(kEsc) + "[?7h" + std::string(kEsc) + "[255D" + std::string(kEsc) + "[40m" + kYellow;

// The field made printable, cut to `width` and padded with blanks to it.
std::string column(std::string_view text, std::size_t width) {
  // Filtering comes before the cut, so the width counts only what is shown.
  std::string shown = printableText(text);
  shown.resize(width, ' ');
  return shown;
}

std::string rightAligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  // A number wider than the column is kept whole and pushes the rest of the line to the right.
  // 1250 in width 9 gets five blanks before it.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string nameColour(std::string_view bbsName, std::string_view ownBbsName) {
  return bbsName == ownBbsName ? kCyan : kRed;
}

std::string rule() { return kRed + std::string(77, '-') + kLineEnd; }

}  // namespace

std::string bulletinTimeText(const LocalTime& time) {
  // Only hours above 12 are reduced: 15:04:09 becomes "3:04:09 PM", while 12 stays 12 and midnight
  // stays 0.
  const int hour = time.hour > 12 ? time.hour - 12 : time.hour;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, time.minute, time.second,
                time.hour < 12 ? "AM" : "PM");
  return text;
}

std::string hallOfFameBulletin(const std::vector<HallOfFameEntry>& entries,
                               std::string_view ownBbsName) {
  std::string bytes = kOpening + std::string(30, ' ') + "INTER-BBS SCORES" + kLineEnd;
  bytes += " " + kLineEnd;
  bytes += kYellow + std::string(28, ' ') + "Tavrel HALL of FAME" + kLineEnd;
  bytes += rule();
  for (const HallOfFameEntry& entry : entries) {
    // bestCandidate yields a blank entry with score 0 when no candidate scored, and such a month
    // gets no line.
    if (entry.score == 0) continue;
    // The columns add up to 8 + 16 + 9 + 1 + 22 + 20 = 76, one less than the rule.
    bytes += kGreen + column(entry.monthLabel, 8);
    bytes += nameColour(entry.bbsName, ownBbsName) + column(entry.name, 16);
    bytes += kYellow + rightAligned(entry.score, 9) + " ";
    bytes += kMagenta + column(entry.bbsName, 22);
    bytes += kRed + column(entry.location, 20) + kLineEnd;
  }
  return bytes;
}

namespace {

// A record's line in the scores bulletin, added to `bytes` without a string
// built on the way: a large league's bulletin holds a line for every player.
void addScoreLine(std::string& bytes, int place, std::string_view name, int score,
                  std::string_view bbsName, std::string_view location,
                  std::string_view ownBbsName) {
  // Gives the same result as column, but appends directly. Skipped bytes do not count towards the
  // width, and shown stops at width, so the subtraction for the padding cannot wrap below zero.
  const auto addColumn = [&](std::string_view text, std::size_t width) {
    std::size_t shown = 0;
    for (const char c : text) {
      if (shown == width) break;
      if (isPrintableByte(c)) {
        bytes += c;
        ++shown;
      }
    }
    bytes.append(width - shown, ' ');
  };
  const auto addNumber = [&](int value, std::size_t width, bool alignRight) {
    // A 32-bit int needs at most 11 characters with its sign, so to_chars has room and its error
    // code is not looked at. It writes no terminating NUL, hence the explicit size.
    char digits[16];
    const auto size =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    if (alignRight && size < width) bytes.append(width - size, ' ');
    bytes.append(digits, size);
    if (!alignRight && size < width) bytes.append(width - size, ' ');
  };
  // The columns add up to 4 + 16 + 9 + 1 + 24 + 23 = 77, the width of the rule. A place above 9999
  // or a longer score would widen the line.
  bytes += kGreen;
  addNumber(place, 4, false);
  bytes += bbsName == ownBbsName ? kCyan : kRed;
  addColumn(name, 16);
  bytes += kYellow;
  addNumber(score, 9, true);
  bytes += ' ';
  bytes += kMagenta;
  addColumn(bbsName, 24);
  bytes += kRed;
  addColumn(location, 23);
  bytes += kLineEnd;
}

std::string processedText(const LocalTime& when) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", when.month, when.day, when.year);
  return std::string(date) + " at " + bulletinTimeText(when);
}

std::string scoresBulletinHead(const LocalTime& when) {
  std::string bytes = kOpening + std::string(26, ' ') + "INTER-BBS CURRENT SCORES" + kLineEnd;
  bytes += " " + kLineEnd;
  bytes += kRed + std::string(19, ' ') + "As Processed " + processedText(when) + kLineEnd;
  bytes += rule();
  return bytes;
}

}  // namespace

std::string currentScoresBulletin(const std::vector<ScoreRecord>& records,
                                  std::string_view ownBbsName, const LocalTime& when) {
  std::string bytes = scoresBulletinHead(when);
  int place = 0;
  for (const ScoreRecord& record : records) {
    if (record.score == 0) continue;
    // The place goes up only after the zero test, so scores 50, 0, 30 give places 1 and 2 with no
    // gap.
    addScoreLine(bytes, ++place, record.name, record.score, record.bbsName, record.location,
                 ownBbsName);
  }
  return bytes;
}

std::string currentScoresBulletinFromText(const RecordSource& file, std::string_view ownBbsName,
                                          const LocalTime& when, LeagueStandings* standings) {
  std::vector<std::string_view> lines;
  try {
    lines = recordLines(file.bytes);
  } catch (const Failure& failure) {
    // Places the failure at the first NUL byte. Without one, find gives npos, and std::min turns
    // that into the end of the bytes, because substr throws on a start beyond the size.
    throw failureOnLine(failure, file.name, file.bytes,
                        file.bytes.substr(std::min(file.bytes.find('\0'), file.bytes.size())));
  }
  std::string bytes = scoresBulletinHead(when);
  // A line is about 100 bytes of bulletin.
  reserveLarge(bytes, bytes.size() + 100 * lines.size());
  if (standings) standings->processed = processedText(when);
  int place = 0;
  for (const std::string_view line : lines) {
    // A line that plainScoreRecord can take is written without building a ScoreRecord; others go
    // on to parseScoreRecord below. Both branches use the same place counter and zero test, so a
    // change to one belongs in the other too.
    if (const auto plain = plainScoreRecord(line)) {
      if (plain->score == 0) continue;
      addScoreLine(bytes, ++place, plain->name, plain->score, plain->bbsName, plain->location,
                   ownBbsName);
      // Added once per bulletin line and in the same order, so the standings list the players the
      // bulletin ranks.
      if (standings) standings->add(plain->name, plain->score, plain->bbsName, plain->location);
      continue;
    }
    ScoreRecord record;
    try {
      record = parseScoreRecord(line);
    } catch (const Failure& failure) {
      // The failure is given its place in the file here, since parseScoreRecord sees only the one
      // line.
      throw failureOnLine(failure, file.name, file.bytes, line);
    }
    if (record.score == 0) continue;
    addScoreLine(bytes, ++place, record.name, record.score, record.bbsName, record.location,
                 ownBbsName);
    if (standings) standings->add(record.name, record.score, record.bbsName, record.location);
  }
  return bytes;
}

}  // namespace tav
