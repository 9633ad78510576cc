#pragma once
// The sysop's terminal for tests: keys the test presses come in when the
// fake clock reaches their time; presenting and the shell are counted.

#include <deque>
#include <string>

#include "door/terminal/sysop_terminal.h"
#include "support/script_time.h"

namespace tav::testing {

/// An ordinary local key (one character or NUL plus scan code).
LocalKey localKey(std::string key);
/// Alt plus a key, with the BIOS scan code the runtime acts on (19 R, 45 X,
/// 35 H, 36 J, 130 -, 131 =, 46 C).
LocalKey altKey(int scanCode);

class ScriptedSysop : public SysopTerminal {
 public:
  explicit ScriptedSysop(Clock& clock);

  /// The sysop presses `key` now / at start + seconds.
  void press(LocalKey key);
  void press(std::string key) { press(localKey(std::move(key))); }
  void pressAt(double seconds, LocalKey key);
  void pressAt(double seconds, std::string key) { pressAt(seconds, localKey(std::move(key))); }

  /// How often the local screen was presented, and the last screen shown.
  int presented() const { return presented_; }
  const Screen& lastPresented() const { return last_; }
  /// How often the command interpreter ran.
  int shellRuns() const { return shellRuns_; }
  /// How often the terminal was restored.
  int restored() const { return restored_; }
  /// Seconds until the next scripted key, or a negative value when none.
  double secondsToNextEvent() const;
  /// Moves the scripted keys that have come due into the keyboard buffer.
  void releaseDue();

  bool keyWaiting() override;
  LocalKey readKey() override;
  void present(const Screen& screen) override;
  void runShell() override { ++shellRuns_; }
  void restore() override { ++restored_; }
  int pollFd() const override { return -1; }

 private:
  struct Due {
    double at;
    LocalKey key;
  };
  ScriptTimer timer_;
  std::deque<Due> script_;
  std::deque<LocalKey> buffer_;
  Screen last_;
  int presented_ = 0;
  int shellRuns_ = 0;
  int restored_ = 0;
};

}  // namespace tav::testing
