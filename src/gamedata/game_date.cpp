/*
 * Converts between a clock time, the text mm-dd-yyyy and the three numbers of a GameDate. parse is
 * the strict way in from text, and dayOfMonth relies on it; text() joins the zero-padded parts
 * back into the form parse accepts.
 */
#include "gamedata/game_date.h"

#include <cstdio>

#include "platform/clock.h"
#include "text/number_text.h"

namespace tav {

namespace {

constexpr std::size_t kDateLength = 10;  // mm-dd-yyyy

// The digits of text[at, at + count) as a number; nothing unless every one
// is a digit.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  const auto number = wholeNumber(text.substr(at, count));
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

}  // namespace

// Keeps the year to four digits: 12026 becomes 2026.
GameDate GameDate::of(const LocalTime& time) { return {time.month, time.day, time.year % 10000}; }

std::optional<GameDate> GameDate::parse(std::string_view text) {
  // Checked first, so the fixed positions used below exist.
  if (text.size() != kDateLength || text[2] != '-' || text[5] != '-') return std::nullopt;
  const auto month = digitsAt(text, 0, 2);
  const auto day = digitsAt(text, 3, 2);
  const auto year = digitsAt(text, 6, 4);
  if (!month || !day || !year) return std::nullopt;
  // Days are not matched to the month: 02-31-2026 passes.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return GameDate{*month, *day, *year};
}

std::string GameDate::text() const { return monthText() + "-" + dayText() + "-" + yearText(); }

std::string GameDate::monthText() const { return twoDigits(month); }

std::string GameDate::dayText() const { return twoDigits(day); }

std::string GameDate::yearText() const {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", year % 10000);
  return text;
}

int dayOfMonth(std::string_view date) {
  const std::optional<GameDate> parsed = GameDate::parse(date);
  // 0 can't be mistaken for a day, as parse accepts none below 1.
  return parsed ? parsed->day : 0;
}

}  // namespace tav
