/*
 * Runs raw CP437 names through htmlText and compares the escaped UTF-8 byte for byte, then parses
 * a whole page made from htmlPageStart, a body and htmlPageEnd. checkHtml is the judge of that
 * page, so the last test feeds it broken pages: an empty error list only means something if such
 * pages fill it.
 */
#include "text/html_text.h"

#include <gtest/gtest.h>

#include "support/html_checker.h"

namespace tav {
namespace {

TEST(HtmlText, NamesBecomeTextThatCannotActOnThePage) {
  struct Case {
    const char* reason;
    // Held as std::string because one input has a NUL in it: its explicit length of 14 keeps the
    // bytes after the NUL.
    std::string in, out;
  };
  // Literals are split after \x8e because a hex escape takes in every hex digit that follows, and
  // the d of "dler" is one. In the last case only the ESC byte goes, so "[5m" stays behind as
  // plain text.
  const Case cases[] = {
      {"a script tag", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"out of an attribute", "\"><img src=x onerror=alert(1)>",
       "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"a reference is shown as typed", "&amp; Co's", "&amp;amp; Co&#39;s"},
      {"CP437 letters as their characters",
       "J\x81rgen \x8e"
       "dler \x9b",
       "J\xc3\xbcrgen \xc3\x84"
       "dler \xc2\xa2"},
      {"box drawing too", "\xc9\xcd\xbb", "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"},
      {"control bytes never reach the page",
       std::string("a\x1b[5mb\0c\r\nd\x07\x7f"
                   "e",
                   14),
       "a[5mbcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(htmlText(c.in), c.out);
  }
}

TEST(HtmlText, ThePageFrameIsAStrictPage) {
  const std::string page = htmlPageStart("Top <Ten> & \x82") + "<p>x</p>\n" + htmlPageEnd();
  const testing::HtmlCheck check = testing::checkHtml(page);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  // The title is compared after parsing, so the escaped < > & must decode to what was typed, and
  // CP437 \x82 must arrive as UTF-8 \xc3\xa9.
  EXPECT_EQ(check.document.all("title").at(0)->textContent(), "Top <Ten> & \xc3\xa9");
  // Nothing may run or load, whatever a page holds.
  EXPECT_NE(page.find("script-src 'none'"), std::string::npos);
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
}

// The checker itself must catch what it is there for.
TEST(HtmlText, TheCheckerRefusesBrokenPages) {
  const std::string good = htmlPageStart("t");
  const std::string end = htmlPageEnd();
  struct Case {
    const char* reason;
    std::string page;
  };
  // Each page but the last puts one bad body into the good frame. The missing lang has to be in
  // the frame itself, so that case spells out its own page.
  const Case cases[] = {
      {"a raw <", good + "<p>a < b</p>" + end},
      {"a bare &", good + "<p>a & b</p>" + end},
      {"a script", good + "<script>x</script>" + end},
      {"an unclosed element", good + "<p>a" + end},
      {"crossed tags", good + "<p><dt>a</p></dt>" + end},
      {"a handler attribute", good + "<p onclick=\"x\">a</p>" + end},
      {"an unquoted attribute", good + "<p id=x>a</p>" + end},
      {"a th without scope", good + "<table><tr><th>a</th></tr></table>" + end},
      {"a control byte", good + "<p>a\x1b</p>" + end},
      {"no lang",
       "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>t</title></head>"
       "<body></body></html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_FALSE(testing::checkHtml(c.page).errors.empty());
  }
}

}  // namespace
}  // namespace tav
