// doorInit: what the runtime takes from the tables and the context, the
// status area it draws, and the call clock it starts.

#include <gtest/gtest.h>

#include <string>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Screen columns count from 1 and substr from 0, so offset 41 is column 42, where the line text
// starts. The last check needs doorIdle to come back: with no line open, a missing carrier must
// not end the call.
TEST(DoorInit, ALocalCallOpensNoLineAndSaysLocalMode) {
  HarnessOptions o;
  o.local = true;
  DoorHarness door(o);
  EXPECT_TRUE(testing::playsLocally());
  EXPECT_FALSE(door.hasLine());
  EXPECT_EQ(door.row(25).substr(41, 10), "Local Mode");
  EXPECT_FALSE(door.runUntilReturn([] { doorIdle(); })) << "no carrier to lose";
}

// The baud text is 16 characters long, so with 15 blanks after it the minutes start in column 73
// (42 + 31).
TEST(DoorInit, ARemoteCallShowsTheLineTextAndNoFossil) {
  DoorHarness door;
  EXPECT_FALSE(testing::playsLocally());
  EXPECT_EQ(door.row(25).substr(41), "38400 BAUD,N,8,1" + std::string(15, ' ') + "20 min.");
  EXPECT_EQ(doorCall().baudText, "38400 BAUD,N,8,1") << "no FOSSIL driver exists to answer";
}

TEST(DoorInit, ClearsTheCallersScreenAndDrawsTheStatusArea) {
  HarnessOptions o;
  // Init is held back here so that the test makes the call itself; flushDoor must run before
  // sent() is compared, or bytes still waiting would be missed.
  o.init = false;
  DoorHarness door(o);
  door.init();
  testing::flushDoor();
  // The caller's scrolling held to the window (rows 1-23), then the clear.
  EXPECT_EQ(door.line().sent(), "\x1b[1;23r\x1b[0m\x1b[2J\x1b[H");
  EXPECT_EQ(door.row(1), "");
  EXPECT_EQ(door.cell(24, 1).attribute, 27);
  EXPECT_EQ(door.cell(23, 1).attribute, 7) << "the caller's window ends at row 23";
}

TEST(DoorInit, TakesTheTerminalLevelFromTheGraphicsFlag) {
  struct Case {
    const char* reason;
    std::string flag;
    GraphicsLevel level;
  } cases[] = {
      {"0 is plain ASCII", "0", GraphicsLevel::kAscii},
      {"empty is plain ASCII", "", GraphicsLevel::kAscii},
      {"below 0 is plain ASCII too", "-1", GraphicsLevel::kAscii},
      {"1 is ANSI", "1", GraphicsLevel::kAnsi},
      {"2 is AVATAR", "2", GraphicsLevel::kAvatar},
      {"above 2 is AVATAR too", "5", GraphicsLevel::kAvatar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    HarnessOptions o;
    o.adjustTables = [&](DoorContext& call, DoorTexts&, DoorSettings&) {
      call.graphicsFlag = c.flag;
    };
    DoorHarness door(o);
    EXPECT_EQ(doorGraphicsLevel(), c.level);
  }
}

// With the status area off, row 25 belongs to the caller: it starts empty, and text placed at
// column 3 shows there behind two blanks.
TEST(DoorInit, AWindowAbove24RowsTurnsTheStatusAreaOff) {
  HarnessOptions o;
  o.adjustTables = [](DoorContext&, DoorTexts&, DoorSettings& s) { s.windowRows = 30; };
  DoorHarness door(o);
  EXPECT_FALSE(doorSettings().statusArea);
  EXPECT_EQ(door.row(25), "");
  doorPrint("\x1b[25;3Hlast row");
  EXPECT_EQ(door.row(25), "  last row");
}

TEST(DoorInit, StartsTheCallClockWithTheCallersMinutes) {
  HarnessOptions o;
  o.minutes = 20;
  DoorHarness door(o);
  // The limit is 20 x 1092 - 18 ticks, 1199 s; the call ends once less than
  // -1 second (rounded) is left, at 1200.5 s.
  door.clock.advanceSeconds(1200.3);
  EXPECT_FALSE(door.runUntilReturn([] { doorPrint(""); }));
  // After 1200.3 s the remainder is 1199 - 1200.3 = -1.3, which rounds to -1 and keeps the call;
  // 0.4 s more makes it -1.7, which rounds to -2 and ends it.
  door.clock.advanceSeconds(0.4);
  EXPECT_TRUE(door.runUntilReturn([] { doorPrint(""); }));
}

TEST(DoorInit, TextsAndSettingsCanBeChangedLater) {
  DoorHarness door;
  // The redraw reads both tables afresh. Column 60 counts from 1, hence offset 59 in the row.
  doorTexts().statusCaller = "Changed";
  doorSettings().lineRateColumn = 60;
  doorStatusLine();
  EXPECT_EQ(door.row(25).substr(0, 8), " Changed");
  EXPECT_EQ(door.row(25).substr(59, 5), "38400");
}

}  // namespace
}  // namespace tav
