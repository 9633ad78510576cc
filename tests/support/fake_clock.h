#pragma once
// A clock for tests: the time stands still until a test moves it or the code
// under test sleeps, so any date can be set and waits cost nothing.

#include <chrono>
#include <functional>

#include "platform/clock.h"

namespace tav {

/// A clock for tests: starts at a set local time and moves only by set(),
/// advance() or sleep().
class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalTime start = {2026, 12, 23, 10, 0, 0, 0});
  LocalTime now() override;
  void sleep(std::chrono::microseconds duration) override;

  void set(const LocalTime& time);
  void advance(std::chrono::microseconds duration);
  void advanceSeconds(double seconds);
  /// Total time slept through sleep(), for tests that check waits.
  std::chrono::microseconds slept() const { return slept_; }
  /// Called at the start of every sleep with its length, before the time
  /// moves: tests look at what was shown at the moment a pause begins.
  void onSleep(std::function<void(std::chrono::microseconds)> observer) {
    sleepObserver_ = std::move(observer);
  }

 private:
  std::chrono::system_clock::time_point time_;  // the local time, held as if UTC
  std::chrono::microseconds slept_{0};
  std::function<void(std::chrono::microseconds)> sleepObserver_;
};

}  // namespace tav
