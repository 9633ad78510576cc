/*
 * Checks the tables of texts and numbers the door starts from. gameDoorMessages builds the text
 * table from a DoorContext, and writeStatusTags then overwrites two fields of entry 24, the
 * 80-column status banner, in place; gameDoorOptions stands apart and takes no context. The tests
 * compare by index and column, so moving an entry or a field breaks them.
 */
#include <gtest/gtest.h>

#include "door/dropfile/context.h"

namespace tav {
namespace {

TEST(DoorTablesTest, MessagesCarryTheContext) {
  DoorContext context;
  context.callerName = "o'brien-smith";
  context.callerLocation = "Austin, TX";
  context.baudText = "2400 Baud";
  context.portNumber = "2";
  context.graphicsFlag = "1";
  context.minutesLeft = " 45";
  const DoorMessages m = gameDoorMessages(context);
  // The greeting has a capital after the apostrophe and the hyphen as well, while entry 30 keeps
  // the name as it came.
  EXPECT_EQ(m[3], "\r\nHello O'Brien-Smith, this is the Sysop.\r\n");
  EXPECT_EQ(m[30], "o'brien-smith") << "the game proper-cases it later";
  EXPECT_EQ(m[31], "Austin, TX");
  EXPECT_EQ(m[32], "2400 Baud");
  EXPECT_EQ(m[33], "2");
  EXPECT_EQ(m[34], "1");
  EXPECT_EQ(m[35], " 45");
  // Byte-exact where control characters matter.
  EXPECT_EQ(m[1], "\f\r\n\r\nSysop Chat Mode Entered...");
  EXPECT_EQ(m[2], "\xfe ESC to End Chat Mode\r\n");
  EXPECT_EQ(m[23], std::string(12, '\b'));
  EXPECT_EQ(m[19], "\r\n\r\n**** Time Limit Exceeded. Call Back Tomorrow ****\r\n\r\n");
  EXPECT_EQ(m[24].size(), 80u);
  EXPECT_EQ(m[4], "");
  EXPECT_EQ(m[37], " min. ");
}

TEST(DoorTablesTest, OptionsAsTheGameSetsThem) {
  const DoorOptions o = gameDoorOptions();
  // The order counts: index 1, for instance, holds the 55 ticks for which doorHangUp keeps DTR
  // low.
  const DoorOptions expected{0, 55, 15,  120, 18, 72, 23, 1,  27, 1, 0,
                             5, 1,  120, 1,   0,  0,  1,  42, 1,  -1};
  EXPECT_EQ(o, expected);
}

TEST(DoorTablesTest, StatusTagsByTerminalLevel) {
  struct Case {
    const char* graphics;
    const char* tag;  // columns 66-72, or nullptr for the banner unchanged
    const char* why;
  };
  const Case cases[] = {
      {"0", "(ASCII)", "plain"},
      {"1", " (ANSI)", "ANSI"},
      {"2", "  (AVT)", "AVATAR"},
      {"7", "  (AVT)", "anything from 2 up"},
      {"", nullptr, "empty leaves the banner"},
      {"10", nullptr, "compared as text, 10 is below 2"},
  };
  const std::string banner = gameDoorMessages(DoorContext{})[24];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DoorMessages m = gameDoorMessages(DoorContext{});
    writeStatusTags(m, c.graphics, " (DOS)");
    ASSERT_EQ(m[24].size(), 80u);
    EXPECT_EQ(m[24].substr(65, 7), c.tag ? c.tag : banner.substr(65, 7));
    EXPECT_EQ(m[24].substr(73, 6), " (DOS)");
    EXPECT_EQ(m[24].substr(0, 65), banner.substr(0, 65));
  }
}

TEST(DoorTablesTest, TagsFitAShortReplacementRow) {
  DoorMessages m;
  m[24] = "short";
  writeStatusTags(m, "1", "  (DV)");
  // Five characters and 60 blanks reach column 65, the terminal tag takes 66 to 72, one blank
  // fills 73 and the second tag takes 74 to 79.
  EXPECT_EQ(m[24], "short" + std::string(60, ' ') + " (ANSI)" + " " + "  (DV)");
}

}  // namespace
}  // namespace tav
