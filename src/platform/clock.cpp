/*
 * Builds each clock value from a single now() reading, so its fields cannot straddle a midnight,
 * and turns tick counts into a sleep; subclasses supply now() and sleep().
 */
#include "platform/clock.h"

#include <cmath>
#include <cstdio>

namespace tav {

std::int64_t elapsedOnDayCount(std::int64_t from, std::int64_t to, std::int64_t period) {
  std::int64_t elapsed = to - from;
  // With period 86400, 86390 to 5 gives -86385, below -43200, so a period is added and 15 results;
  // 100 to 90 gives -10, which ends as 0.
  if (elapsed < -period / 2) elapsed += period;
  return elapsed < 0 ? 0 : elapsed;
}

std::int32_t Clock::secondsOfDay() {
  const LocalTime t = now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

std::int32_t Clock::ticks() {
  const LocalTime t = now();
  const double seconds = (t.hour * 3600 + t.minute * 60 + t.second) + t.microsecond / 1e6;
  const auto count = static_cast<std::int32_t>(seconds * 18.2);
  // 86400 s * 18.2 is 1572480; the BIOS day is a little longer, so the count
  // never reaches its wrap value from the wall clock.
  return count < kTicksPerDay ? count : kTicksPerDay - 1;
}

std::string Clock::dateText() {
  const LocalTime t = now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return text;
}

std::string Clock::timeText() {
  const LocalTime t = now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

void Clock::pauseTicks(int n) {
  if (n <= 0) return;
  // Rounded once over the whole wait: one tick is 54945 microseconds, 182 ticks are ten seconds.
  sleep(std::chrono::microseconds(std::llround(n * 1e6 / 18.2)));
}

}  // namespace tav
