/*
 * Turns broken-down times into points on one time line so that they can be subtracted across
 * midnight or a month's end.
 */
#include "support/script_time.h"

namespace tav::testing {

namespace {

// No time zone is applied, so daylight saving never shifts a difference: 10:00:00 to 10:01:31 is
// 91 seconds.
std::chrono::sys_time<std::chrono::microseconds> asTimePoint(const LocalTime& t) {
  using namespace std::chrono;
  const sys_days day{year{t.year} / month{static_cast<unsigned>(t.month)} /
                     std::chrono::day{static_cast<unsigned>(t.day)}};
  return day + hours{t.hour} + minutes{t.minute} + seconds{t.second} + microseconds{t.microsecond};
}

}  // namespace

double secondsBetween(const LocalTime& from, const LocalTime& to) {
  const auto delta = asTimePoint(to) - asTimePoint(from);
  return std::chrono::duration<double>(delta).count();
}

}  // namespace tav::testing
