/*
 * Puts a door, its call facts and its scripted devices around one fake clock. The constructor lets
 * the test adjust the call, texts and settings, then hands the devices to the door in a platform,
 * and only then runs doorInit. From there the door calls back: its waits go to waitForInput, which
 * moves the clock and releases the scripted input that has come due. line_ and sysop_ are only
 * borrowed pointers, null when the options leave the device out.
 */
#include "support/door_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "door/callers_terminal.h"
#include "game/door_texts.h"
#include "support/door_peek.h"
#include "support/screen_text.h"

namespace tav::testing {

namespace {

DoorContext callFor(const HarnessOptions& o) {
  DoorContext call;
  call.dropFilePath = o.local ? "No file Name" : "DOOR.SYS";
  call.dropFileType = o.local ? DropFileType::kLocal : DropFileType::kDoorSys;
  call.callerName = o.callerName;
  call.callerLocation = o.callerLocation;
  call.baudText = o.local ? "0 BAUD,N,8,1" : o.baudText;
  call.portNumber = o.local ? "0" : "1";
  call.graphicsFlag = std::to_string(o.graphics);
  call.minutesLeft = std::to_string(o.minutes);
  call.dropFileRead = !o.local;
  return call;
}

}  // namespace

DoorHarness::DoorHarness(HarnessOptions o) : clock(o.start), call(callFor(o)) {
  texts = gameStartTexts(call);
  settings = gameDoorSettings();
  if (o.adjustTables) o.adjustTables(call, texts, settings);

  DoorPlatform platform;
  platform.clock = &clock;
  if (!o.local) {
    auto line = std::make_unique<ScriptedLine>(clock);
    // Taken before the move below: the platform owns the line from then on, and the test still has
    // to reach it.
    line_ = line.get();
    platform.line = std::move(line);
  }
  if (o.withSysop) {
    auto sysop = std::make_unique<ScriptedSysop>(clock);
    sysop_ = sysop.get();
    platform.sysop = std::move(sysop);
    // The wrapper goes between the door and the scripted terminal, while sysop_ keeps pointing at
    // the scripted one.
    if (o.callersTerminal)
      platform.sysop = callersTerminal(
          std::move(platform.sysop), [this] { return doorWindowRows(door); },
          [this](std::string_view text) { sysopLog.emplace_back(text); });
  }
  platform.charset = o.charset;
  platform.redraw = o.redraw;
  platform.lineRate = o.lineRate;
  platform.waitForInput = [this](std::chrono::microseconds slice) { waitForInput(slice); };
  doorUsePlatform(door, std::move(platform));
  if (o.init) {
    init();
    if (o.barChat) doorSettings().builtInChatBarred = true;
    if (line_) line_->clearSent();  // a test sees only what it causes
  }
}

DoorHarness::~DoorHarness() = default;

void DoorHarness::init() {
  doorInit(door, call, texts, settings);
  flushDoor(door);
}

// Sleeps on the fake clock up to the slice, waking early when scripted
// input comes due, as poll(2) would.
void DoorHarness::waitForInput(std::chrono::microseconds slice) {
  double wait = std::chrono::duration<double>(slice).count();
  // A missing device counts as -1, and negative times are skipped, so it never shortens the wait.
  for (double next :
       {line_ ? line_->secondsToNextEvent() : -1.0, sysop_ ? sysop_->secondsToNextEvent() : -1.0}) {
    if (next >= 0) wait = std::min(wait, next);
  }
  // Rounding up keeps the clock from stopping just short of the event: 0.0100004 s becomes 10001
  // microseconds. The minimum of 1 keeps time moving when an event is already due.
  const auto micros = static_cast<long long>(std::ceil(wait * 1e6));
  clock.advance(std::chrono::microseconds(std::max(micros, 1LL)));
  if (line_) line_->releaseDue();
  if (sysop_) sysop_->releaseDue();
}

ScriptedLine& DoorHarness::line() {
  if (!line_) {
    ADD_FAILURE() << "a local call has no line";
    // There is no object to return a reference to, so the run ends here.
    std::abort();
  }
  return *line_;
}

ScriptedSysop& DoorHarness::sysop() {
  if (!sysop_) {
    ADD_FAILURE() << "this call has no sysop terminal";
    std::abort();
  }
  return *sysop_;
}

const Screen& DoorHarness::screen() const { return localScreen(door); }

std::string DoorHarness::row(int r) const { return screenRow(screen(), r); }

Cell DoorHarness::cell(int r, int c) const { return screen().at(r, c); }

// Reads cell by cell because row() would trim the trailing blanks.
std::string DoorHarness::statusClock() const {
  std::string text;
  for (int c = 72; c <= 80; ++c) text += static_cast<char>(cell(25, c).character);
  return text;
}

std::string DoorHarness::dump() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) text += row(r) + "\n";
  return text;
}

// Any exception other than DoorReturn passes through to the test.
bool DoorHarness::runUntilReturn(const std::function<void()>& body) {
  try {
    body();
    return false;
  } catch (const DoorReturn&) {
    return true;
  }
}

}  // namespace tav::testing
