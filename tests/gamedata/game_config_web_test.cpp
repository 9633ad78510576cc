/*
 * Checks that the configuration's optional eighth item switches the web pages on or off without
 * disturbing the seven items before it.
 */
#include <gtest/gtest.h>

#include "gamedata/game_config.h"

namespace tav {
namespace {

// Each case appends its tail to these items, so the tail begins exactly where item 8 would.
const std::string kSevenItems =
    "\"My BBS\"\r\n\"\"\r\n0\r\n3\r\n\"tavrel.ans\"\r\n\"tavrel.asc\"\r\n3\r\n";

TEST(GameConfigWebPages, AnOptionalEighthItemTurnsThePagesOn) {
  struct Case {
    const char* reason;
    std::string tail;
    bool on;
  };
  const Case cases[] = {
      {"seven items as ever: off", "", false},
      {"no line end after item 7", "", false},
      {"Y", "Y\r\n", true},
      {"any case, blanks around", "  yes \r\n", true},
      {"quoted", "\"ON\"\r\n", true},
      {"N", "N\r\n", false},
      {"an empty text", "\"\"\r\n", false},
      {"whatever an older file held after item 7", "Yesterday's notes\r\nmore\r\n", false},
      {"a ninth item is ignored", "Y\r\nN\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::string content = kSevenItems + c.tail;
    // This case is chosen by its reason text, so rewording that text would disable it. Cutting the
    // last CR LF makes the content end in the bare 3 of item 7.
    if (std::string_view(c.reason).starts_with("no line end")) content.resize(content.size() - 2);
    const GameConfig config = parseGameConfig(content);
    EXPECT_EQ(config.webPages, c.on);
    EXPECT_EQ(config.turnsPerDay, 3);
    EXPECT_EQ(config.asciiBulletin, "tavrel.asc");
    EXPECT_EQ(webPagesWanted(parseGameConfigItems(content).webPages), c.on);
  }
}

}  // namespace
}  // namespace tav
