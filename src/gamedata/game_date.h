#pragma once
// The date as both programs keep it: the system date written "mm-dd-yyyy"
// (two-digit month, two-digit day, four-digit year) in the date file
// tavrel.lst and in every player's last-play field. This is the one place the
// text is taken apart.

#include <optional>
#include <string>
#include <string_view>

namespace tav {

struct LocalTime;

struct GameDate {
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int year = 1980;  // 0..9999

  /// The date of `time`, as Clock::dateText writes it (the year in four
  /// digits, the last four of a larger one).
  static GameDate of(const LocalTime& time);

  /// The date of a text "mm-dd-yyyy": two digits, "-", two digits, "-",
  /// four digits and nothing else, month 1 to 12, day 1 to 31. Nothing for
  /// any other text.
  static std::optional<GameDate> parse(std::string_view text);

  /// "mm-dd-yyyy".
  std::string text() const;
  /// The month in two digits ("07"), the game's month code.
  std::string monthText() const;
  /// The day of month in two digits ("23").
  std::string dayText() const;
  /// The year in four digits ("2026").
  std::string yearText() const;

  /// True when `other` lies in the same month of the same year: a date a
  /// year apart is another month.
  bool sameMonthAs(const GameDate& other) const {
    return month == other.month && year == other.year;
  }

  bool operator==(const GameDate&) const = default;
};

/// The day of month of a date text mm-dd-yyyy; 0 when the text is no date.
int dayOfMonth(std::string_view date);

}  // namespace tav
