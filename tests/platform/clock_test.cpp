/*
 * Checks the clock arithmetic on a FakeClock set to chosen moments, and the RealClock against the
 * system's time zone and the fixed shape of its texts. Ticks run at 18.2 a second and start again
 * at midnight, which is why elapsed time has a rule of its own.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "support/fake_clock.h"

namespace tav {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

TEST(FakeClockTest, TicksFollowTheTimeOfDay) {
  struct Case {
    LocalTime time;
    std::int32_t ticks;
    const char* why;
  };
  // Ticks are the seconds since midnight times 18.2, cut to a whole number: 3600 x 18.2 = 65520. A
  // full day would be 1572480, so the last microsecond gives 1572479.
  const Case cases[] = {
      {{2026, 12, 23, 0, 0, 0, 0}, 0, "midnight is tick 0"},
      {{2026, 12, 23, 0, 0, 1, 0}, 18, "one second is 18.2 ticks, truncated"},
      {{2026, 12, 23, 0, 0, 0, 999999}, 18, "the fraction of a second counts"},
      {{2026, 12, 23, 1, 0, 0, 0}, 65520, "an hour"},
      {{2026, 12, 23, 23, 59, 59, 999999}, 1572479, "last moment of the day stays below the wrap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FakeClock clock(c.time);
    EXPECT_EQ(clock.ticks(), c.ticks);
    EXPECT_LT(clock.ticks(), kTicksPerDay);
  }
}

// The one rule of elapsed time every clock of the door and the game uses.
TEST(ElapsedOnDayCount, MidnightAddsADayAClockSetBackAddsNothing) {
  struct Case {
    std::int64_t from, to;
    std::int64_t elapsed;
    const char* why;
  };
  // A drop of up to half a day counts as a clock set back, a larger one as midnight. From 50000 to
  // 10000 is 40000 back, under 43200, so 0; from 50000 to 6000 is 44000 back, so 86400 - 44000 =
  // 42400.
  const Case cases[] = {
      {100, 130, 30, "plain forward"},
      {100, 100, 0, "no time"},
      {100, 99, 0, "set back a second (NTP): no time, not a day"},
      {50000, 10000, 0, "set back eleven hours: still no time"},
      {86390, 5, 15, "across midnight"},
      {50000, 6000, 42400, "a drop of more than half a day is a midnight"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(elapsedOnDayCount(c.from, c.to, kSecondsPerDay), c.elapsed);
  }
  EXPECT_EQ(elapsedOnDayCount(1572000, 100, 1572480), 580) << "the tick count's day";
}

TEST(FakeClockTest, CrossesMidnightIntoTheNextDayMonthAndYear) {
  FakeClock clock({2026, 12, 31, 23, 59, 59, 500000});
  EXPECT_EQ(clock.dateText(), "12-31-2026");
  EXPECT_EQ(clock.timeText(), "23:59:59");
  EXPECT_EQ(clock.secondsOfDay(), 86399);
  // 59.5 s plus 0.6 s ends 0.1 s into the new year, and 0.1 x 18.2 = 1.82 is cut to tick 1.
  clock.advance(microseconds(600000));
  EXPECT_EQ(clock.dateText(), "01-01-2027");
  EXPECT_EQ(clock.timeText(), "00:00:00");
  EXPECT_EQ(clock.secondsOfDay(), 0);
  EXPECT_EQ(clock.ticks(), 1);  // 0.1 s after midnight

  clock.set({2028, 2, 28, 23, 0, 0, 0});
  clock.advanceSeconds(3600.0);
  EXPECT_EQ(clock.dateText(), "02-29-2028") << "leap day";
}

TEST(FakeClockTest, PausesSleepAndAdvanceTheTime) {
  FakeClock clock({2026, 12, 23, 10, 0, 0, 0});
  clock.pauseTicks(182);
  EXPECT_EQ(clock.slept(), seconds(10));
  EXPECT_EQ(clock.timeText(), "10:00:10");
  clock.pauseTicks(0);
  clock.pauseTicks(-5);
  EXPECT_EQ(clock.slept(), seconds(10)) << "no pause for zero or negative ticks";
  clock.advance(seconds(5));
  EXPECT_EQ(clock.slept(), seconds(10)) << "advance is not a sleep";
}

TEST(RealClockTest, ReadsTheLocalTimeOfTheZone) {
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer getenv gave. The pointer itself is later
  // tested only for null, to tell an unset TZ from one to put back.
  const std::string saved = old ? old : "";
  RealClock clock;
  setenv("TZ", "UTC0", 1);
  tzset();
  const std::int32_t utc = clock.secondsOfDay();
  setenv("TZ", "XXX-5", 1);  // five hours east of UTC
  tzset();
  const std::int32_t east = clock.secondsOfDay();
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  // Brings the difference into 0 to 86399 when only one zone has passed midnight: 04:00 less 23:00
  // is -68400, which becomes 18000. The tolerance covers seconds that pass between the two
  // readings.
  const std::int32_t difference = ((east - utc) % 86400 + 86400) % 86400;
  EXPECT_NEAR(difference, 5 * 3600, 2);
}

TEST(RealClockTest, TextsHaveTheirFixedShape) {
  RealClock clock;
  const std::string date = clock.dateText(), time = clock.timeText();
  // The size is asserted first, so the indexing below stays inside the text.
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
}

}  // namespace
}  // namespace tav
