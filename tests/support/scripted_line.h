#pragma once
// A caller's line for tests: bytes the test "types" come in when the fake
// clock reaches their time, and every byte the door flushes is recorded.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/line/line.h"
#include "support/script_time.h"

namespace tav::testing {

class ScriptedLine : public Line {
 public:
  /// Script times count from the clock's time now.
  explicit ScriptedLine(Clock& clock);

  /// The caller types `bytes` now.
  void type(std::string_view bytes);
  /// The caller types `bytes` when the clock has reached start + seconds.
  void typeAt(double seconds, std::string_view bytes);
  /// The caller hangs up now / at start + seconds.
  void dropCarrier();
  void dropCarrierAt(double seconds);

  /// Every byte flushed so far.
  const std::string& sent() const { return sent_; }
  void clearSent() { sent_.clear(); }
  /// Bytes queued by send() and not flushed yet.
  const std::string& unflushed() const { return queued_; }
  /// Called after each flush that sent at least one byte.
  std::function<void()> onFlush;
  /// The number of flushes that sent at least one byte.
  int writeCalls() const { return writeCalls_; }
  /// Every setDtr call in order (false = dropped).
  const std::vector<bool>& dtrCalls() const { return dtr_; }
  bool closed() const { return closed_; }
  /// Seconds until the next scripted event, or a negative value when none is
  /// left.
  double secondsToNextEvent() const;
  /// Moves the scripted bytes that have come due into the receive buffer.
  void releaseDue();

  int bytesWaiting() override;
  int readByte() override;
  void send(std::string_view bytes) override;
  void flush() override;
  void flushInput() override;
  bool carrierLost() override;
  void setDtr(bool on) override;
  void close() override;
  int pollFd() const override { return -1; }
  const char* transportName() const override { return "scripted"; }

 private:
  struct Due {
    double at;
    std::string bytes;
    bool hangUp;
  };
  ScriptTimer timer_;
  std::deque<Due> script_;  // kept in time order
  std::string received_;
  std::string queued_;
  std::string sent_;
  int writeCalls_ = 0;
  std::vector<bool> dtr_;
  bool carrier_ = true;
  bool closed_ = false;
};

}  // namespace tav::testing
