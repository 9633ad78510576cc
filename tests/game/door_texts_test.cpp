/*
 * Pins the exact texts and settings that the game hands to the door runtime, so that a change to
 * one has to be made on purpose. The texts are built from a caller's context, the settings from
 * nothing. The remaining tests write the terminal and multitasker tags into the 80-column status
 * row, over the game's banner and over a row that is too short.
 */
#include "game/door_texts.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(DoorTextsTest, TextsCarryTheCaller) {
  DoorContext context;
  context.callerName = "o'brien-smith";
  context.callerLocation = "Austin, TX";
  // The greeting raises the letter after an apostrophe or hyphen as well as the first one, while
  // the status line gets the name as it came.
  const DoorTexts t = gameDoorTexts(context);
  EXPECT_EQ(t.chatGreeting, "\r\nHello O'Brien-Smith, this is the Sysop.\r\n");
  EXPECT_EQ(t.statusCaller, "o'brien-smith") << "the game proper-cases it later";
  // Byte-exact where control characters matter.
  EXPECT_EQ(t.chatOpening, "\f\r\n\r\nSysop Chat Mode Entered...");
  EXPECT_EQ(t.chatEndHint, "\xfe ESC to End Chat Mode\r\n");
  EXPECT_EQ(t.moreErase, std::string(12, '\b'));
  EXPECT_EQ(t.timeLimitExceeded,
            "\r\n\r\n**** Time Limit Exceeded. Call Back Tomorrow ****\r\n\r\n");
  EXPECT_EQ(t.statusBanner.size(), 80u);
  EXPECT_EQ(t.chatSysopPrefix, "");
  EXPECT_EQ(t.minutesSuffix, " min. ");
}

TEST(DoorTextsTest, SettingsAsTheGameSetsThem) {
  const DoorSettings s = gameDoorSettings();
  // Ticks run at about 18.2 to the second, so 55 is about three seconds, 18 about one and 72 about
  // four.
  EXPECT_EQ(s.hangUpTicks, 55);
  EXPECT_EQ(s.longestPauseSeconds, 15);
  EXPECT_EQ(s.inactivitySeconds, 120);
  EXPECT_EQ(s.carrierLossPauseTicks, 18);
  EXPECT_EQ(s.fileNotFoundPauseTicks, 72);
  EXPECT_EQ(s.windowRows, 23);
  EXPECT_TRUE(s.watchCarrier);
  // As a PC text attribute, 27 is 1 * 16 + 11: bright cyan on blue.
  EXPECT_EQ(s.statusAttribute, 27);
  EXPECT_TRUE(s.clockRunning);
  EXPECT_EQ(s.shellCursorRow, 5);
  EXPECT_TRUE(s.sysopMayReturn);
  EXPECT_EQ(s.lowTimeWarningSeconds, 120);
  EXPECT_TRUE(s.sysopTimeKeys);
  EXPECT_FALSE(s.builtInChatBarred) << "barred only once the door runs";
  EXPECT_TRUE(s.statusArea);
  EXPECT_EQ(s.lineRateColumn, 42);
  EXPECT_TRUE(s.avatar);
}

TEST(DoorTextsTest, StatusTagsByTerminalLevel) {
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
  const std::string banner = gameDoorTexts(DoorContext{}).statusBanner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string row = banner;
    writeStatusTags(row, c.graphics, kMultitaskerTag);
    ASSERT_EQ(row.size(), 80u);
    // Offset 65 is column 66. The level tag is set to the right in seven columns, so the five
    // characters of "(AVT)" have two blanks before them.
    EXPECT_EQ(row.substr(65, 7), c.tag ? c.tag : banner.substr(65, 7));
    EXPECT_EQ(row.substr(73, 6), " (DOS)");
    EXPECT_EQ(row.substr(0, 65), banner.substr(0, 65));
  }
  DoorContext avatar;
  avatar.graphicsFlag = "2";
  // The 14 characters are seven of level tag, one blank in column 73 and six of " (DOS)".
  EXPECT_EQ(gameStartTexts(avatar).statusBanner.substr(65, 14), "  (AVT)  (DOS)")
      << "the start texts come tagged";
}

TEST(DoorTextsTest, TagsFitAShortReplacementRow) {
  // The five letters are padded with 60 blanks to reach column 65, so the tags land in their usual
  // columns.
  std::string row = "short";
  writeStatusTags(row, "1", "  (DV)");
  EXPECT_EQ(row, "short" + std::string(60, ' ') + " (ANSI)" + " " + "  (DV)");
}

}  // namespace
}  // namespace tav
