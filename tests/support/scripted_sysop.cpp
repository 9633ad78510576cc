/*
 * Plays the sysop from a time-ordered script of keys, which reach the keyboard buffer once the
 * door asks for input after their time. Keys pressed directly go straight into that buffer, and
 * the last screen presented is kept for comparison.
 */
#include "support/scripted_sysop.h"

#include <algorithm>

namespace tav::testing {

LocalKey localKey(std::string key) { return LocalKey{std::move(key), false, 0}; }

LocalKey altKey(int scanCode) {
  // The braces build a two-character string, NUL and then the scan code. The code is also passed
  // as an int because one such as 130 may turn negative as a char.
  return LocalKey{std::string{'\0', static_cast<char>(scanCode)}, true, scanCode};
}

ScriptedSysop::ScriptedSysop(Clock& clock) : timer_(clock) {}

void ScriptedSysop::press(LocalKey key) { buffer_.push_back(std::move(key)); }

void ScriptedSysop::pressAt(double seconds, LocalKey key) {
  auto later = std::upper_bound(script_.begin(), script_.end(), seconds,
                                [](double t, const Due& d) { return t < d.at; });
  script_.insert(later, Due{seconds, std::move(key)});
}

double ScriptedSysop::secondsToNextEvent() const {
  if (script_.empty()) return -1;
  return std::max(0.0, script_.front().at - timer_.elapsed());
}

void ScriptedSysop::releaseDue() {
  const double now = timer_.elapsed();
  while (!script_.empty() && script_.front().at <= now) {
    buffer_.push_back(std::move(script_.front().key));
    script_.pop_front();
  }
}

bool ScriptedSysop::keyWaiting() {
  releaseDue();
  return !buffer_.empty();
}

LocalKey ScriptedSysop::readKey() {
  releaseDue();
  // An empty buffer yields a default key at once instead of waiting.
  if (buffer_.empty()) return {};
  LocalKey key = std::move(buffer_.front());
  buffer_.pop_front();
  return key;
}

void ScriptedSysop::present(const Screen& screen) {
  // A copy is kept, so later drawing on the door's screen shows up as a difference until it is
  // presented again.
  last_ = screen;
  ++presented_;
}

}  // namespace tav::testing
