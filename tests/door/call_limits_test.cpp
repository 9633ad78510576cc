// The limits that end a call: inactivity, the caller's time, midnight,
// carrier loss, hang-up and the return to the board.

#include <gtest/gtest.h>

#include <string>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;
using testing::secondsBetween;

// These texts are compared byte for byte with what the door sent. A test that a warning is absent
// would pass for any misspelt text, so each of the two warnings is also looked for in a test where
// it must appear.
const std::string kInactivityWarning = "**** Warning - User inactivity timeout in 30 seconds.";
const std::string kInactivityHangUp = "**** User inactivity timeout, Hanging Up...";
const std::string kLowTime = "**** Warning: Less than 2 minutes remaining this call.";
const std::string kTimeLimit = "**** Time Limit Exceeded. Call Back Tomorrow ****";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search goes on one character after each find, so overlapping finds count too: "aa" is in
// "aaa" twice. The low-time test needs a count, as a plain search can't tell one warning from
// five.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The day is fixed and only the time of day varies, so a start shortly before midnight runs into
// the next day at a known second. Minutes are the caller's allowance.
HarnessOptions startingAt(int hour, int minute, int second, int minutes = 20) {
  HarnessOptions o;
  o.start = LocalTime{2026, 12, 23, hour, minute, second, 0};
  o.minutes = minutes;
  return o;
}

// The warning is due at 91 s and the hang-up at 121 s, so the keys at 88, 92 and 120 s fall before
// the warning, just after it and just before the end. Here runUntilReturn gives false when the
// lambda came back by itself, and true when the call ended inside it.
TEST(Inactivity, WarnsThirtySecondsBeforeHangingUp) {
  struct Case {
    const char* reason;
    double keyAt;
    bool warned;
  } cases[] = {
      {"a key at 88 s comes before the warning", 88, false},
      {"a key at 92 s comes after the warning at 91 s", 92, true},
      {"a key at 120 s still keeps the call", 120, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door;
    door.line().typeAt(c.keyAt, "k");
    EXPECT_FALSE(door.runUntilReturn([] { doorWaitKey(); }));
    // Output is flushed before the sent text is read; a warning still held in a buffer would
    // otherwise pass for one never given.
    testing::flushDoor();
    EXPECT_EQ(contains(door.line().sent(), kInactivityWarning), c.warned);
    EXPECT_TRUE(door.line().dtrCalls().empty());
  }
}

TEST(Inactivity, HangsUpAfterTheLimit) {
  DoorHarness door;
  const LocalTime start = door.clock.now();
  // At 125 s the key is past the 121 s limit, so it must not rescue the call.
  door.line().typeAt(125, "too late");
  EXPECT_TRUE(door.runUntilReturn([] { doorGetKey(); }));
  const std::string& sent = door.line().sent();
  // A missing warning gives npos, the largest value, and so fails the comparison as well as a
  // wrong order does.
  EXPECT_LT(sent.find(kInactivityWarning), sent.find(kInactivityHangUp));
  // The line is dropped first and then raised again, in that order.
  EXPECT_EQ(door.line().dtrCalls(), (std::vector<bool>{false, true}));
  EXPECT_TRUE(door.line().closed());
  const double ended = secondsBetween(start, door.clock.now());
  EXPECT_GT(ended, 119);
  // The 54 ticks at 18.2 a second are about 3 s and the hang-up gets 4 s, so the bound is 128 s
  // after the start.
  EXPECT_LT(ended, 121 + 3 + 4) << "the limit, the 54-tick wait and the hang-up";
}

// The key at 70 s comes at 00:00:40, when the time of day is smaller than at the start. Only a
// wait that counts across midnight sees 70 s, which is still short of the warning at 91 s.
TEST(Inactivity, SurvivesMidnight) {
  DoorHarness door(startingAt(23, 59, 30));
  door.line().typeAt(70, "k");
  EXPECT_FALSE(door.runUntilReturn([] { doorGetKey(); }));
  testing::flushDoor();
  EXPECT_FALSE(contains(door.line().sent(), kInactivityWarning));

  DoorHarness silent(startingAt(23, 59, 0));
  const LocalTime start = silent.clock.now();
  EXPECT_TRUE(silent.runUntilReturn([] { doorWaitKey(); }));
  EXPECT_NEAR(secondsBetween(start, silent.clock.now()), 121 + 6, 2)
      << "a wait started before midnight ends on time, not at midnight nor never";
}

// Six keys 50 s apart keep inactivity out of the test. The last comes at 300 s, which is 00:03:00,
// so 5 of the 20 minutes are used and 15 are left.
TEST(CallClock, ACallAcrossMidnightKeepsItsMinutes) {
  DoorHarness door(startingAt(23, 58, 0));
  for (int s = 50; s <= 300; s += 50) door.line().typeAt(s, "k");
  EXPECT_FALSE(door.runUntilReturn([] {
    for (int i = 0; i < 6; ++i) doorGetKey();
  }));
  EXPECT_EQ(door.clock.now().hour, 0);
  EXPECT_EQ(doorMinutesLeft(), 15);
  // The empty print adds no text; it is made so that the status clock is brought up to date before
  // it is read.
  doorPrint("");
  EXPECT_EQ(door.statusClock(), " 15 min. ");
}

// The clock goes from 10:00:30 back to 10:00:20. Taken for a midnight, that would count as almost
// a whole day, far more than the 20 minutes allowed, and the call would end at the next print.
TEST(CallClock, AWallClockSetBackALittleIsNoMidnight) {
  DoorHarness door(startingAt(10, 0, 0));
  door.clock.advanceSeconds(30);
  doorPrint("");
  door.clock.set(LocalTime{2026, 12, 23, 10, 0, 20, 0});
  EXPECT_FALSE(door.runUntilReturn([] { doorPrint(""); }));
  EXPECT_EQ(doorMinutesLeft(), 20);
  door.line().typeAt(40, "k");  // 20 s after the clock was set back
  EXPECT_FALSE(door.runUntilReturn([] { doorGetKey(); }));
}

// A minute is 1092 ticks (60 x 18.2). 1966560 minutes make 2147483520 ticks, just below the signed
// 32-bit limit of 2147483647; one minute more makes 2147484612. Larger allowances are therefore
// held at 1966560, and the 30 s that pass use up no whole minute.
TEST(CallClock, HugeAllowancesAreHeldNotOverflowed) {
  struct Case {
    const char* reason;
    int minutes;
    int left;
  } cases[] = {
      {"the most minutes the clock holds", 1966560, 1966560},
      {"one more: times 1092 outgrows 32 bits", 1966561, 1966560},
      {"as many as a drop file can say", 999999999, 1966560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door(startingAt(10, 0, 0, c.minutes));
    door.clock.advanceSeconds(30);
    EXPECT_FALSE(door.runUntilReturn([] { doorPrint(""); })) << "no Time Limit Exceeded";
    EXPECT_EQ(doorMinutesLeft(), c.left);
    // The field holds nine characters, so seven digits and their two spaces leave no room for
    // "min.".
    EXPECT_EQ(door.statusClock(), " 1966560 ") << "the minutes shown";
  }
}

// A minute counts as used only when all its 1092 ticks are gone: 59 s are about 1074 ticks and
// still show 20, 61 s are about 1110 and show 19. The field starts at column 72 and ends at 80,
// which cuts the last space after a three-digit number.
TEST(CallClock, StatusShowsTheMinutesRoundedUp) {
  struct Case {
    const char* reason;
    int minutes;
    double after;
    std::string shown;
  } cases[] = {
      {"the first minute shows the whole allowance", 20, 0, " 20 min. "},
      {"still 20 just before a minute has passed", 20, 59, " 20 min. "},
      {"19 once a minute has passed", 20, 61, " 19 min. "},
      {"three digits run past column 80", 100, 0, " 100 min."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door(startingAt(10, 0, 0, c.minutes));
    door.clock.advanceSeconds(c.after);
    doorPrint("");
    EXPECT_EQ(door.statusClock(), c.shown);
    EXPECT_EQ(door.cell(25, 72).attribute, 27) << "in the status colour";
  }
}

TEST(CallClock, GivesTheLowTimeWarningOnce) {
  DoorHarness door(startingAt(10, 0, 0, 3));
  doorPrint("a");
  testing::flushDoor();
  EXPECT_FALSE(contains(door.line().sent(), kLowTime)) << "three minutes is not low";
  // After 65 s of three minutes, 1 minute 55 seconds remain, which is under the two-minute mark.
  // Five prints follow, so a warning repeated at each print would be counted.
  door.clock.advanceSeconds(65);
  for (int i = 0; i < 5; ++i) doorPrint("b");
  testing::flushDoor();
  const std::string& sent = door.line().sent();
  EXPECT_EQ(occurrences(sent, kLowTime), 1);
  EXPECT_TRUE(contains(sent, "\a\r\n\r\n" + kLowTime + "\r\n\r\n"));
}

TEST(CallClock, EndsTheCallAtTheTimeLimit) {
  DoorHarness door(startingAt(10, 0, 0, 1));
  // A key every 10 s keeps the inactivity limit away, so only the time limit can end this call.
  // The loop below has no exit of its own.
  for (int s = 10; s <= 120; s += 10) door.line().typeAt(s, "k");
  const LocalTime start = door.clock.now();
  EXPECT_TRUE(door.runUntilReturn([] {
    for (;;) doorGetKey();
  }));
  EXPECT_NEAR(secondsBetween(start, door.clock.now()), 60, 5);
  EXPECT_TRUE(contains(door.line().sent(), "\a\r\n\r\n" + kTimeLimit + "\r\n\r\n"));
  EXPECT_EQ(door.row(24).substr(69, 8), "Exceeded");
  EXPECT_EQ(door.line().dtrCalls(), (std::vector<bool>{false, true}));
}

// The two checks stand one tick either side of the 1092nd, at 1091 and 1093, so rounding in the
// division by 18.2 can't decide the result.
TEST(CallClock, MinutesLeftCountsWholeMinutes) {
  DoorHarness door;
  EXPECT_EQ(doorMinutesLeft(), 20);
  door.clock.advanceSeconds(1091 / 18.2);
  EXPECT_EQ(doorMinutesLeft(), 20);
  door.clock.advanceSeconds(2 / 18.2);
  EXPECT_EQ(doorMinutesLeft(), 19);
}

TEST(Carrier, LossEndsTheCallWithinASecondWithoutHangingUp) {
  DoorHarness door;
  door.line().dropCarrierAt(5);
  const LocalTime start = door.clock.now();
  EXPECT_TRUE(door.runUntilReturn([] { doorGetKey(); }));
  // Carrier goes at 5 s; 0.2 s is allowed for noticing it and 18 ticks, about 1 s, for the pause
  // that a door without a sysop's screen leaves out.
  EXPECT_LT(secondsBetween(start, door.clock.now()), 5 + 0.2 + 18 / 18.2);
  EXPECT_TRUE(door.line().dtrCalls().empty()) << "the caller is gone already";
  EXPECT_TRUE(door.line().closed());
}

TEST(Carrier, AHeadlessDoorEndsWithoutThePauseForTheSysop) {
  HarnessOptions o;
  o.withSysop = false;
  DoorHarness door(o);
  door.line().dropCarrierAt(5);
  const LocalTime start = door.clock.now();
  EXPECT_TRUE(door.runUntilReturn([] { doorGetKey(); }));
  EXPECT_LT(secondsBetween(start, door.clock.now()), 5 + 0.2);
  EXPECT_TRUE(door.line().closed());
}

TEST(Carrier, NotWatchedWhenTheDoorSaysSo) {
  HarnessOptions o;
  o.adjustTables = [](DoorContext&, DoorTexts&, DoorSettings& s) { s.watchCarrier = false; };
  DoorHarness door(o);
  // Carrier is gone before the door first waits, yet the key at 2 s must still be read.
  door.line().dropCarrier();
  door.line().typeAt(2, "k");
  EXPECT_FALSE(door.runUntilReturn([] { doorGetKey(); }));
}

TEST(ReturnToBbs, ResetsColoursClosesTheLineAndRestoresTheTerminal) {
  DoorHarness door;
  EXPECT_TRUE(door.runUntilReturn([] { doorReturnToBbs(); }));
  // Plain colours, and the terminal's own scrolling back, the cursor kept.
  const std::string plain = "\x1b[0m\x1b[s\x1b[r\x1b[u";
  EXPECT_EQ(door.line().sent(), plain);
  EXPECT_TRUE(door.line().closed());
  EXPECT_EQ(door.sysop().restored(), 1);
  // The 19 characters are centred on 80 columns: (80 - 19) / 2 gives 30 spaces.
  EXPECT_EQ(door.row(25), std::string(30, ' ') + "Returning to BBS...");
  // Once the call has ended, printing is harmless and a second return still leaves the lambda,
  // while the sent bytes and the restored screen stay as they were.
  EXPECT_TRUE(door.runUntilReturn([] {
    doorPrint("after the end");
    doorReturnToBbs();
  }));
  EXPECT_EQ(door.line().sent(), plain) << "nothing reaches a closed line";
  const int shown = door.sysop().presented();
  testing::flushDoor();
  EXPECT_EQ(door.sysop().presented(), shown) << "nor the terminal given back to the sysop";
}

TEST(ReturnToBbs, LocalPlayClearsTheScreen) {
  HarnessOptions o;
  o.local = true;
  DoorHarness door(o);
  doorPrint("Bye");
  EXPECT_TRUE(door.runUntilReturn([] { doorReturnToBbs(); }));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(door.row(r), "") << "row " << r;
}

TEST(HangUp, DropsDtrForOptionOneTicks) {
  DoorHarness door;
  const auto slept = door.clock.slept();
  doorHangUp();
  EXPECT_EQ(door.line().dtrCalls(), (std::vector<bool>{false, true}));
  // Only the sleep added by the hang-up is measured. A tick lasts about 0.055 s, so a tolerance of
  // 0.01 s tells 55 ticks from 54 or 56.
  EXPECT_NEAR(std::chrono::duration<double>(door.clock.slept() - slept).count(), 55 / 18.2, 0.01);
  EXPECT_EQ(door.row(25), std::string(33, ' ') + "Hanging Up...");
}

}  // namespace
}  // namespace tav
