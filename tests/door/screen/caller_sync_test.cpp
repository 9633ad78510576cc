// Compact redraws byte for byte: the colour codes between any two
// attributes, the cheapest motion to a changed cell, AVATAR's codes, and
// random changes of cells that must leave the caller showing the wanted
// screen on terminals that differ where terminals do (a back-space that
// blanks what it passes, or one that leaves it).

#include "door/screen/caller_sync.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "door/screen/caller_codes.h"
#include "door/screen/emulator.h"

namespace tav {
namespace {

// Holds the bracket as well as ESC, so a case adds just the parameters and the final letter.
const std::string kEsc = "\x1b[";
// AVATAR's set-attribute command, 0x16 0x01, followed by attribute 7.
const std::string kAvatarGrey = "\x16\x01\x07";

// The first differing cell of rows 1..rows, or the cursor; empty when the
// caller shows `want` (a full-height window's last cell is never drawn).
std::string differences(const Screen& want, const Screen& shown, int rows) {
  // Goes row by row and stops at the first mismatch, so a failure names one place instead of
  // listing a whole screen.
  for (int row = 1; row <= rows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (row == kScreenRows && column == kScreenColumns) continue;
      if (!looksTheSame(want.at(row, column), shown.at(row, column)))
        return "row " + std::to_string(row) + " column " + std::to_string(column);
    }
  // Reached only when the cells agree; a wrong cell therefore hides a wrong cursor. The position
  // reported is the terminal's, not the wanted one.
  if (want.cursorRow != shown.cursorRow || want.cursorColumn != shown.cursorColumn)
    return "cursor " + std::to_string(shown.cursorRow) + "," + std::to_string(shown.cursorColumn);
  return {};
}

// The same bytes for a terminal whose back-space only moves the cursor, as
// most do (the model's blanks the cell it lands on): each BS becomes the
// one-cell move left, AVATAR's command parameters passed over whole.
std::string withKeepingBackspaces(std::string_view bytes, CallerCodes codes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Length of the code starting at i; one byte unless an AVATAR command is recognised below.
    std::size_t length = 1;
    // Set attribute takes one parameter (3 bytes), the absolute move takes row and column (4), and
    // the other commands take none (2). A parameter can equal a back-space: in 0x16 0x08 0x05 0x08
    // the last byte is column 8 and must not be rewritten.
    if (codes == CallerCodes::avatar && bytes[i] == '\x16' && i + 1 < bytes.size())
      length = bytes[i + 1] == '\x01' ? 3 : bytes[i + 1] == '\x08' ? 4 : 2;
    // A repeat is 0x19, the character and the count, and a count of 8 would otherwise pass for a
    // back-space.
    if (codes == CallerCodes::avatar && bytes[i] == '\x19') length = 3;
    if (length == 1 && bytes[i] == '\b') {
      out += codes == CallerCodes::ansi ? kEsc + "D" : std::string("\x16\x05");
      continue;
    }
    out += bytes.substr(i, length);
    // The loop's own ++i steps over the last byte of the code. If the string ends inside a code,
    // substr copies what is there and the loop stops.
    i += length - 1;
  }
  return out;
}

TEST(CallerColourCodes, SetOnlyWhatDiffersOrResetWhenShorter) {
  // Attributes hold the foreground in bits 0-2, bright in 0x08, the background in 0x70 and blink
  // in 0x80. Bright and blink are dropped by a reset, after which whatever should remain is set
  // again: from 0x8C to 0x0C the code is 0;1;31. Going from 0x04 to 0x07, the bare reset takes 3
  // bytes where 37 would take 5.
  struct Case {
    CallerCodes codes;
    std::uint8_t from, to;
    std::string want;
    const char* why;
  } cases[] = {
      {CallerCodes::ansi, 0x07, 0x07, "", "the same colour: nothing"},
      {CallerCodes::ansi, 0x07, 0x04, kEsc + "31m", "a foreground alone"},
      {CallerCodes::ansi, 0x04, 0x07, kEsc + "m", "a reset is shorter than 37"},
      {CallerCodes::ansi, 0x30, 0x07, kEsc + "m", "a reset is shorter than 37;40"},
      {CallerCodes::ansi, 0x02, 0x0A, kEsc + "1m", "bright on alone"},
      {CallerCodes::ansi, 0x0A, 0x0E, kEsc + "33m", "bright stays on"},
      {CallerCodes::ansi, 0x0E, 0x04, kEsc + "0;31m", "bright off takes a reset"},
      {CallerCodes::ansi, 0x8C, 0x0C, kEsc + "0;1;31m", "blink off takes a reset"},
      {CallerCodes::ansi, 0x07, 0x1F, kEsc + "1;44m", "white on blue from grey"},
      {CallerCodes::ansi, 0x07, 0x8C, kEsc + "1;5;31m", "bright, blink and a colour"},
      {CallerCodes::ansi, 0x47, 0x40, kEsc + "30m", "a foreground on a kept background"},
      {CallerCodes::avatar, 0x07, 0x1E, "\x16\x01\x1e", "AVATAR sets the attribute"},
      {CallerCodes::avatar, 0x1E, 0x1E, "", "AVATAR, the same colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string out;
    // `out` starts empty, so the returned count has to equal its whole size.
    EXPECT_EQ(colourCode(c.codes, c.from, c.to, &out), c.want.size());
    EXPECT_EQ(out, c.want);
  }
}

TEST(CallerColourCodes, EveryAttributeReachesEveryOther) {
  for (const CallerCodes codes : {CallerCodes::ansi, CallerCodes::avatar}) {
    for (int from = 0; from < 256; ++from) {
      for (int to = 0; to < 256; ++to) {
        Emulator terminal;
        terminal.reset(kScreenRows, codes == CallerCodes::avatar);
        std::string bytes;
        // Brings the terminal from its starting attribute, 7, to `from`. For 7 to 7 nothing is
        // sent at all, so the test also relies on the emulator's reset leaving attribute 7.
        colourCode(codes, 7, static_cast<std::uint8_t>(from), &bytes);
        // Marks where the tested code begins, so that its returned length can be compared without
        // the bytes that set up `from`.
        const std::size_t setUp = bytes.size();
        const std::size_t length = colourCode(codes, static_cast<std::uint8_t>(from),
                                              static_cast<std::uint8_t>(to), &bytes);
        terminal.feed(bytes);
        ASSERT_EQ(terminal.attribute(), to) << "from " << from;
        ASSERT_EQ(bytes.size() - setUp, length) << "the count is what is sent";
      }
    }
  }
}

// A screen of blanks with the cursor at 5,10, then the same with a few
// cells changed: the bytes of the second update.
struct Change {
  // Both count from 1, as Screen::at does.
  int row, column;
  Cell cell;
};

// The sync works against what it last sent, so a first update makes `before` and the cursor at
// 5,10 known to it. The second then holds only the codes for `after` and for the final cursor. An
// empty `after` tests a cursor move alone.
std::string secondUpdate(CallerCodes codes, const std::vector<Change>& before,
                         const std::vector<Change>& after, int cursorRow, int cursorColumn,
                         int windowRows = 23) {
  Screen first;
  for (const Change& c : before) first.at(c.row, c.column) = c.cell;
  first.cursorRow = 5, first.cursorColumn = 10;
  CallerScreenSync sync;
  sync.reset(windowRows, codes);
  std::string bytes;
  sync.update(first, bytes);
  // Starts from a copy, so nothing but the listed cells and the cursor differs between the two
  // updates.
  Screen second = first;
  for (const Change& c : after) second.at(c.row, c.column) = c.cell;
  second.cursorRow = cursorRow, second.cursorColumn = cursorColumn;
  // Drops the first redraw, leaving the second update's bytes as the result.
  bytes.clear();
  sync.update(second, bytes);
  return bytes;
}

TEST(CallerScreenSync, TakesTheCheapestMotionToEachCell) {
  const Cell x{'x', 7}, a{'a', 7};
  const CallerCodes ansi = CallerCodes::ansi, avatar = CallerCodes::avatar;
  // Motions start from 5,10 and are judged by byte count. Moving from there to 20,70 takes 8 bytes
  // as an absolute move, against 10 for 15 down and 60 right. Ties are fixed by the table too:
  // four line feeds win over the 4-byte cursor down, but cursor back wins over four back-spaces,
  // and the absolute move to row 8 wins over three line feeds and a return.
  struct Case {
    CallerCodes codes;
    std::vector<Change> before, after;
    // Mostly the cell right after the last one drawn, where the cursor already stands, so that no
    // closing move is added to `want`.
    int cursorRow, cursorColumn;
    std::string want;
    const char* why;
  } cases[] = {
      {ansi, {}, {{6, 10, x}}, 6, 11, "\nx", "one row down: a line feed"},
      {ansi, {}, {{9, 10, x}}, 9, 11, "\n\n\n\nx", "four rows down: line feeds, as short"},
      {ansi, {}, {{20, 10, x}}, 20, 11, kEsc + "15Bx", "far down: cursor down"},
      {ansi, {}, {{2, 10, x}}, 2, 11, kEsc + "3Ax", "up: cursor up"},
      {ansi, {}, {{5, 8, x}}, 5, 9, "\b\bx", "two back over blanks: back-spaces"},
      {ansi, {}, {{5, 7, x}}, 5, 8, "\b\b\bx", "three back: back-spaces"},
      {ansi, {}, {{5, 6, x}}, 5, 7, kEsc + "4Dx", "four back: cursor back, as short"},
      {ansi, {}, {{5, 5, x}}, 5, 6, kEsc + "5Dx", "five back: cursor back"},
      {ansi,
       {{5, 9, a}},
       {{5, 8, x}},
       5,
       9,
       kEsc + "2Dx",
       "no back-space over a character it might blank"},
      {ansi, {}, {}, 5, 8, "\b\b", "the cursor alone, back over blanks"},
      {ansi, {{5, 8, a}}, {}, 5, 8, kEsc + "2D", "the cursor alone, back onto a character"},
      {ansi, {}, {{5, 1, x}}, 5, 2, "\rx", "to the first column: a carriage return"},
      {ansi, {}, {{5, 2, x}}, 5, 3, "\r x", "the second column: a return and a blank again"},
      {ansi, {}, {{5, 13, x}}, 5, 14, "   x", "three forward: the blanks again"},
      {ansi,
       {{5, 10, a}, {5, 11, a}},
       {{5, 13, x}},
       5,
       14,
       "aa x",
       "forward over characters in the colour drawn"},
      {ansi, {}, {{5, 30, x}}, 5, 31, kEsc + "20Cx", "far forward: cursor forward"},
      {ansi, {}, {{6, 8, x}}, 6, 9, "\n\b\bx", "down and back"},
      {ansi, {}, {{20, 70, x}}, 20, 71, kEsc + "20;70Hx", "far both ways: an absolute move"},
      {ansi, {}, {{1, 1, x}}, 1, 2, kEsc + "Hx", "home"},
      {ansi, {}, {{7, 1, x}}, 7, 2, "\n\n\rx", "line feeds and a return"},
      {ansi, {}, {{8, 1, x}}, 8, 2, kEsc + "8Hx", "three line feeds and a return: no shorter"},
      {ansi,
       {},
       {{5, 12, {'x', 0x0E}}, {5, 13, {'y', 0x04}}},
       5,
       14,
       "  " + kEsc + "1;33mx" + kEsc + "0;31my",
       "bright yellow, then red"},
      {ansi,
       {},
       {{3, 80, x}, {4, 1, {'y', 7}}},
       4,
       2,
       kEsc + "3;80Hx" + kEsc + "4Hy",
       "after the last column the next move is absolute"},
      // An AVATAR terminal clears the screen in cyan (3), so grey is set.
      {avatar,
       {},
       {{5, 12, x}, {5, 13, x}, {5, 14, x}, {5, 15, x}, {5, 16, x}},
       5,
       17,
       "  " + kAvatarGrey + "\x19x\x05",
       "AVATAR repeats a character"},
      {avatar,
       {},
       {{5, 12, x}, {5, 13, x}, {5, 14, x}},
       5,
       15,
       "  " + kAvatarGrey + "xxx",
       "three are sent as they are"},
      {avatar,
       {{5, 14, x}},
       {{5, 12, x}, {5, 13, x}, {5, 15, x}, {5, 16, x}},
       5,
       17,
       "  \x19x\x05",
       "the repeat runs over an unchanged one"},
      {avatar,
       {},
       {{20, 70, x}},
       20,
       71,
       "\x16\x08\x14\x46" + kAvatarGrey + "x",
       "AVATAR's absolute move"},
      {avatar, {}, {{4, 10, x}}, 4, 11, "\x16\x03" + kAvatarGrey + "x", "AVATAR's one row up"},
      {avatar,
       {},
       {{3, 10, x}},
       3,
       11,
       "\x16\x08\x03\x0a" + kAvatarGrey + "x",
       "two up: absolute, as short"},
      {avatar, {}, {{5, 12, {'x', 0x1E}}}, 5, 13, "  \x16\x01\x1ex", "AVATAR's colour"},
      {avatar, {}, {{5, 8, x}}, 5, 9, "\b\b" + kAvatarGrey + "x", "AVATAR back-spaces over blanks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(secondUpdate(c.codes, c.before, c.after, c.cursorRow, c.cursorColumn), c.want);
  }
}

// A character written in the last column of the last row can make a terminal scroll, which would
// shift the whole screen. With a window of 25 rows, four cells change but three are sent, followed
// by the move home.
TEST(CallerScreenSync, NeverWritesTheCellThatWouldScroll) {
  std::vector<Change> after;
  for (int column = 77; column <= kScreenColumns; ++column)
    after.push_back({kScreenRows, column, {'z', 7}});
  const std::string bytes = secondUpdate(CallerCodes::ansi, {}, after, 1, 1, kScreenRows);
  EXPECT_EQ(bytes, kEsc + "25;77Hzzz" + kEsc + "H") << "column 80 of row 25 is left";
}

// Random scattered cells and short runs in a few colours, blanks of other
// backgrounds and repeated characters among them: after every update both
// kinds of terminal show the wanted screen, for ANSI and AVATAR, with a
// window of 23 rows and one of the whole screen.
TEST(CallerScreenSync, RandomChangesLeaveEveryTerminalShowingTheWantedScreen) {
  // Nine colours, matching below(9) where one is picked; a longer list needs that number changed
  // too. Blink, a grey background and black on black are among them.
  constexpr std::uint8_t kColours[] = {0x07, 0x0E, 0x0A, 0x04, 0x1F, 0x8C, 0x70, 0x00, 0x17};
  for (const CallerCodes codes : {CallerCodes::ansi, CallerCodes::avatar}) {
    for (const int rows : {23, kScreenRows}) {
      for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE((codes == CallerCodes::ansi ? "ANSI, " : "AVATAR, ") + std::to_string(rows) +
                     " rows, seed " + std::to_string(seed));
        // A fixed seed makes a failure repeatable. Adding or removing a draw anywhere below
        // changes the later screens of that seed.
        std::mt19937 random(seed);
        const auto below = [&random](int n) {
          // Gives 0 to n - 1, so n must be above zero; callers add 1 where they need a row or
          // column.
          return static_cast<int>(random() % static_cast<unsigned>(n));
        };
        // Kept through all 30 updates, as are both terminals, so a wrong belief about the caller's
        // screen left by one update can show up in a later one.
        CallerScreenSync sync;
        sync.reset(rows, codes);
        Emulator blanking, keeping;
        // One row more than the window where there is room: with 23 rows the terminal has 24, so
        // moving down from row 23 does not scroll it. The full screen stays at 25.
        for (Emulator* terminal : {&blanking, &keeping})
          terminal->reset(std::min(rows + 1, kScreenRows), codes == CallerCodes::avatar);
        Screen want;
        for (int update = 0; update < 30; ++update) {
          // From 0 to 24 runs; with none, the update has only the cursor to move.
          for (int run = below(25); run > 0; --run) {
            const int row = 1 + below(rows), column = 1 + below(kScreenColumns);
            const std::uint8_t colour = kColours[below(9)];
            // Blank two times in three, otherwise A, B or C, so that coloured blanks and repeats
            // turn up often.
            const std::uint8_t character =
                static_cast<std::uint8_t>(below(3) ? ' ' : 'A' + below(3));
            // The end is drawn again at each step, so a run has at least one cell and at most
            // nine, and stops at column 80. About one cell in four becomes 'a', which breaks up
            // the repeats.
            for (int c = column; c < std::min(column + 1 + below(9), kScreenColumns + 1); ++c)
              want.at(row, c) = Cell{below(4) ? character : static_cast<std::uint8_t>('a'), colour};
          }
          want.cursorRow = 1 + below(rows);
          want.cursorColumn = 1 + below(kScreenColumns);
          std::string bytes;
          sync.update(want, bytes);
          blanking.feed(bytes);
          // The same update with its back-spaces replaced. If the sync backed over a character
          // without redrawing it, the blanking terminal would lose that character while this one
          // kept it.
          keeping.feed(withKeepingBackspaces(bytes, codes));
          ASSERT_EQ(differences(want, blanking.screen(), rows), "") << "update " << update;
          ASSERT_EQ(differences(want, keeping.screen(), rows), "") << "update " << update;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tav
