/*
 * Keeps a time-ordered script of typed bytes and hang-ups, and moves what has come due into the
 * receive buffer whenever the door looks at its input or carrier. Output waits in a queue until a
 * flush moves it to the sent record.
 */
#include "support/scripted_line.h"

#include <algorithm>

namespace tav::testing {

ScriptedLine::ScriptedLine(Clock& clock) : timer_(clock) {}

void ScriptedLine::type(std::string_view bytes) { received_.append(bytes); }

void ScriptedLine::typeAt(double seconds, std::string_view bytes) {
  Due due{seconds, std::string(bytes), false};
  // upper_bound places an event after those of the same time, so equal times play in the order
  // they were scripted.
  auto later = std::upper_bound(script_.begin(), script_.end(), seconds,
                                [](double t, const Due& d) { return t < d.at; });
  script_.insert(later, std::move(due));
}

void ScriptedLine::dropCarrier() { carrier_ = false; }

void ScriptedLine::dropCarrierAt(double seconds) {
  typeAt(seconds, {});
  // The search runs from the back because typeAt has just put the empty entry last among those of
  // its time.
  auto it = std::find_if(script_.rbegin(), script_.rend(),
                         [&](const Due& d) { return d.at == seconds && d.bytes.empty(); });
  it->hangUp = true;
}

double ScriptedLine::secondsToNextEvent() const {
  if (script_.empty()) return -1;
  // An overdue event gives 0, keeping negative values for an empty script.
  return std::max(0.0, script_.front().at - timer_.elapsed());
}

void ScriptedLine::releaseDue() {
  const double now = timer_.elapsed();
  while (!script_.empty() && script_.front().at <= now) {
    if (script_.front().hangUp) carrier_ = false;
    received_ += script_.front().bytes;
    script_.pop_front();
  }
}

int ScriptedLine::bytesWaiting() {
  releaseDue();
  return static_cast<int>(received_.size());
}

int ScriptedLine::readByte() {
  releaseDue();
  // Zero also stands for a received NUL byte; bytesWaiting tells the two apart.
  if (received_.empty()) return 0;
  const auto byte = static_cast<unsigned char>(received_.front());
  received_.erase(0, 1);
  return byte;
}

void ScriptedLine::send(std::string_view bytes) {
  if (!closed_) queued_.append(bytes);
}

void ScriptedLine::flush() {
  if (queued_.empty()) return;
  sent_ += queued_;
  queued_.clear();
  ++writeCalls_;
  // Runs last, so the callback already sees the bytes as sent and the queue empty.
  if (onFlush) onFlush();
}

void ScriptedLine::flushInput() {
  // Bytes already due are released first, or they would survive the purge and turn up at the next
  // read.
  releaseDue();
  received_.clear();
}

bool ScriptedLine::carrierLost() {
  releaseDue();
  return !carrier_;
}

void ScriptedLine::setDtr(bool on) { dtr_.push_back(on); }

void ScriptedLine::close() {
  // Must precede closed_, after which send drops its bytes.
  flush();
  closed_ = true;
}

}  // namespace tav::testing
