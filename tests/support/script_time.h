#pragma once
// Scripted input comes due at a number of seconds after the script started,
// measured on the test's clock, so a test can say "the caller types Y at 91 s".

#include <chrono>

#include "platform/clock.h"

namespace tav::testing {

/// Seconds from `from` to `to` (negative when `to` is earlier).
double secondsBetween(const LocalTime& from, const LocalTime& to);

/// Measures the time since it was made on one clock.
class ScriptTimer {
 public:
  explicit ScriptTimer(Clock& clock) : clock_(clock), start_(clock.now()) {}
  /// Seconds since the timer was made.
  double elapsed() const { return secondsBetween(start_, clock_.now()); }
  Clock& clock() const { return clock_; }

 private:
  Clock& clock_;
  LocalTime start_;
};

}  // namespace tav::testing
