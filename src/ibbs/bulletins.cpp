#include "ibbs/bulletins.h"

#include <cstdio>

#include "platform/clock.h"

namespace tav {

namespace {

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
  std::string shown = printableText(text);
  shown.resize(width, ' ');
  return shown;
}

std::string rightAligned(int value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string nameColour(std::string_view bbsName, std::string_view ownBbsName) {
  return bbsName == ownBbsName ? kCyan : kRed;
}

std::string rule() { return kRed + std::string(77, '-') + kLineEnd; }

}  // namespace

std::string bulletinTimeText(const LocalTime& time) {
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
    if (entry.score == 0) continue;
    bytes += kGreen + column(entry.monthLabel, 8);
    bytes += nameColour(entry.bbsName, ownBbsName) + column(entry.name, 16);
    bytes += kYellow + rightAligned(entry.score, 9) + " ";
    bytes += kMagenta + column(entry.bbsName, 22);
    bytes += kRed + column(entry.location, 20) + kLineEnd;
  }
  return bytes;
}

std::string currentScoresBulletin(const std::vector<ScoreRecord>& records,
                                  std::string_view ownBbsName, const LocalTime& when) {
  char date[16];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", when.month, when.day, when.year);
  std::string bytes = kOpening + std::string(26, ' ') + "INTER-BBS CURRENT SCORES" + kLineEnd;
  bytes += " " + kLineEnd;
  bytes += kRed + std::string(19, ' ') + "As Processed " + date + " at " + bulletinTimeText(when) +
           kLineEnd;
  bytes += rule();
  int place = 0;
  for (const ScoreRecord& record : records) {
    if (record.score == 0) continue;
    std::string number = std::to_string(++place);
    if (number.size() < 4) number.resize(4, ' ');
    bytes += kGreen + number;
    bytes += nameColour(record.bbsName, ownBbsName) + column(record.name, 16);
    bytes += kYellow + rightAligned(record.score, 9) + " ";
    bytes += kMagenta + column(record.bbsName, 24);
    bytes += kRed + column(record.location, 23) + kLineEnd;
  }
  return bytes;
}

}  // namespace tav
