#include "support/door_harness.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace tav::testing {

namespace {

void fillContext(const HarnessOptions& o) {
  doorContext = DoorContext{};
  doorContext.dropFilePath = o.local ? "No file Name" : "DOOR.SYS";
  doorContext.dropFileType = o.local ? 0 : 2;
  doorContext.callerName = o.callerName;
  doorContext.callerLocation = o.callerLocation;
  doorContext.baudText = o.local ? "0 BAUD,N,8,1" : o.baudText;
  doorContext.portNumber = o.local ? "0" : "1";
  doorContext.graphicsFlag = std::to_string(o.graphics);
  doorContext.minutesLeft = std::to_string(o.minutes);
  doorContext.dropFileRead = !o.local;
}

}  // namespace

// The game's own tables, as its start sequence fills them.
DoorMessages harnessMessages(const DoorContext& context) {
  const std::string crlf = "\r\n";
  DoorMessages m{};
  m[1] = "\f" + crlf + crlf + "Sysop Chat Mode Entered...";
  m[2] = "\xFE ESC to End Chat Mode" + crlf;
  m[3] = crlf + "Hello " + context.callerName + ", this is the Sysop." + crlf;
  m[6] = crlf + crlf + "Sysop Chat Mode Ended." + crlf;
  m[7] = crlf + crlf + "**** Warning - User inactivity timeout in 30 seconds.";
  m[8] = crlf + "**** User inactivity timeout, Hanging Up...";
  m[9] = "ERROR: ";
  m[10] = "\fPress S to Stop or P to Pause" + crlf;
  m[11] = "\fPress P to Pause" + crlf;
  m[12] = "P";
  m[13] = "S";
  m[14] = " Hanging Up...";
  m[15] = "No Carrier, Communication Lost.";
  m[16] = crlf + crlf + "Data file not found." + crlf;
  m[17] = "  Returning to BBS...";
  m[18] = "Exceeded  ";
  m[19] = crlf + crlf + "**** Time Limit Exceeded. Call Back Tomorrow ****" + crlf + crlf;
  m[20] = "More Y/n? ";
  m[21] = "Y";
  m[22] = "N";
  m[23] = std::string(12, '\b');
  m[24] = std::string(" Tavrel door") + std::string(68, ' ');
  m[25] = " Paused   ";
  m[26] = crlf + "The Sysop has shelled to DOS...";
  m[27] = "Sysop DOS Shell Function:" + crlf + crlf + "Type EXIT to return to door";
  m[28] = crlf + "The Sysop has Returned from DOS, Thanks for Waiting!";
  m[29] = crlf + "**** Warning: Less than 2 minutes remaining this call." + crlf;
  m[30] = context.callerName;
  m[31] = context.callerLocation;
  m[32] = context.baudText;
  m[33] = context.portNumber;
  m[34] = context.graphicsFlag;
  m[35] = context.minutesLeft;
  m[36] = "Local Mode";
  m[37] = " min. ";
  return m;
}

DoorOptions harnessOptions() {
  return DoorOptions{0, 55, 15, 120, 18, 72, 23, 1, 27, 1, 0, 5, 1, 120, 1, 0, 0, 1, 42, 1, -1};
}

DoorHarness::DoorHarness(HarnessOptions o) : clock(o.start) {
  fillContext(o);
  messages = harnessMessages(doorContext);
  options = harnessOptions();
  if (o.adjustTables) o.adjustTables(messages, options);

  DoorPlatform platform;
  platform.clock = &clock;
  if (!o.local) {
    auto line = std::make_unique<ScriptedLine>(clock);
    line_ = line.get();
    platform.line = std::move(line);
  }
  if (o.withSysop) {
    auto sysop = std::make_unique<ScriptedSysop>(clock);
    sysop_ = sysop.get();
    platform.sysop = std::move(sysop);
  }
  platform.waitForInput = [this](std::chrono::microseconds slice) { waitForInput(slice); };
  doorUsePlatform(std::move(platform));
  if (o.init) {
    init();
    if (o.barChat) doorSetOption(16, 1);
    if (line_) line_->clearSent();  // a test sees only what it causes
  }
}

DoorHarness::~DoorHarness() { doorUsePlatform(DoorPlatform{}); }

void DoorHarness::init() {
  doorInit(messages, options, 0, 2, "");
  doorFlush();
}

// Sleeps on the fake clock up to the slice, waking early when scripted
// input comes due, as poll(2) would.
void DoorHarness::waitForInput(std::chrono::microseconds slice) {
  double wait = std::chrono::duration<double>(slice).count();
  for (double next : {line_ ? line_->secondsToNextEvent() : -1.0,
                      sysop_ ? sysop_->secondsToNextEvent() : -1.0}) {
    if (next >= 0) wait = std::min(wait, next);
  }
  const auto micros = static_cast<long long>(std::ceil(wait * 1e6));
  clock.advance(std::chrono::microseconds(std::max(micros, 1LL)));
  if (line_) line_->releaseDue();
  if (sysop_) sysop_->releaseDue();
}

ScriptedLine& DoorHarness::line() {
  if (!line_) {
    ADD_FAILURE() << "a local call has no line";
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

const Screen& DoorHarness::screen() const { return doorLocalScreen(); }

std::string DoorHarness::row(int r) const {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) text += static_cast<char>(screen().at(r, c).character);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

Cell DoorHarness::cell(int r, int c) const { return screen().at(r, c); }

std::string DoorHarness::dump() const {
  std::string text;
  for (int r = 1; r <= kScreenRows; ++r) text += row(r) + "\n";
  return text;
}

bool DoorHarness::runUntilReturn(const std::function<void()>& body) {
  try {
    body();
    return false;
  } catch (const DoorReturn&) {
    return true;
  }
}

}  // namespace tav::testing
