/*
 * Holds one time point and converts it to and from calendar fields at the edges. sleep() and
 * advance() both move it, but only sleep() adds to slept_ and calls the observer; set() jumps and
 * leaves slept_ alone.
 */
#include "support/fake_clock.h"

namespace tav {
namespace {

using namespace std::chrono;

// The fake holds its local time as if it were UTC, so the civil calendar of
// <chrono> does the day, month and year arithmetic and midnight needs no zone.
system_clock::time_point fromLocal(const LocalTime& t) {
  const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                            day{static_cast<unsigned>(t.day)}};
  return sys_days{date} + hours{t.hour} + minutes{t.minute} + seconds{t.second} +
         microseconds{t.microsecond};
}

LocalTime toLocal(system_clock::time_point point) {
  // floor, unlike a truncating cast, also finds the right day before 1970, so the time since
  // midnight is never negative.
  const auto dayStart = floor<days>(point);
  const year_month_day date{dayStart};
  const auto sinceMidnight = duration_cast<microseconds>(point - dayStart);
  const long long us = sinceMidnight.count();
  LocalTime t;
  t.year = static_cast<int>(date.year());
  t.month = static_cast<int>(static_cast<unsigned>(date.month()));
  t.day = static_cast<int>(static_cast<unsigned>(date.day()));
  // 10:30:05 is 37805000000 microseconds: 10 whole hours, 630 minutes % 60 = 30, 37805 seconds %
  // 60 = 5.
  t.hour = static_cast<int>(us / 3600000000LL);
  t.minute = static_cast<int>(us / 60000000LL % 60);
  t.second = static_cast<int>(us / 1000000LL % 60);
  t.microsecond = static_cast<int>(us % 1000000LL);
  return t;
}

}  // namespace

FakeClock::FakeClock(LocalTime start) : time_(fromLocal(start)) {}

LocalTime FakeClock::now() { return toLocal(time_); }

void FakeClock::sleep(std::chrono::microseconds duration) {
  // An empty or negative sleep does not reach the observer either.
  if (duration.count() <= 0) return;
  if (sleepObserver_) sleepObserver_(duration);
  time_ += duration;
  slept_ += duration;
}

void FakeClock::set(const LocalTime& time) { time_ = fromLocal(time); }

void FakeClock::advance(std::chrono::microseconds duration) { time_ += duration; }

void FakeClock::advanceSeconds(double secondsToAdd) {
  advance(microseconds(static_cast<long long>(secondsToAdd * 1e6)));
}

}  // namespace tav
