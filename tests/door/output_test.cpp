// What each output operation sends the caller, byte for byte, at the three
// terminal levels, and what it leaves on the local screen.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/door_harness.h"
#include "support/door_peek.h"

namespace tav {
namespace {

using testing::DoorHarness;
using testing::HarnessOptions;

// Later constants are built from earlier ones, and initialisation within a file follows definition
// order, so ESC has to stay above RESET and BRIGHT.
const std::string ESC = "\x1b";
const std::string RESET = ESC + "[0m";
const std::string BRIGHT = ESC + "[1m";
const std::string CRLF = "\r\n";

// Each int is narrowed to one char, so values must fit in a byte: avatar({22, 1, 27}) gives the
// bytes 0x16 0x01 0x1B. Appending char by char also keeps a zero byte, which a C string would end
// at.
std::string avatar(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// The tables use 0 for a plain terminal, 1 for ANSI and 2 for AVATAR; the other options keep their
// defaults.
HarnessOptions level(int graphics) {
  HarnessOptions o;
  o.graphics = graphics;
  return o;
}

// Runs `action` on a fresh call and returns what reached the caller.
std::string sentBy(DoorHarness& door, const std::function<void()>& action) {
  // Pushes out what the set-up still holds back before the record is cleared; otherwise those
  // bytes would be counted as the action's.
  testing::flushDoor();
  door.line().clearSent();
  action();
  // Prints are held until a flush or a wait, so without this the action's bytes would be missing
  // from sent().
  testing::flushDoor();
  return door.line().sent();
}

// The bytes of `setUp` are not part of `expected`; it only brings the colour or cursor to the
// state from which `action` is measured.
struct OutputCase {
  const char* reason;
  int graphics;
  std::function<void()> setUp;
  std::function<void()> action;
  std::string expected;
};

TEST(DoorOutput, SendsTheCodesOfEachTerminalLevel) {
  // Exactly 20 characters, which the centring cases count on: the text starts in column 30 with
  // ANSI (29 steps right from column 1) and AVATAR, but after 30 blanks, in column 31, on a plain
  // terminal.
  const std::string text20 = "Twenty characters!!!";
  // doorColor takes PC colour numbers, while ANSI orders its colours differently: PC 4 is red,
  // sent as 41 for a background. AVATAR sends background * 16 + foreground, so 11 on 1 is 27. An
  // ANSI call starts at 7 on 0, which is why doorColor(7, 4) sends the background alone.
  const OutputCase cases[] = {
      {"a reset turns the background black, so it is sent again", 1, [] { doorColor(15, 1); },
       [] { doorColor(7, 1); }, RESET + ESC + "[37m" + ESC + "[44m"},
      {"dim to bright adds the bright text", 1, [] {}, [] { doorColor(14, 0); },
       BRIGHT + ESC + "[33m"},
      {"dark grey, colour 8, is the first bright one", 1, [] {}, [] { doorColor(8, 0); },
       BRIGHT + ESC + "[30m"},
      {"only the background differs", 1, [] {}, [] { doorColor(7, 4); }, ESC + "[41m"},
      {"bright to bright needs no bright text", 1, [] { doorColor(15, 0); },
       [] { doorColor(11, 0); }, ESC + "[36m"},
      {"a reset to black needs no background text", 1, [] { doorColor(12, 0); },
       [] { doorColor(2, 0); }, RESET + ESC + "[32m"},
      {"the current colours send nothing (ANSI)", 1, [] { doorColor(3, 1); },
       [] { doorColor(3, 1); }, ""},
      {"AVATAR sets the attribute in one code", 2, [] {}, [] { doorColor(11, 1); },
       avatar({22, 1, 27})},
      {"after the start-up form feed the colour is 3 on 0 (AVATAR)", 2, [] {},
       [] { doorColor(3, 0); }, ""},
      {"a plain terminal gets no colour", 0, [] {}, [] { doorColor(14, 1); }, ""},
      {"ANSI cursor position", 1, [] {}, [] { doorLocate(5, 10); }, ESC + "[5;10H"},
      {"AVATAR cursor position", 2, [] {}, [] { doorLocate(5, 10); }, avatar({22, 8, 5, 10})},
      {"a plain terminal moves down with line ends, right with blanks", 0, [] {},
       [] { doorLocate(3, 4); }, CRLF + CRLF + "   "},
      {"a plain terminal never moves back", 0, [] { doorPrint("abcdef"); },
       [] { doorLocate(1, 3); }, ""},
      {"ANSI centring moves right from column 1", 1, [] {}, [&] { doorPrint(doorCenter(text20)); },
       ESC + "[29C" + text20},
      {"AVATAR centring places the text on the current row", 2, [] { doorLocate(4, 1); },
       [&] { doorPrint(doorCenter(text20)); }, avatar({22, 8, 4, 30}) + text20},
      {"plain centring starts a fresh line", 0, [] {}, [&] { doorPrint(doorCenter(text20)); },
       "\r" + std::string(30, ' ') + text20},
      {"ANSI clear screen", 1, [] {}, [] { doorCls(); }, RESET + ESC + "[2J" + ESC + "[H"},
      {"AVATAR clear screen is a form feed", 2, [] {}, [] { doorCls(); }, "\f"},
      {"plain clear screen is a form feed", 0, [] {}, [] { doorCls(); }, "\f"},
      {"a print line ends in CR LF", 0, [] {}, [] { doorPrintLine("Hi"); }, "Hi" + CRLF},
      {"no line ends for zero or less", 1, [] {},
       [] {
         doorNewLines(0);
         doorNewLines(-2);
       },
       ""},
      {"backspaces erase", 1, [] {}, [] { doorBackspaces(2); }, "\b \b\b \b"},
      {"the bell goes to the caller", 1, [] {}, [] { doorBeep(); }, "\a"},
      {"a remote print is not drawn, but sent", 1, [] {}, [] { doorRemotePrint("x"); }, "x"},
      {"a local print is not sent", 1, [] {}, [] { doorLocalPrint("x"); }, ""},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new harness for each case, so colour and cursor left by one case can't change the bytes of
    // the next.
    DoorHarness door(level(c.graphics));
    c.setUp();
    EXPECT_EQ(sentBy(door, c.action), c.expected);
  }
}

TEST(DoorOutput, ColourReachesTheLocalScreenOnlyThroughThePrintedCodes) {
  DoorHarness ansi(level(1));
  doorColor(11, 1);
  doorPrint("A");
  // 0x1B is background 1 in the high half and foreground 11 in the low half.
  EXPECT_EQ(ansi.cell(1, 1).attribute, 0x1B);

  DoorHarness plain(level(0));
  // Read before the colour call, since the test asks for no change rather than for a particular
  // attribute.
  const auto before = testing::localScreen().at(1, 1).attribute;
  doorColor(11, 1);
  doorPrint("A");
  EXPECT_EQ(plain.cell(1, 1).attribute, before) << "no code was sent, so nothing changed";
}

TEST(DoorOutput, BeepAndRemotePrintLeaveTheLocalScreenAlone) {
  DoorHarness door;
  // A copy, taken before the calls, and compared by cells alone: the cursor is not judged here.
  const Screen before = door.screen();
  doorBeep();
  doorRemotePrint("hidden");
  EXPECT_TRUE(before.cells == testing::localScreen().cells);
}

TEST(DoorOutput, PrintsReachTheLocalScreenAndLocalPlaySendsNothing) {
  HarnessOptions o;
  o.local = true;
  DoorHarness door(o);
  doorLocate(3, 5);
  doorPrint("Radar");
  // Column 5 leaves four blanks ahead of the text.
  EXPECT_EQ(door.row(3), "    Radar");
  EXPECT_TRUE(testing::playsLocally());
}

TEST(DoorOutput, AFullRedrawReachesTheLineInOneWrite) {
  DoorHarness door;
  const int before = door.line().writeCalls();
  // Rows of 79 leave the last column free, and row % 16 gives each row another colour than the row
  // above (row 16 becomes 0), so the redraw mixes moves, colours and text.
  for (int row = 1; row <= 23; ++row) {
    doorLocate(row, 1);
    doorColor(row % 16, 0);
    doorPrint(std::string(79, '.'));
  }
  EXPECT_EQ(door.line().writeCalls(), before) << "printing never writes by itself";
  EXPECT_FALSE(door.line().unflushed().empty());
  const int shown = door.sysop().presented();
  // Gives the key wait something to end on; the held output goes out in that wait.
  door.line().typeAt(1, "x");
  doorGetKey();
  EXPECT_EQ(door.line().writeCalls(), before + 1);
  EXPECT_GT(door.sysop().presented(), shown) << "the sysop sees the screen at the wait";
  EXPECT_TRUE(door.sysop().lastPresented().cells == testing::localScreen().cells);
}

TEST(DoorOutput, APrintAfterTheTimeLimitEndsTheCall) {
  HarnessOptions o;
  o.minutes = 1;
  DoorHarness door(o);
  // Two seconds past the limit of 60.
  door.clock.advanceSeconds(62);
  bool printed = false;
  EXPECT_TRUE(door.runUntilReturn([&] {
    doorPrint("late");
    // Reached only if doorPrint comes back, so the flag staying false shows that the print itself
    // ended the call.
    printed = true;
  }));
  EXPECT_FALSE(printed);
  EXPECT_NE(door.line().sent().find("**** Time Limit Exceeded. Call Back Tomorrow ****"),
            std::string::npos);
}

}  // namespace
}  // namespace tav
