// The two league bulletins, byte for byte, and what they make of fields that
// another board filled with terminal controls.

#include <gtest/gtest.h>

#include <algorithm>

#include "ibbs/bulletins.h"
#include "platform/clock.h"
#include "platform/failure.h"

namespace tav {
namespace {

// Strings at namespace scope are initialised from top to bottom within a file, so ESC has to stay
// above the constants built from it.
const std::string ESC = "\x1b";
const std::string RED = ESC + "[31m", GREEN = ESC + "[32m", YELLOW = ESC + "[33m";
const std::string MAGENTA = ESC + "[35m", CYAN = ESC + "[36m";
const std::string OPENING = ESC + "[?7h" + ESC + "[255D" + ESC + "[40m" + YELLOW;
const std::string RULE = RED + std::string(77, '-') + "\r\n";

TEST(Bulletins, CurrentScoresByteForByte) {
  const std::vector<ScoreRecord> records = {
      {"Ace Lindqvist", 2400, "Approach Four", "Piqua OH"},
      {"Nobody", 0, "Approach Four", "Piqua OH"},  // no line, no place
      {"A Name Of Twenty Ch", 800, "A Board Name Of Thirty Chars..", "Troy OH"},
  };
  // The columns are 4 for the place, 16 for the name, 9 for the right-aligned score plus a blank,
  // 24 for the board and 23 for the location: 77 in all, the width of the rule. Longer fields are
  // cut, so "A Name Of Twenty Ch" ends after "Twenty". A name is cyan if its board is the one
  // passed as the second argument, otherwise red.
  const std::string expected =
      OPENING + std::string(26, ' ') + "INTER-BBS CURRENT SCORES\r\n" + " \r\n" + RED +
      std::string(19, ' ') + "As Processed 01-04-2027 at 1:05:09 PM\r\n" + RULE + GREEN + "1   " +
      CYAN + "Ace Lindqvist   " + YELLOW + "     2400 " + MAGENTA + "Approach Four           " +
      RED + "Piqua OH               \r\n" + GREEN + "2   " + RED + "A Name Of Twenty" + YELLOW +
      "      800 " + MAGENTA + "A Board Name Of Thirty C" + RED + "Troy OH                \r\n";
  EXPECT_EQ(currentScoresBulletin(records, "Approach Four", {2027, 1, 4, 13, 5, 9, 0}), expected);
}

// The scores bulletin of a large league is written straight from the lines
// of its file; it must be what the records read from them give, for lines
// in the written form and for every other kind a board may send.
TEST(Bulletins, CurrentScoresFromTheFileAreThoseOfItsRecords) {
  // Mixes line kinds that must read alike on both paths: a blank line, a bare LF, a negative
  // score, unquoted fields with blanks, a fifth field, control bytes, and a last line without an
  // end.
  const std::string file =
      "\"Ace Lindqvist\",2400,\"Approach Four\",\"Piqua OH\"\r\n"
      "\"Nobody\",0,\"Approach Four\",\"Piqua OH\"\r\n"
      "\r\n"
      "\"A Name Of Twenty Ch\",800,\"A Board Name Of Thirty Chars..\",\"Troy OH\"\n"
      "\"Neg\",-12,\"X\",\"Y\"\r\n"
      "  Unquoted , 0050 ,Approach Four,\"L\",\"more\"\r\n"
      "\"\x1b[2J\x9b"
      "Evil\x7f\",12345,\"T\x07\",\"L\"\r\n"
      "\"Twenty Characters Long Name\",32767,\"B\",\"L\"";
  const LocalTime when{2027, 1, 4, 13, 5, 9, 0};
  // The record path serves as the reference, so the expected text need not be spelled out.
  EXPECT_EQ(currentScoresBulletinFromText({"list.dat", file}, "Approach Four", when),
            currentScoresBulletin(parseScoreRecords(file), "Approach Four", when));
  std::string damaged = file;
  // 99999 does not fit a signed 16-bit score, whose limit is 32767. The replacement is as long as
  // the original, so nothing else in the file moves.
  damaged.replace(damaged.find("12345"), 5, "99999");
  // Caught by hand because the number and place of the failure are checked too; ADD_FAILURE covers
  // the case where nothing is thrown.
  try {
    currentScoresBulletinFromText({"list.dat", damaged}, "Approach Four", when);
    ADD_FAILURE() << "a score beyond 16 bits was shown";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.errorNumber(), kOverflow);
    EXPECT_EQ(failure.place(), "list.dat, record 7") << "the damaged line, blank lines counted";
  }
  EXPECT_THROW(currentScoresBulletinFromText({"x", "\"A\",1,\"B\"\r\n"}, "x", when), Failure)
      << "too few fields";
}

TEST(Bulletins, HallOfFameByteForByte) {
  const std::vector<HallOfFameEntry> entries = {
      {"12/2026", "Ace Lindqvist", 2400, "A Board Name Of Thirty Chars..", "A Town Of Twenty One"},
      {"11/2026", " ", 0, " ", " "},  // a month nobody scored: no line
      {"9/2026", "Tess", 800, "Runway Three", "Troy OH"},
  };
  // The columns here are 8 for the month, 16 for the name, 9 plus a blank for the score, 22 for
  // the board and 20 for the location. As in the scores bulletin, the caller's own board gets the
  // cyan name.
  const std::string expected =
      OPENING + std::string(30, ' ') + "INTER-BBS SCORES\r\n" + " \r\n" + YELLOW +
      std::string(28, ' ') + "Tavrel HALL of FAME\r\n" + RULE + GREEN + "12/2026 " + RED +
      "Ace Lindqvist   " + YELLOW + "     2400 " + MAGENTA + "A Board Name Of Thirty" + RED +
      "A Town Of Twenty One\r\n" + GREEN + "9/2026  " + CYAN + "Tess            " + YELLOW +
      "      800 " + MAGENTA + "Runway Three          " + RED + "Troy OH             \r\n";
  EXPECT_EQ(hallOfFameBulletin(entries, "Runway Three"), expected);
}

TEST(Bulletins, TheTimeOfDayOnTheTwelveHourClock) {
  // Twelve is subtracted only from hours above 12, so 23 shows as 11 while 0 and 12 stay as they
  // are. The hour has no leading zero; minutes and seconds do.
  const struct {
    int hour, minute, second;
    const char* shown;
  } cases[] = {
      {0, 30, 15, "0:30:15 AM"},                               // after midnight the hour is 0
      {11, 59, 59, "11:59:59 AM"}, {12, 5, 0, "12:05:00 PM"},  // noon stays 12
      {13, 5, 0, "1:05:00 PM"},    {23, 0, 1, "11:00:01 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(bulletinTimeText({2026, 12, 23, c.hour, c.minute, c.second, 0}), c.shown);
  }
}

TEST(Bulletins, ControlCharactersFromOtherBoardsNeverReachTheCaller) {
  // The literal is split before "Evil" because E is a hex digit and would otherwise be read as
  // part of the \x9b escape.
  const std::string hostile =
      "\x1b[2J\x1b]0;owned\x07\r\n\x9b"
      "Evil\x7f\x01\x08";
  const std::vector<ScoreRecord> records = {{hostile, 10, hostile, hostile}};
  const std::vector<HallOfFameEntry> entries = {{hostile, hostile, 10, hostile, hostile}};
  // An empty bulletin gives the number of escapes in the heading alone. A line adds five: one
  // colour each for the place or month, the name, the score, the board and the location.
  const std::string ours = currentScoresBulletin({}, "x", {2026, 12, 23, 10, 0, 0, 0});
  const std::string scores = currentScoresBulletin(records, "x", {2026, 12, 23, 10, 0, 0, 0});
  const std::string hall = hallOfFameBulletin(entries, "x");
  const auto escapes = [](const std::string& bytes) {
    return std::count(bytes.begin(), bytes.end(), '\x1b');
  };
  // Only the bulletin's own colour codes: five on the line, none from the fields.
  EXPECT_EQ(escapes(scores), escapes(ours) + 5);
  EXPECT_EQ(escapes(hall), escapes(hallOfFameBulletin({}, "x")) + 5);
  for (const std::string& bytes : {scores, hall}) {
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x07'), 0);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x7f'), 0);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
              std::count(bytes.begin(), bytes.end(), '\r'));
  }
  // The two halves meet, which shows that the line break between them was dropped as well.
  // Together they have 15 characters and so fit the 16 of the name column uncut.
  EXPECT_NE(scores.find("[2J]0;owned"
                        "Evil"),
            std::string::npos)
      << "the printable rest stays; the 8-bit CSI goes too";
  // Control bytes are removed one at a time, without treating what follows as part of a sequence:
  // the "e" after the escape byte stays.
  EXPECT_EQ(printableText("Ann\x1b"
                          "e"),
            "Anne");
}

}  // namespace
}  // namespace tav
