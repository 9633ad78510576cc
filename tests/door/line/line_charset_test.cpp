// The caller's character set: CP437 screens turned into what a UTF-8
// terminal must get, its keys turned back into CP437, and the answer to the
// start-up question read out of what the caller sent.

#include "door/line/line_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"

namespace tav {
namespace {

// Checks both directions of the translation between CP437 and a UTF-8 terminal, then the detection
// that picks a caller's character set. Two helpers carry whole strings through the screen encoder
// and the byte-fed key reader, and the round-trip test joins them. The detection tests find a
// cursor position report among typed keys, turn its column into a character set, and measure a
// report that has not fully arrived.
std::string toUtf8(std::string_view cp437) {
  std::string wire;
  appendUtf8ForCaller(cp437, wire);
  return wire;
}

// The reader keeps state between bytes, so each string gets a new one; a character left unfinished
// at the end yields nothing.
std::string keysFrom(std::string_view typed) {
  Utf8KeyReader reader;
  std::string cp437;
  for (const char byte : typed) reader.feed(byte, cp437);
  return cp437;
}

// Control codes fall into groups: CR, LF, BS, BEL, TAB, NUL and ESC pass through for the terminal
// to act on, a form feed becomes clear and home, and the others tested turn into glyphs, as 0x18
// into U+2191. The NUL case states its length, 6, because a plain literal would end at the NUL.
TEST(CallerUtf8, ScreensKeepTheirControlsAndShowEveryGlyph) {
  struct Case {
    const char* reason;
    std::string cp437;
    std::string wire;
  } cases[] = {
      {"ASCII is the same in both", "Q)uit to My BBS", "Q)uit to My BBS"},
      {"escape sequences pass whole", "\x1b[1;33m\x1b[5;10H\x1b[2J", "\x1b[1;33m\x1b[5;10H\x1b[2J"},
      {"CR, LF, BS, BEL, TAB and NUL act as they do", std::string("\r\n\b\a\t\0", 6),
       std::string("\r\n\b\a\t\0", 6)},
      {"a form feed clears and homes on a VT terminal too", "a\fb", "a\x1b[2J\x1b[Hb"},
      {"the aircraft tags' climb and descent arrows",
       "10\x18"
       "80 10\x17"
       "44",
       "10\u2191"
       "80 10\u21A8"
       "44"},
      {"the radar frame", "\xDA\xC4\xC2\xBF\xB3\xC5\xC0\xC1\xD9", "┌─┬┐│┼└┴┘"},
      {"blocks and shades of the title art", "\xDB\xDC\xDF\xB0\xB1\xB2", "█▄▀░▒▓"},
      {"the other control-range glyphs and DEL", "\x01\x0E\x1A\x1F\x7F", "☺♫→▼⌂"},
      {"letters of 0x80-0xFF", "Ren\x82 \x9C\xE1", "René £ß"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(toUtf8(c.cp437), c.wire);
  }
}

// Every character the door can show and a caller can type comes back as
// the byte it was.
TEST(CallerUtf8, TypedCharactersComeBackAsTheirCp437Byte) {
  // Starts at 0x20 because a glyph below it does not return: 0x18 goes out as an arrow, which
  // reads back as a question mark. The counter is an int, since an 8-bit one could never pass 0xFF
  // and end the loop.
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    SCOPED_TRACE(byte);
    const std::string cp437(1, static_cast<char>(byte));
    EXPECT_EQ(keysFrom(toUtf8(cp437)), cp437);
  }
}

// The overlong E0 80 AF gives one question mark for all three bytes, while C0 and FF can never
// start a character, so C0 AF FF gives three. A letter that cuts a character short is itself kept.
TEST(CallerUtf8, KeysCp437LacksBecomeAQuestionMark) {
  struct Case {
    const char* reason;
    std::string typed;
    std::string cp437;
  } cases[] = {
      {"ASCII and controls pass", "ab\r\x1b[A\b", "ab\r\x1b[A\b"},
      {"é in a name", "Ren\xC3\xA9", "Ren\x82"},
      {"a character CP437 lacks", "\xE2\x82\xAC!", "?!"},
      {"four bytes", "\xF0\x9F\x98\x80x", "?x"},
      {"a control-range glyph reads as no control", "\xE2\x86\x91", "?"},
      {"a stray continuation byte", "\x80z", "?z"},
      {"bytes UTF-8 never uses", "\xC0\xAF\xFF", "???"},
      {"an overlong form", "\xE0\x80\xAF", "?"},
      {"a surrogate", "\xED\xA0\x80", "?"},
      {"a character cut short by another",
       "\xC3"
       "A\xC3\xA9",
       "?A\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(keysFrom(c.typed), c.cp437);
  }
}

TEST(CallerUtf8, ACharacterSplitAcrossReadsWaitsForItsRest) {
  Utf8KeyReader reader;
  std::string cp437;
  reader.feed('\xE2', cp437);
  reader.feed('\x96', cp437);
  EXPECT_EQ(cp437, "");
  reader.feed('\x88', cp437);
  EXPECT_EQ(cp437, "\xDB") << "U+2588 full block";
  reader.feed('\xC3', cp437);
  // Without the reset the pending C3 would come out as a question mark before the a.
  reader.reset();
  reader.feed('a', cp437);
  EXPECT_EQ(cp437,
            "\xDB"
            "a")
      << "a purge forgets the half character";
}

TEST(CallerCharset, NamesTheSysopMayUse) {
  EXPECT_EQ(charsetNamed("cp437"), Charset::cp437);
  EXPECT_EQ(charsetNamed("UTF8"), Charset::utf8);
  EXPECT_EQ(charsetNamed("utf-8"), Charset::utf8);
  EXPECT_EQ(charsetNamed("Auto"), Charset::automatic);
  EXPECT_EQ(charsetNamed(""), std::nullopt);
  EXPECT_EQ(charsetNamed("latin1"), std::nullopt);
}

// The column alone decides, whatever the row: é is two bytes in UTF-8, so from column 1 a UTF-8
// terminal ends at column 2 and a CP437 one at 3. Column 1 also counts as CP437.
TEST(CallerCharset, TheAnswerIsFoundAmongTypedKeys) {
  struct Case {
    const char* reason;
    std::string received;
    bool found;
    std::size_t at, length;
    Charset charset;
  } cases[] = {
      {"a UTF-8 terminal: é took one column", "\x1b[12;2R", true, 0, 7, Charset::utf8},
      {"a CP437 terminal: two columns", "\x1b[1;3R", true, 0, 6, Charset::cp437},
      {"keys typed around it", "ab\x1b[5;2Rc", true, 2, 6, Charset::utf8},
      {"a terminal that ignored the character", "\x1b[5;1R", true, 0, 6, Charset::cp437},
      {"a cursor key is no answer", "\x1b[A\x1b[3;2R", true, 3, 6, Charset::utf8},
      {"no column", "\x1b[5R", false, 0, 0, Charset::cp437},
      {"cut off", "\x1b[5;2", false, 0, 0, Charset::cp437},
      {"nothing", "hello", false, 0, 0, Charset::cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto report = findCursorReport(c.received);
    ASSERT_EQ(report.has_value(), c.found);
    if (!report) continue;
    EXPECT_EQ(report->at, c.at);
    EXPECT_EQ(report->length, c.length);
    EXPECT_EQ(charsetFromReport(*report), c.charset);
  }
}

TEST(CallerCharset, TheStartOfACutOffAnswerIsKnown) {
  // The length runs from the ESC to the end of the input: ESC [ 1 2 ; 3 makes 6.
  EXPECT_EQ(unfinishedReportLength("ab\x1b"), 1u);
  EXPECT_EQ(unfinishedReportLength("ab\x1b["), 2u);
  EXPECT_EQ(unfinishedReportLength("ab\x1b[12;3"), 6u);
  EXPECT_EQ(unfinishedReportLength("ab\x1b[A"), 0u) << "a whole sequence";
  EXPECT_EQ(unfinishedReportLength("abc"), 0u);
}

}  // namespace
}  // namespace tav
