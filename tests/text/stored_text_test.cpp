/*
 * Checks two text filters: storableText, whose result must fit a quoted field, and printableText,
 * which must drop control bytes yet keep CP437 letters.
 */
#include "text/stored_text.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(StoredText, StorableTextFitsAQuotedField) {
  EXPECT_EQ(storableText("Jo \"Ace\"\r\n Bo"), "Jo 'Ace' Bo");
}

TEST(StoredText, PrintableTextDropsWhatATerminalActsOn) {
  struct Case {
    const char* reason;
    // std::string with an explicit length of 11 carries the embedded NUL, where a plain C string
    // would end after "a".
    std::string in, out;
  };
  const Case cases[] = {
      {"escape sequences lose their ESC", "Eve\x1b]0;pwned\x07\x1b[5mName", "Eve]0;pwned[5mName"},
      {"every C0 control and DEL",
       std::string("a\0b\tc\r\nd\x0c\x7f"
                   "e",
                   11),
       "abcde"},
      {"the 8-bit CSI",
       "x\x9b"
       "2Jy",
       "x2Jy"},
      {"CP437 letters stay",
       "J\x81rgen \x8e"
       "dler \x90mile",
       "J\x81rgen \x8e"
       "dler \x90mile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(printableText(c.in), c.out);
  }
}

}  // namespace
}  // namespace tav
