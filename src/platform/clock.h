#pragma once
// The time sources a PC program reads and the game's timing is written in:
// the BIOS tick count (18.2 ticks a second since local midnight), the time of
// day and the date.
// Everything that waits or reads the time goes through a Clock, so tests run
// with a fake one that advances only when told or when the code sleeps.

#include <chrono>
#include <cstdint>
#include <string>

namespace tav {

/// A local date and time, to the microsecond.
struct LocalTime {
  int year = 1980, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0;
  int microsecond = 0;
};

/// Ticks in a day: the BIOS count returns to 0 after 1573040 (0x1800B0).
inline constexpr std::int32_t kTicksPerDay = 1573040;

/// Seconds in a day: the time of day returns to 0 after 86399.
inline constexpr std::int32_t kSecondsPerDay = 86400;

/// The time from `from` to `to`, two readings of a count that returns to 0
/// once every `period` (the time of day, the tick count). A drop of more
/// than half a period is a midnight passed; a smaller drop is a clock set
/// back (by hand or by NTP) and counts as no time passed. Never negative.
std::int64_t elapsedOnDayCount(std::int64_t from, std::int64_t to, std::int64_t period);

class Clock {
 public:
  virtual ~Clock() = default;
  /// The local time now.
  virtual LocalTime now() = 0;
  /// Sleeps for `duration` (the fake advances its time instead).
  virtual void sleep(std::chrono::microseconds duration) = 0;

  /// BIOS ticks since local midnight, 0 to kTicksPerDay - 1.
  std::int32_t ticks();
  /// Whole seconds since local midnight, 0 to 86399.
  std::int32_t secondsOfDay();
  /// The date as mm-dd-yyyy.
  std::string dateText();
  /// The time as hh:mm:ss, 24-hour.
  std::string timeText();
  /// Pauses for n ticks of 1/18.2 second.
  void pauseTicks(int n);
};

/// The wall clock, read from the C library's local time (so TZ and tools that
/// fake the process's time work).
class RealClock : public Clock {
 public:
  LocalTime now() override;
  void sleep(std::chrono::microseconds duration) override;
};

}  // namespace tav
