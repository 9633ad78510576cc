// The presenter's diff: exact bytes for the small cases, and whole frames
// rendered into libvterm (a terminal library that is not ours), when it is
// installed, to see that a real terminal ends up showing the local screen.

#include <gtest/gtest.h>

#include <string>

#include "door/screen/emulator.h"
#include "text/cp437.h"

#if __has_include(<vterm.h>)
#include <dlfcn.h>
#include <vterm.h>
// Shows only that the header was there at compile time. The library itself is looked for when the
// tests run, and they are skipped if it cannot be opened.
#define TAV_HAVE_VTERM 1
#endif

namespace tav {
namespace {

// Works on its own copy, so the screen passed in stays as it was and calls can be nested to change
// several cells.
Screen withCell(Screen screen, int row, int column, Cell cell) {
  screen.at(row, column) = cell;
  return screen;
}

TEST(ScreenDiff, SendsOnlyWhatChanged) {
  const Screen blank;
  Screen moved = blank;
  moved.cursorRow = 5, moved.cursorColumn = 10;
  Screen pair = withCell(withCell(blank, 3, 4, {'A', 0x1E}), 3, 5, {'B', 0x1E});
  // These two cells follow each other in reading order but lie on different rows, which is what
  // forces the second move. They share attribute 7, so the colour is sent once.
  Screen wrap = withCell(withCell(blank, 2, 80, {'x', 7}), 3, 1, {'y', 7});
  // Every case starts from the blank screen, whose cursor is at 1,1, so a case that draws must end
  // by moving back there. An attribute splits into text, background and blink: 0x1E is 14 on 1,
  // sent as 93 and 44, while 0x8C is 12 on 0 with the top bit set, sent as 91, 40 and 5.
  struct Case {
    Screen next;
    std::string want;
    const char* why;
  } cases[] = {
      {blank, "", "nothing changed: nothing sent"},
      {moved, "\x1b[5;10H", "only the cursor moved"},
      {withCell(blank, 3, 4, {'A', 0x1E}), "\x1b[3;4H\x1b[0;93;44mA\x1b[1;1H",
       "bright yellow on blue, then the cursor back"},
      {pair, "\x1b[3;4H\x1b[0;93;44mAB\x1b[1;1H", "neighbours: one move and one colour"},
      {withCell(blank, 1, 1, {0xDB, 0x8C}), "\x1b[1;1H\x1b[0;91;40;5m\xe2\x96\x88\x1b[1;1H",
       "blink, bright red, a CP437 block"},
      {wrap, "\x1b[2;80H\x1b[0;37;40mx\x1b[3;1Hy\x1b[1;1H",
       "after the last column the next row is reached by a move, not a wrap"},
      {withCell(blank, 1, 1, {'q', 0x70}), "\x1b[1;1H\x1b[0;30;47mq\x1b[1;1H", "black on white"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(renderScreenDiff(blank, c.next), c.want);
  }
}

// The code point of a CP437 character, read back from its UTF-8 form.
char32_t codePoint(std::uint8_t character) {
  const std::string_view utf8 = cp437ToUtf8(character);
  // The mask is needed where char is signed: 0xE2 would otherwise turn negative and widen to a
  // huge code point.
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(utf8[i] & 0xFF); };
  if (utf8.size() == 1) return byte(0);
  if (utf8.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
  // Three bytes are the longest form a CP437 character needs. For the full block, E2 96 88 gives
  // 0x2000 + 0x580 + 0x08 = 0x2588.
  return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

// Under a locale that is not UTF-8: every character is printable ASCII, and
// a box keeps its shape (straight lines as lines, every joint and corner +).
TEST(ScreenDiff, AsciiStandInsKeepBoxesAndBlocksReadable) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto character = static_cast<std::uint8_t>(byte);
    const char ascii = cp437ToAscii(character);
    EXPECT_TRUE(ascii >= 32 && ascii <= 126);
    const char32_t code = codePoint(character);
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(ascii, static_cast<char>(byte));
    }
    if (code >= 0x2500 && code <= 0x257F) {
      // Only the four straight lines, single and double, keep a direction; anything else in the
      // box drawing range is a joint or a corner.
      const char want = code == 0x2500                     ? '-'
                        : code == 0x2550                   ? '='
                        : code == 0x2502 || code == 0x2551 ? '|'
                                                           : '+';
      EXPECT_EQ(ascii, want) << "box drawing U+" << std::hex << static_cast<unsigned>(code);
    }
    // The full block and the four half blocks. The shades are not listed, so for them only the
    // printable range is checked.
    if (code == 0x2588 || code == 0x2580 || code == 0x2584 || code == 0x258C || code == 0x2590) {
      EXPECT_EQ(ascii, '#') << "a block";
    }
  }
  const Screen blank;
  Screen box = blank;
  for (int column = 1; column <= 4; ++column) box.at(1, column) = Cell{0xCD, 7};
  // The corners replace only the characters of columns 1 and 4 and keep attribute 7, so one colour
  // code covers the whole row.
  box.at(1, 1).character = 0xC9;
  box.at(1, 4).character = 0xBB;
  EXPECT_EQ(renderScreenDiff(blank, box, LocalGlyphs::kAscii),
            "\x1b[1;1H\x1b[0;37;40m+==+\x1b[1;1H");
}

#ifdef TAV_HAVE_VTERM

// libvterm, opened at run time so the test needs nothing at link time.
class VTermFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = dlopen("libvterm.so.0", RTLD_NOW);
    if (!library_) GTEST_SKIP() << "libvterm is not installed";
    load(new_, "vterm_new");
    load(free_, "vterm_free");
    load(setUtf8_, "vterm_set_utf8");
    load(write_, "vterm_input_write");
    load(obtainScreen_, "vterm_obtain_screen");
    load(obtainState_, "vterm_obtain_state");
    load(resetScreen_, "vterm_screen_reset");
    load(getCell_, "vterm_screen_get_cell");
    load(cursor_, "vterm_state_get_cursorpos");
    // The terminal has the same size as the local screen, so each cell has one counterpart and the
    // last column and row are the real edges.
    term_ = new_(kScreenRows, kScreenColumns);
    // The renderer sends characters such as the blocks as UTF-8, which the terminal has to be told
    // to decode.
    setUtf8_(term_, 1);
    screen_ = obtainScreen_(term_);
    resetScreen_(screen_, 1);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when both pointers are still null. The terminal
    // goes before the library, because free_ points into the library's code.
    if (term_) free_(term_);
    if (library_) dlclose(library_);
  }

  template <typename Function>
  void load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library_, name));
    ASSERT_NE(function, nullptr) << name;
  }

  void show(const std::string& bytes) { write_(term_, bytes.data(), bytes.size()); }

  // The reverse of codePoint, likewise limited to three bytes.
  static std::string utf8(uint32_t code) {
    std::string out;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
  }

  // The PC colour of a terminal colour: ANSI index back through the map,
  // the terminal's default as the PC's white on black.
  static int pcColour(const VTermColor& colour, int fallback) {
    // ANSI and PC numbers have red and blue swapped, so 1 becomes 4 and 4 becomes 1. Bright yellow
    // arrives as index 11: the low three bits, 3, map to 6, and the bright bit makes it 14.
    static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
    return kAnsiToPc[colour.indexed.idx & 7] | (colour.indexed.idx & 8);
  }

  void expectShows(const Screen& want) {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        VTermScreenCell cell{};
        // libvterm counts rows and columns from 0, the screen from 1.
        getCell_(screen_, VTermPos{row - 1, column - 1}, &cell);
        const Cell& expected = want.at(row, column);
        // Puts the attribute byte together again: text 14 on background 1 gives 14 | 0x10 = 0x1E,
        // and blink adds 0x80. The fallbacks 7 and 0 stand for a colour left at the terminal's
        // default.
        const int attribute =
            pcColour(cell.fg, 7) | (pcColour(cell.bg, 0) << 4) | (cell.attrs.blink ? 0x80 : 0);
        // A cell that was never written holds code 0 in libvterm and counts as a blank.
        ASSERT_EQ(utf8(cell.chars[0] ? cell.chars[0] : ' '), cp437ToUtf8(expected.character))
            << "character at " << row << "," << column;
        ASSERT_EQ(cell.width, 1) << "width at " << row << "," << column;
        ASSERT_EQ(attribute, expected.attribute) << "attribute at " << row << "," << column;
      }
    }
    VTermPos position{};
    cursor_(obtainState_(term_), &position);
    EXPECT_EQ(position.row + 1, want.cursorRow);
    EXPECT_EQ(position.col + 1, want.cursorColumn);
  }

  void* library_ = nullptr;
  VTerm* term_ = nullptr;
  VTermScreen* screen_ = nullptr;
  // decltype takes the signature from the header without using the function, so no symbol has to
  // be found at link time.
  decltype(&vterm_new) new_ = nullptr;
  decltype(&vterm_free) free_ = nullptr;
  decltype(&vterm_set_utf8) setUtf8_ = nullptr;
  decltype(&vterm_input_write) write_ = nullptr;
  decltype(&vterm_obtain_screen) obtainScreen_ = nullptr;
  decltype(&vterm_obtain_state) obtainState_ = nullptr;
  decltype(&vterm_screen_reset) resetScreen_ = nullptr;
  decltype(&vterm_screen_get_cell) getCell_ = nullptr;
  decltype(&vterm_state_get_cursorpos) cursor_ = nullptr;
};

// Every character and every attribute on a full screen, then a second frame
// that changes every third cell, including the bottom-right corner (which
// must not scroll the terminal).
TEST_F(VTermFixture, TerminalShowsEachFrame) {
  const Screen blank;
  Screen first;
  for (std::size_t i = 0; i < first.cells.size(); ++i)
    first.cells[i] = Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13)};
  first.cursorRow = 12, first.cursorColumn = 40;
  Screen second = first;
  for (std::size_t i = 0; i < second.cells.size(); i += 3)
    second.cells[i] = Cell{static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i * 5)};
  // Set by hand, because steps of three from 0 miss the last cell, index 1999.
  second.at(25, 80) = Cell{'#', 0x1F};
  second.cursorRow = 25, second.cursorColumn = 80;
  show(renderScreenDiff(blank, first));
  expectShows(first);
  // This diff is right only for a terminal that already shows the first frame, so the order of the
  // two calls matters.
  show(renderScreenDiff(first, second));
  expectShows(second);
}

// What the runtime does: the emulator draws a BBS screen, the presenter sends
// the difference, the terminal shows the emulator's screen.
TEST_F(VTermFixture, TerminalShowsWhatTheEmulatorDrew) {
  Emulator emulator;
  emulator.reset(23, true);
  // Copied before anything is fed, as this is the picture the empty terminal starts from.
  const Screen blank = emulator.screen();
  emulator.feed(
      "\x1b[2J\x1b[1;33;44m\xc9\xcd\xcd\xbb\x1b[0m Radar\r\n\x1b[5;70H\x1b[5;31mBlink\x16\x01\x2f");
  // An AVATAR repeat draws 0xB1 fifteen times, and the final line feed on row 23, the window's
  // last, scrolls the window. The diff is taken after that scroll.
  emulator.feed("\x19\xb1\x0f\x1b[23;1H\x1b[0mlast line\n");
  show(renderScreenDiff(blank, emulator.screen()));
  expectShows(emulator.screen());
}

#endif

}  // namespace
}  // namespace tav
