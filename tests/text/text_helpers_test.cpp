/*
 * Pins down the small string helpers with tables of inputs and exact results, mostly at the edges:
 * empty text, blanks only, bytes above 127, a count of zero or less. Each table row carries a
 * reason that SCOPED_TRACE prints when the row fails. The tests share no state and can run in any
 * order.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(HelpersTest, ProperCase) {
  struct Case {
    const char* in;
    const char* out;
    const char* why;
  };
  // Every word start is raised and the rest lowered, and a word starts after a blank, apostrophe,
  // hyphen or full stop. The CP437 byte \x8e counts as no word start, so the b after it stays
  // small.
  const Case cases[] = {
      {"o'brien-smith", "O'Brien-Smith", "apostrophe and hyphen start words"},
      {"JOHN Q. PUBLIC", "John Q. Public", "upper case is lowered first"},
      {"st.louis", "St.Louis", "a full stop starts a word"},
      {"", "", "empty stays empty"},
      {"  two", "  Two", "leading blanks"},
      {"\x8e"
       "bc",
       "\x8e"
       "bc",
       "bytes above 127 are left alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(properCase(c.in), c.out);
  }
}

TEST(HelpersTest, UpperCaseTouchesOnlyAsciiLetters) {
  // Key texts with a NUL and CP437 bytes above 127 must come through as they are.
  EXPECT_EQ(upperCase(std::string("setup \0h\x84z-9", 10)), std::string("SETUP \0H\x84Z-9", 10));
  EXPECT_EQ(upperCase(""), "");
}

// The last two values are the ends of the signed 16-bit range. The text has no leading blank and
// no plus sign.
TEST(HelpersTest, NumText) {
  EXPECT_EQ(numberText(0), "0");
  EXPECT_EQ(numberText(45), "45");
  EXPECT_EQ(numberText(-32768), "-32768");
  EXPECT_EQ(numberText(32767), "32767");
}

TEST(HelpersTest, Trim) {
  struct Case {
    const char* text;
    const char* blanks;
    const char* both;
    const char* right;
    const char* why;
  };
  // The blanks argument is a set of characters, not a sequence. With " " alone, "\tYes " loses its
  // last space, but the tab stops the trimming on the left.
  const Case cases[] = {
      {" \tSETUP \t", " \t", "SETUP", " \tSETUP", "spaces and tabs on both sides"},
      {"  a b  ", " \t", "a b", "  a b", "blanks inside stay"},
      {" \t ", " \t", "", "", "nothing but blanks"},
      {"", " \t", "", "", "empty"},
      {"\tYes ", " ", "\tYes", "\tYes", "only the blanks asked for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(trim(c.text, c.blanks), c.both);
    EXPECT_EQ(trimRight(c.text, c.blanks), c.right);
  }
  EXPECT_EQ(trim(" x\t"), "x") << "spaces and tabs unless told";
}

TEST(HelpersTest, Split) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* text;
    // An upper limit, not a promise: "ONE" with a count of 3 gives one word, so the size of the
    // result has to be looked at before indexing.
    int count;
    Words words;
    const char* why;
  };
  // Empty words are kept in the middle but not at the end. "A  B" gives three words with an empty
  // one between, while "A B " has nothing left after its second delimiter and gives two.
  const Case cases[] = {
      {"DOOR 2400 1", 3, {"DOOR", "2400", "1"}, "the remainder is the last word"},
      {"DOOR 2400 1 extra", 3, {"DOOR", "2400", "1"}, "no more than count words"},
      {"A  B", 3, {"A", "", "B"}, "two delimiters give an empty word"},
      {"A B ", 3, {"A", "B"}, "an empty remainder is no word"},
      {"", 3, {}, "empty text"},
      {"ONE", 3, {"ONE"}, "no delimiter"},
      {"A B", 0, {}, "count zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(splitWords(c.text, c.count, ' '), c.words);
  }
}

// A width worked out as negative is no room: a screen row that has none
// gets no blanks (not a length_error from a huge size).
TEST(Repeated, ACountOfZeroOrLessGivesNothing) {
  EXPECT_EQ(repeated('-', 3), "---");
  EXPECT_EQ(repeated('-', 0), "");
  EXPECT_EQ(repeated('-', -5), "");
}

}  // namespace
}  // namespace tav
