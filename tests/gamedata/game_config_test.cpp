/*
 * Feeds configuration text to parseGameConfig and checks the record that comes back, or the error
 * number of the Failure it throws. The text holds seven items read by position: the board name,
 * two items the checks do not look at in the result, the base delay, two bulletin names and the
 * turns per day. Unusable bulletin names and turn counts below 1 fall back to defaults, while
 * missing items and text in place of a number fail. readGameConfig is tested last, on a real
 * TAVREL.CFG.
 */
#include "gamedata/game_config.h"

#include <gtest/gtest.h>

#include "game/shell_temp_dir.h"
#include "platform/failure.h"

namespace tav {
namespace {

TEST(ShellConfig, ItemsAndDefaults) {
  struct Case {
    const char* reason;
    const char* content;
    GameConfig expected;
  };
  // Quotes keep a comma inside an item: the text starting "A, B",x,0 gives the name A, B, then x,
  // then 0. Item 2 is quoted, plain or empty in turn without changing what is expected.
  const Case cases[] = {
      {"one item a line, as a sysop writes it",
       "\"The Tower BBS\"\r\n\"league\"\r\n1\r\n3\r\n\"top.ans\"\r\n\"top.asc\"\r\n2\r\n",
       {"The Tower BBS", 3, "top.ans", "top.asc", 2}},
      {"empty bulletin names fall back to the defaults",
       "Board\r\n\"\"\r\n0\r\n2\r\n\"\"\r\n\"\"\r\n3\r\n",
       {"Board", 2, "tavrel.ans", "tavrel.asc", 3}},
      {"a one-character bulletin name is no name",
       "Board\nx\n0\n2\nA\nB\n3\n",
       {"Board", 2, "tavrel.ans", "tavrel.asc", 3}},
      {"turns per day 0 gives 3",
       "B\nx\n0\n1\nab.ans\nab.asc\n0\n",
       {"B", 1, "ab.ans", "ab.asc", 3}},
      {"negative turns per day gives 3",
       "B\nx\n0\n1\nab.ans\nab.asc\n-4\n",
       {"B", 1, "ab.ans", "ab.asc", 3}},
      {"one turn a day is kept",
       "B\nx\n0\n1\nab.ans\nab.asc\n1\n",
       {"B", 1, "ab.ans", "ab.asc", 1}},
      {"commas separate items as well as line ends",
       "\"A, B\",x,0,4,c:\\b\\t.ans,t.asc,5",
       {"A, B", 4, "c:\\b\\t.ans", "t.asc", 5}},
      {"anything after the seventh item is ignored",
       "B\nx\n0\n1\nab.ans\nab.asc\n2\nmore\n",
       {"B", 1, "ab.ans", "ab.asc", 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const GameConfig got = parseGameConfig(c.content);
    EXPECT_EQ(got.bbsName, c.expected.bbsName);
    EXPECT_EQ(got.baseDelay, c.expected.baseDelay);
    EXPECT_EQ(got.ansiBulletin, c.expected.ansiBulletin);
    EXPECT_EQ(got.asciiBulletin, c.expected.asciiBulletin);
    EXPECT_EQ(got.turnsPerDay, c.expected.turnsPerDay);
  }
}

TEST(ShellConfig, BadFilesFail) {
  struct Case {
    const char* reason;
    const char* content;
    int errorNumber;
  };
  // 40000 overflows because the largest signed 16-bit value is 32767. An empty last item is an
  // error, unlike 0 or a negative number, which gives 3.
  const Case cases[] = {
      {"six items only", "B\nx\n0\n1\nab.ans\nab.asc\n", kInputPastEnd},
      {"an empty file", "", kInputPastEnd},
      {"item 3 is text", "B\nx\nzero\n1\nab.ans\nab.asc\n3\n", kIllegalFunctionCall},
      {"the base delay is text", "B\nx\n0\nfast\nab.ans\nab.asc\n3\n", kIllegalFunctionCall},
      {"turns per day is empty", "B\nx\n0\n1\nab.ans\nab.asc\n\"\"\n", kIllegalFunctionCall},
      {"the delay is beyond 16 bits", "B\nx\n0\n40000\nab.ans\nab.asc\n3\n", kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      parseGameConfig(c.content);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.errorNumber(), c.errorNumber);
    }
  }
}

class ShellConfigFile : public ShellTempDir {};

TEST_F(ShellConfigFile, ReadsTheFileInTheCurrentDirectoryAndFailsWithoutIt) {
  // The missing-file case has to run before put() creates TAVREL.CFG.
  try {
    readGameConfig();
    ADD_FAILURE() << "no failure for a missing file";
  } catch (const Failure& f) {
    EXPECT_EQ(f.errorNumber(), kFileNotFound);
  }
  put("TAVREL.CFG", "Home\nx\n0\n2\n\"\"\n\"\"\n3\n");
  EXPECT_EQ(readGameConfig().bbsName, "Home");  // DOS names match in any case
}

}  // namespace
}  // namespace tav
