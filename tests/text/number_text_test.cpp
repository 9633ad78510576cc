/*
 * Pins down two parsers: scanNumber reads a leading number under the caller's rules and saturates
 * at a limit, while wholeNumber accepts a text only when all of it is digits and within the limit.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(NumberText, ScanReadsTheLeadingNumberByTheCallersRule) {
  using B = LeadingBlanks;
  struct Case {
    const char* reason;
    const char* text;
    NumberSyntax syntax;
    std::int64_t value;
    // Digits read, without blanks or sign but including those past the limit: "12345678901"
    // limited to 1,000,000,000 still counts 11. Zero tells "x1" apart from a real 0.
    std::size_t digits;
    bool overLimit;
  };
  // An empty {} keeps the default syntax, which these rows expect to refuse blanks and signs and
  // to saturate at INT64_MAX.
  const Case cases[] = {
      {"digits up to the first other byte", "23-12", {}, 23, 2, false},
      {"no digits is 0 with no digits", "x1", {}, 0, 0, false},
      {"blanks only where allowed", " 7", {}, 0, 0, false},
      {"blanks skipped", "  7", {.blanks = B::kSpaces}, 7, 1, false},
      {"a tab is no blank to the space rule", "\t7", {.blanks = B::kSpaces}, 0, 0, false},
      {"tabs skipped", " \t7", {.blanks = B::kSpacesAndTabs}, 7, 1, false},
      {"any white space", "\r\n\v\f 9", {.blanks = B::kWhiteSpace}, 9, 1, false},
      {"a sign only where allowed", "-5", {}, 0, 0, false},
      {"minus", "-5", {.sign = true}, -5, 1, false},
      {"plus", "+5", {.sign = true}, 5, 1, false},
      {"the limit holds", "12345678901", {.limit = 1'000'000'000}, 1'000'000'000, 11, true},
      {"the limit itself is no overflow",
       "1000000000",
       {.limit = 1'000'000'000},
       1'000'000'000,
       10,
       false},
      {"a negative saturated value",
       "-99999999999",
       {.sign = true, .limit = 1'000'000'000},
       -1'000'000'000,
       11,
       true},
      {"64 bits saturate", "99999999999999999999999", {}, INT64_MAX, 23, true},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the rows share the same checks.
    SCOPED_TRACE(c.reason);
    const ScannedNumber n = scanNumber(c.text, c.syntax);
    EXPECT_EQ(n.value(), c.value);
    EXPECT_EQ(n.digits, c.digits);
    EXPECT_EQ(n.overLimit, c.overLimit);
  }
}

TEST(NumberText, WholeNumberTakesDigitsAndNothingElse) {
  // The limit is inclusive: UINT32_MAX itself passes and one more gives nullopt.
  EXPECT_EQ(wholeNumber("4294967295", UINT32_MAX), 4294967295u);
  EXPECT_EQ(wholeNumber("4294967296", UINT32_MAX), std::nullopt) << "above the limit";
  EXPECT_EQ(wholeNumber(""), std::nullopt);
  EXPECT_EQ(wholeNumber(" 1"), std::nullopt);
  EXPECT_EQ(wholeNumber("+1"), std::nullopt);
  EXPECT_EQ(wholeNumber("1 "), std::nullopt);
  // Leading zeros are accepted.
  EXPECT_EQ(wholeNumber("007"), 7u);
}

}  // namespace
}  // namespace tav
