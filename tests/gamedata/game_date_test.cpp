/*
 * Checks how game dates are read, written and compared. Text in the MM-DD-YYYY form is parsed into
 * a GameDate and written back, and dates taken from a fake clock must agree with the clock's own
 * text. Month comparison is tested last, since it has to look at the year too.
 */
#include "gamedata/game_date.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/fake_clock.h"

namespace tav {
namespace {

TEST(GameDate, ParsesOnlyTheDateFilesForm) {
  struct Case {
    const char* text;
    std::optional<GameDate> date;
    const char* why;
  } cases[] = {
      {"12-10-2026", GameDate{12, 10, 2026}, "as the clock writes it"},
      {"01-01-0000", GameDate{1, 1, 0}, "the smallest of every part"},
      {"02-31-2027", GameDate{2, 31, 2027}, "the day is not checked against its month"},
      {"00-10-2026", std::nullopt, "month 0"},
      {"13-10-2026", std::nullopt, "month 13"},
      {"12-00-2026", std::nullopt, "day 0"},
      {"12-32-2026", std::nullopt, "day 32"},
      {"1-10-2026", std::nullopt, "one digit of month"},
      {"12-10-26", std::nullopt, "two digits of year"},
      {"12-10-20266", std::nullopt, "five digits of year"},
      {"12/10/2026", std::nullopt, "other separators"},
      {"+1-10-2026", std::nullopt, "a sign"},
      {" 1-10-2026", std::nullopt, "a blank"},
      {"12-1a-2026", std::nullopt, "a letter"},
      {"12-10-2026\r", std::nullopt, "anything after it"},
      {"", std::nullopt, "nothing"},
  };
  // A refused text must give an empty optional; an accepted one must also survive the way back to
  // text, leading zeros included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(GameDate::parse(c.text), c.date);
    if (c.date) {
      EXPECT_EQ(c.date->text(), c.text) << "written back as read";
    }
  }
  // Zero can stand for "no date" because parsing refuses day 00.
  EXPECT_EQ(dayOfMonth("12-07-2026"), 7);
  EXPECT_EQ(dayOfMonth("12-7-2026"), 0) << "no date, no day";
}

TEST(GameDate, TheClocksDateAndItsParts) {
  // The samples include ends of months and years, a leap day and one-digit parts that need
  // padding.
  for (const LocalTime t : {LocalTime{2027, 3, 31, 23, 59, 30, 0}, LocalTime{2028, 2, 29},
                            LocalTime{2027, 12, 31, 23, 59, 45, 0}, LocalTime{1999, 1, 5}}) {
    FakeClock clock(t);
    const GameDate date = GameDate::of(clock.now());
    SCOPED_TRACE(clock.dateText());
    EXPECT_EQ(date.text(), clock.dateText());
    EXPECT_EQ(GameDate::parse(clock.dateText()), date);
    EXPECT_EQ(date.monthText() + "-" + date.dayText() + "-" + date.yearText(), date.text());
  }
  // The year is cut to four digits: 10026 leaves 26, padded to 0026.
  EXPECT_EQ(GameDate::of(LocalTime{10026, 7, 4}).text(), "07-04-0026")
      << "the last four digits of a larger year, as the clock writes it";
}

// The day plays no part: the 1st, 10th and 31st of December 2026 match, while the same day and
// month a year earlier or later does not.
TEST(GameDate, SameMonthNeedsTheSameYear) {
  const GameDate december{12, 10, 2026};
  EXPECT_TRUE(december.sameMonthAs({12, 31, 2026}));
  EXPECT_TRUE(december.sameMonthAs({12, 1, 2026}));
  EXPECT_FALSE(december.sameMonthAs({11, 10, 2026}));
  EXPECT_FALSE(december.sameMonthAs({12, 10, 2025})) << "a year apart";
  EXPECT_FALSE(december.sameMonthAs({12, 10, 2027}));
}

}  // namespace
}  // namespace tav
