#pragma once
// Runs a whole call in-process: a door of its own (the door in use while the
// harness lives), the call's facts filled for a test caller, the game's door
// texts and settings, a fake clock, a scripted line and a scripted sysop
// terminal handed to the door, and doorInit done as the game does it. Waits
// advance the fake clock, so a test of minutes runs in no time.

#include <functional>
#include <string>
#include <vector>

#include "door/door.h"
#include "door/dropfile/context.h"
#include "door/screen/screen.h"
#include "platform/clock.h"
#include "support/fake_clock.h"
#include "support/scripted_line.h"
#include "support/scripted_sysop.h"

namespace tav::testing {

struct HarnessOptions {
  int graphics = 1;       // 0 ASCII, 1 ANSI, 2 AVATAR (the drop file's flag)
  bool local = false;     // port "0": no line at all
  int minutes = 20;       // minutes left from the drop file
  bool withSysop = true;  // false: a headless (stdio) door, no local keys
  std::string callerName = "Test Pilot";
  std::string callerLocation = "Testville";
  std::string baudText = "38400 BAUD,N,8,1";
  LocalTime start{2026, 12, 23, 10, 0, 0, 0};
  /// Changes the call's facts, the texts or the settings before doorInit (a
  /// window of 25 rows, a shorter inactivity limit, ...).
  std::function<void(DoorContext&, DoorTexts&, DoorSettings&)> adjustTables;
  /// How the caller's screen is redrawn, and the line rate the sysop gives
  /// (0: the drop file's).
  RedrawMode redraw = RedrawMode::full;
  int lineRate = 0;
  /// false: the harness stops before doorInit (for start-up tests).
  bool init = true;
  /// The game bars the built-in chat right after doorInit.
  bool barChat = true;
  /// The caller's character set as the sysop chose it.
  Charset charset = Charset::cp437;
  /// The scripted terminal as one that may be the caller's (a call from a
  /// drop file at a terminal not declared the sysop's): callersTerminal,
  /// logging into DoorHarness::sysopLog.
  bool callersTerminal = false;
};

class DoorHarness {
 public:
  explicit DoorHarness(HarnessOptions options = {});
  ~DoorHarness();
  DoorHarness(const DoorHarness&) = delete;
  DoorHarness& operator=(const DoorHarness&) = delete;

  FakeClock clock;
  /// What the runtime told the sysop's log (options.callersTerminal).
  std::vector<std::string> sysopLog;

  /// What the harness built (and hands to doorInit).
  DoorContext call;
  DoorTexts texts;
  DoorSettings settings;
  /// The harness's door: the door in use from construction to destruction.
  Door door;
  /// Calls doorInit with the call, the texts and the settings (done by the
  /// constructor unless options.init is false).
  void init();

  /// The scripted line; the test fails when the call is local.
  ScriptedLine& line();
  /// The scripted sysop terminal; the test fails when there is none.
  ScriptedSysop& sysop();
  bool hasLine() const { return line_ != nullptr; }
  bool hasSysop() const { return sysop_ != nullptr; }

  /// The local screen.
  const Screen& screen() const;
  /// The text of row r (1-25), trailing blanks trimmed.
  std::string row(int r) const;
  /// The cell at row r, column c (1-based).
  Cell cell(int r, int c) const;
  /// The status area's minutes left as shown (row 25, columns 72-80,
  /// blanks kept).
  std::string statusClock() const;
  /// Every row, trimmed, one per line: for failure messages.
  std::string dump() const;

  /// Runs body; true when it ended through DoorReturn, false when it
  /// returned.
  bool runUntilReturn(const std::function<void()>& body);

 private:
  void waitForInput(std::chrono::microseconds slice);

  DoorInUse inUse_{door};
  ScriptedLine* line_ = nullptr;
  ScriptedSysop* sysop_ = nullptr;
};

}  // namespace tav::testing
