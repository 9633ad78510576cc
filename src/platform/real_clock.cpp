#include <sys/time.h>
#include <time.h>

#include <cerrno>

#include "platform/clock.h"

namespace tav {

LocalTime RealClock::now() {
  // gettimeofday and localtime_r rather than std::chrono's zones: tools that
  // fake a process's time hook these C library calls.
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm parts{};
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second stays in its minute
  t.microsecond = static_cast<int>(tv.tv_usec);
  return t;
}

void RealClock::sleep(std::chrono::microseconds duration) {
  if (duration.count() <= 0) return;
  timespec left{static_cast<time_t>(duration.count() / 1000000),
                static_cast<long>(duration.count() % 1000000) * 1000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace tav
