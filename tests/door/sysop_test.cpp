// The sysop's side: Alt keys, the game's hot keys, the shell, the built-in
// chat and the status area, and the rule that nothing the caller sends can
// reach any of them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::altKey;
using testing::DoorHarness;
using testing::HarnessOptions;
using testing::secondsBetween;

// PC scan codes in decimal, turned into local key strings by altKey. The caller's attempts in the
// Security test send the same codes as raw bytes after a NUL, for instance 45 as "-" and 130 as
// \x82, so the two lists must stay in step.
enum Scan {
  kAltR = 19,
  kAltX = 45,
  kAltH = 35,
  kAltJ = 36,
  kAltMinus = 130,
  kAltEquals = 131,
  kAltC = 46
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lambda takes its own copy of change, because the options outlive this function's parameter.
HarnessOptions withSettings(std::function<void(DoorSettings&)> change) {
  HarnessOptions o;
  o.adjustTables = [change](DoorContext&, DoorTexts&, DoorSettings& settings) { change(settings); };
  return o;
}

// The Alt key comes at second 1 and the caller's "k" at second 2, so doorGetKey has something to
// return when the Alt key leaves the call running. A hang-up is recognised by a recorded DTR call;
// Alt-H must work even where sysopMayReturn is false.
TEST(SysopKeys, EndOrKeepTheCall) {
  struct Case {
    const char* reason;
    int scan;
    bool sysopMayReturn;
    bool ends;
    bool hangsUp;
  } cases[] = {
      {"Alt-X returns the caller to the board", kAltX, true, true, false},
      {"Alt-R does the same", kAltR, true, true, false},
      {"Alt-X does nothing when the sysop may not return", kAltX, false, false, false},
      {"Alt-H hangs up first", kAltH, false, true, true},
      {"an unknown Alt key is ignored", 30, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorHarness door(withSettings([&](DoorSettings& s) { s.sysopMayReturn = c.sysopMayReturn; }));
    door.sysop().pressAt(1, altKey(c.scan));
    door.line().typeAt(2, "k");
    EXPECT_EQ(door.runUntilReturn([] { doorGetKey(); }), c.ends);
    EXPECT_EQ(!door.line().dtrCalls().empty(), c.hangsUp);
  }
}

// Three minutes off 20 give 17, then five more give 22, which is above the 20 the call began with.
// doorIdle takes the keys, and the status clock is read only after a doorPrint.
TEST(SysopKeys, TimeKeysMoveTheCallClockByWholeMinutes) {
  DoorHarness door;
  for (int i = 0; i < 3; ++i) door.sysop().press(altKey(kAltMinus));
  doorIdle();
  doorPrint("");
  EXPECT_EQ(door.statusClock(), " 17 min. ");
  EXPECT_EQ(doorMinutesLeft(), 17);

  for (int i = 0; i < 5; ++i) door.sysop().press(altKey(kAltEquals));
  doorIdle();
  EXPECT_FALSE(door.runUntilReturn([] { doorPrint(""); }))
      << "minutes added at the start of a call are not mistaken for a midnight";
  EXPECT_EQ(door.statusClock(), " 22 min. ");
}

// Either setting alone must block the key, so each case changes just one of them; a key that got
// through would leave 19 minutes.
TEST(SysopKeys, TimeKeysAreBlockedWhileTheClockIsStoppedOrBarred) {
  const std::pair<const char*, void (*)(DoorSettings&)> cases[] = {
      {"the clock is stopped", [](DoorSettings& s) { s.clockRunning = false; }},
      {"the time keys are barred", [](DoorSettings& s) { s.sysopTimeKeys = false; }},
  };
  for (auto [reason, change] : cases) {
    SCOPED_TRACE(reason);
    DoorHarness door(withSettings(change));
    door.sysop().press(altKey(kAltMinus));
    doorIdle();
    EXPECT_EQ(doorMinutesLeft(), 20);
  }
}

// With nobody typing, the wait ends about 121 + 6 = 127 s after the last activity. Alt-C at 80 s
// moves that to about 207 s; had the key not counted as activity, the call would have ended 80 s
// sooner, far outside the tolerance of 2 s.
TEST(SysopKeys, AltCOnlyRestartsTheInactivityCountWhenChatIsBarred) {
  DoorHarness door;
  door.sysop().pressAt(80, altKey(kAltC));
  const LocalTime start = door.clock.now();
  EXPECT_TRUE(door.runUntilReturn([] { doorWaitKey(); }));
  EXPECT_NEAR(secondsBetween(start, door.clock.now()), 80 + 121 + 6, 2);
  EXPECT_FALSE(contains(door.line().sent(), "Chat"));
}

// Both messages go to the caller, one before the shell and one after it, while the shell's own
// heading is left standing on the local screen.
TEST(SysopKeys, AltJRunsTheShellWhileTheCallerWaits) {
  DoorHarness door;
  door.sysop().press(altKey(kAltJ));
  doorIdle();
  EXPECT_EQ(door.sysop().shellRuns(), 1);
  testing::flushDoor();
  EXPECT_EQ(door.line().sent(),
            "\r\n\r\nThe Sysop has shelled to DOS...\r\n"
            "\r\n\r\nThe Sysop has Returned from DOS, Thanks for Waiting!\r\n\r\n");
  EXPECT_EQ(door.row(2), "Sysop DOS Shell Function:") << "the local screen is not restored";
}

// A terminal that may be the caller's (a call from a drop file, as WWIV runs
// a door on a pseudo-terminal it relays to the caller): every sysop key and
// hot key is dropped, the shell never runs, the status rows never reach it,
// while the ordinary keys still do; the sysop's log hears of it once.
TEST(SysopKeys, NothingOfTheSysopsActsFromATerminalThatMayBeTheCallers) {
  HarnessOptions o;
  o.callersTerminal = true;
  DoorHarness door(o);
  std::vector<std::string> hotKeys;
  doorSetHotKeyHandler([&](const std::string& key) { hotKeys.push_back(key); });
  // Alt-J is pressed twice on purpose: the log must still hold a single line about the shell at
  // the end.
  for (int scan : {kAltJ, kAltH, kAltEquals, kAltMinus, kAltX, kAltR, kAltC, kAltJ})
    door.sysop().press(altKey(scan));
  for (const std::string& key : {kKeyF10, kKeyF1, kKeyF2}) door.sysop().press(key);
  door.sysop().press("k");
  std::string key;
  EXPECT_FALSE(door.runUntilReturn([&] { key = doorGetKey(); })) << "nothing ends the call";
  EXPECT_EQ(key, "k") << "an ordinary key still plays";
  EXPECT_TRUE(hotKeys.empty());
  EXPECT_EQ(door.sysop().shellRuns(), 0);
  EXPECT_TRUE(door.line().dtrCalls().empty()) << "no hang-up";
  EXPECT_EQ(doorMinutesLeft(), 20) << "no minutes given or taken";
  testing::flushDoor();
  EXPECT_FALSE(contains(door.line().sent(), "shelled to DOS"));
  EXPECT_TRUE(contains(door.row(25), "20 min.")) << "the local screen keeps the status";
  // lastPresented is what was sent to the sysop's terminal, whereas door.row reads the local
  // screen. The status may be in the second but must leave rows 24 and 25 of the first as default
  // cells.
  for (int row : {24, 25}) {
    for (int column = 1; column <= kScreenColumns; ++column)
      ASSERT_EQ(door.sysop().lastPresented().at(row, column), Cell{}) << row << "," << column;
  }
  ASSERT_EQ(door.sysopLog.size(), 2u) << "one line for the shell, one for the other keys";
  EXPECT_TRUE(contains(door.sysopLog[0], "Sysop shell (Alt-J) refused"));
  EXPECT_TRUE(contains(door.sysopLog[1], "Sysop keys ignored"));
}

// Three ways in are tried: a print, a poll, and a key wait already under way when F1 arrives at
// second 3. The wait must go on after the handler and return the caller's "k", not the function
// key.
TEST(HotKeys, LocalFunctionKeysReachTheGameAtAnyPrintOrPoll) {
  DoorHarness door;
  std::vector<std::string> seen;
  doorSetHotKeyHandler([&](const std::string& key) { seen.push_back(key); });
  door.sysop().press(kKeyF10);
  doorPrint("x");
  door.sysop().press(kKeyF2);
  doorPollKey();
  door.sysop().pressAt(3, kKeyF1);
  door.line().typeAt(4, "k");
  EXPECT_EQ(doorGetKey(), "k");
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyF10, kKeyF2, kKeyF1}));
}

// The handler runs before doorPrint finishes, and doorReturnToBbs does not come back to it, so the
// line that counts the print is never reached.
TEST(HotKeys, AHandlerCanEndTheCallBetweenTwoSteps) {
  DoorHarness door;
  doorSetHotKeyHandler([](const std::string& key) {
    if (key == kKeyF1) doorReturnToBbs();
  });
  door.sysop().press(kKeyF1);
  int printed = 0;
  EXPECT_TRUE(door.runUntilReturn([&] {
    doorPrint("a");
    ++printed;
  }));
  EXPECT_EQ(printed, 0);
}

// The handler is entered for F10, and a second F10 pressed inside it is handed to doorGetKey as
// plain input. F1 then enters the handler again, nested within the first run, and leaves at the
// early return, so seen holds F10 and F1 once each.
TEST(HotKeys, AKeyDoesNotInterruptItsOwnHandlerButTheOthersDo) {
  DoorHarness door;
  std::vector<std::string> seen;
  doorSetHotKeyHandler([&](const std::string& key) {
    seen.push_back(key);
    if (key != kKeyF10) return;
    door.sysop().press(kKeyF10);
    EXPECT_EQ(doorGetKey(), kKeyF10) << "inside the chat F10 is an ordinary key";
    door.sysop().press(kKeyF1);
    doorPrint("chat");
  });
  door.sysop().press(kKeyF10);
  doorPrint("x");
  EXPECT_EQ(seen, (std::vector<std::string>{kKeyF10, kKeyF1}));
}

// The exception leaves the handler without a normal return, so the mark that keeps a key from
// interrupting its own handler has to be cleared on that path too. Otherwise the second round
// would neither throw nor raise the count to 2.
TEST(HotKeys, AHandlerThatResumesTheGameLeavesItsKeyArmed) {
  DoorHarness door;
  int chats = 0;
  doorSetHotKeyHandler([&](const std::string&) {
    ++chats;
    throw ChatResume{};
  });
  for (int round = 0; round < 2; ++round) {
    door.sysop().press(kKeyF10);
    EXPECT_THROW(doorPrint("x"), ChatResume);
  }
  EXPECT_EQ(chats, 2);
}

// Whatever the caller sends, no sysop function and no hot key runs.
TEST(Security, TheCallerCannotReachASysopFunction) {
  // Built with an explicit length, since a string made from the literal "\0" would stop at the NUL
  // and be empty.
  const std::string nul(1, '\0');
  // The ESC and the "c" are separate literals because c is a hex digit and would be read as part
  // of the \x1b escape. After a NUL, the characters ; < and D are 59, 60 and 68, the scan codes of
  // F1, F2 and F10.
  const std::vector<std::string> attempts = {
      "\x1bx",
      "\x1bX",
      "\x1br",
      "\x1bh",
      "\x1bj",
      "\x1b-",
      "\x1b=",
      "\x1b"
      "c",  // ESC + letter (Meta)
      "\x1bOP",
      "\x1bOQ",
      "\x1b[11~",
      "\x1b[12~",
      "\x1b[21~",  // xterm F1, F2, F10
      nul + ";",
      nul + "<",
      nul + "D",  // NUL + F-key scan code
      nul + "-",
      nul + "\x13",
      nul + "#",
      nul + "$",
      nul + "\x82",
      nul + "\x83",  // NUL + Alt scans
      "\xf8",
      "\x88",  // high bytes
  };
  for (const std::string& attempt : attempts) {
    SCOPED_TRACE(::testing::PrintToString(attempt));
    DoorHarness door;
    int hotKeys = 0;
    doorSetHotKeyHandler([&](const std::string&) { ++hotKeys; });
    // Each attempt is sent twice, since line input and single key reads are different ways in. The
    // first copy needs the "\r" so that doorInputLine finishes.
    door.line().type(attempt + "\r");
    std::string result;
    int length = 20;
    EXPECT_FALSE(door.runUntilReturn([&] {
      doorInputLine("", result, 7, 0, length);
      door.line().type(attempt);
      // Eight reads are more than the longest attempt, which is five bytes, so no tail of a
      // sequence is left unread.
      for (int i = 0; i < 8; ++i) doorReadKey();
      doorIdle();
    }));
    EXPECT_EQ(hotKeys, 0);
    EXPECT_EQ(door.sysop().shellRuns(), 0);
    EXPECT_EQ(doorMinutesLeft(), 20);
    EXPECT_TRUE(door.line().dtrCalls().empty());
  }
}

// ESC and x arrive as two local key presses and must stay two keys. The three reads then take ESC,
// x and the caller's "k"; if the pair were joined into Alt-X, the call would end instead.
TEST(Security, ALocalEscapeSequenceIsNoAltKeyEither) {
  DoorHarness door;
  for (char c : std::string("\x1bx")) door.sysop().press(std::string(1, c));
  door.line().typeAt(1, "k");
  EXPECT_FALSE(door.runUntilReturn([] {
    for (int i = 0; i < 3; ++i) doorGetKey();
  }));
}

// Without a sysop side the key comes from the line alone, yet printed text must still be recorded
// in the local screen that door.row reads.
TEST(Headless, AStdioDoorHasNoLocalKeysButStillKeepsTheScreen) {
  HarnessOptions o;
  o.withSysop = false;
  DoorHarness door(o);
  door.line().type("y");
  EXPECT_EQ(doorGetKey(), "y");
  doorPrint("seen");
  EXPECT_EQ(door.row(1), "seen");
}

// Column 80 is checked for attribute 27 to show that the bar's colour runs to the right edge,
// beyond the text. A changed caller name is looked for only after doorStatusLine has redrawn the
// row.
TEST(StatusArea, ShowsTheCallerTheLineAndTheBanner) {
  DoorHarness door;
  EXPECT_EQ(door.row(25).substr(0, 11), " Test Pilot");
  EXPECT_EQ(door.row(25).substr(41, 16), "38400 BAUD,N,8,1");
  EXPECT_EQ(door.row(24).substr(0, 7), " Tavrel");
  EXPECT_EQ(door.row(24).substr(65, 14), " (ANSI)  (DOS)");
  EXPECT_EQ(door.cell(24, 80).attribute, 27);
  doorTexts().statusCaller = "Ace of Here";
  doorStatusLine();
  EXPECT_EQ(door.row(25).substr(0, 12), " Ace of Here");
}

// The message covers the caller's name on row 25; doorCls alone has to bring it back, with no call
// to doorStatusLine.
TEST(StatusArea, EveryClearScreenRestoresIt) {
  DoorHarness door;
  doorStatusMessage("passing note");
  doorCls();
  EXPECT_EQ(door.row(25).substr(0, 11), " Test Pilot");
  EXPECT_EQ(door.cell(24, 1).attribute, 27);
}

TEST(StatusArea, MessagesAreCentredOnRow25EvenWithoutAStatusArea) {
  DoorHarness door(withSettings([](DoorSettings& s) { s.windowRows = 25; }));
  EXPECT_FALSE(doorSettings().statusArea);
  doorPrint("\x1b[25;1Hbottom");
  EXPECT_EQ(door.row(25), "bottom") << "the caller's window reaches row 25";
  // The message is 14 characters with its leading blank and starts in column 33, so 32 blanks plus
  // its own make the 33 expected. Column 1 has attribute 27 because the whole row is recoloured,
  // not just the text.
  doorStatusMessage(" Hanging Up...");
  EXPECT_EQ(door.row(25), std::string(33, ' ') + "Hanging Up...");
  EXPECT_EQ(door.cell(25, 1).attribute, 27);
}

// One doorGetKey call covers the whole chat: it opens at second 1, both sides type, the sysop's
// ESC closes it at second 300, and the "k" of second 301 is what the game receives. "hiyo" shows
// that both sides' letters run on in one line, and the final checks that the chat leaves its
// settings as it found them.
TEST(BuiltInChat, SharesALineAndChargesNoTime) {
  DoorHarness door;
  doorSettings().builtInChatBarred = false;
  door.sysop().pressAt(1, altKey(kAltC));
  door.sysop().pressAt(2, "h");
  door.sysop().pressAt(2, "i");
  door.line().typeAt(3, "yo\x1b");  // a caller's ESC does not end it
  door.sysop().pressAt(300, "\x1b");
  door.line().typeAt(301, "k");
  EXPECT_EQ(doorGetKey(), "k");
  const std::string& sent = door.line().sent();
  EXPECT_TRUE(contains(sent, "\f\r\n\r\nSysop Chat Mode Entered...\r\n"));
  EXPECT_TRUE(contains(sent, "Hello Test Pilot, this is the Sysop."));
  EXPECT_TRUE(contains(sent, "hiyo"));
  EXPECT_TRUE(contains(sent, "Sysop Chat Mode Ended."));
  EXPECT_EQ(doorMinutesLeft(), 20) << "five minutes of chat are not charged";
  EXPECT_FALSE(doorSettings().builtInChatBarred);
  EXPECT_TRUE(doorSettings().clockRunning);
}

// The 70 letters fill columns 1 to 70, the blank is at 71 and "wrapping" takes 72 to 79, so "!" is
// the 80th character. The word's 79 - 71 = 8 letters are rubbed out one by one, then it is sent
// again on the next line together with the "!".
TEST(BuiltInChat, WrapsTheLastWordOntoANewLine) {
  DoorHarness door;
  doorSettings().builtInChatBarred = false;
  door.sysop().press(altKey(kAltC));
  const std::string typed = std::string(70, 'a') + " wrapping!";  // the 80th character wraps
  for (char c : typed) door.sysop().pressAt(1, std::string(1, c));
  door.sysop().pressAt(2, "\x1b");
  // A single doorIdle runs the chat from Alt-C to the ESC at second 2, so all the typing has to be
  // queued beforehand.
  doorIdle();
  testing::flushDoor();
  std::string erase;
  for (int i = 0; i < 79 - 71; ++i) erase += "\b \b";  // the blank is at 71
  EXPECT_TRUE(
      contains(door.line().sent(), std::string(70, 'a') + " wrapping" + erase + "\r\nwrapping!"));
}

}  // namespace
}  // namespace tav
