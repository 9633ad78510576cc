/*
 * Checks how score records become the top ten and how that is laid out as a plain and as an ANSI
 * bulletin. The tests build records in memory, pass them through selectTopTen and compare the
 * bulletin text line by line, down to single blanks and escape sequences. The file tests at the
 * end run in a temporary directory, where the score file must exist before writeTopTenBulletins is
 * called. They compare the written bulletins with the formatters' output and kill the writer at
 * different steps.
 */
#include <gtest/gtest.h>

#include "game/top_ten.h"
#include "platform/failure.h"
#include "shell_temp_dir.h"
#include "support/kill_points.h"

namespace tav {
namespace {

// Puts the two special records first, where the selection expects last month's winner and the
// all-time record; the players follow in the given order, which decides ties.
std::vector<PlayerRecord> scoreWith(std::vector<PlayerRecord> players) {
  std::vector<PlayerRecord> records = newScoreRecords();
  records.insert(records.end(), players.begin(), players.end());
  return records;
}

// The pay must fit in 16 signed bits, at most 32767, as the cast does not check it.
PlayerRecord player(const char* name, int pay) {
  return {name, static_cast<std::int16_t>(pay), 1, 1, "12-10-2026"};
}

std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    out.push_back(bytes.substr(start, end - start));
  }
  // After the last CR LF, start stands just past it, so any text without a line end makes this
  // differ. Empty input gives no lines and passes.
  EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
  return out;
}

TEST(ShellTopTen, Selection) {
  // By pay the records run A 900, A 400, B 400, C 250, Zero 0. The second A is dropped, and a
  // player with no pay takes no slot, so slots 3 to 9 stay at their default.
  const TopTen topTen = selectTopTen(scoreWith(
      {player("A", 400), player("Zero", 0), player("B", 400), player("C", 250), player("A", 900)}));
  // Each name once: the second "A" record is not listed again.
  EXPECT_EQ(topTen.slots[0], (TopTenSlot{"A", 900}));
  EXPECT_EQ(topTen.slots[1], (TopTenSlot{"B", 400}));
  EXPECT_EQ(topTen.slots[2], (TopTenSlot{"C", 250}));
  for (std::size_t i = 3; i < 10; ++i) EXPECT_EQ(topTen.slots[i], TopTenSlot{}) << i;
  EXPECT_EQ(topTen.lastMonth, (TopTenSlot{"Nobody Yet", 0}));

  const TopTen ties =
      selectTopTen(scoreWith({player("A", 400), player("B", 400), player("C", 250)}));
  EXPECT_EQ(ties.slots[0].name, "A");  // among equal pays the first in the file
  EXPECT_EQ(ties.slots[1].name, "B");
}

TEST(ShellTopTen, CentringRoundsHalvesToEven) {
  struct Case {
    const char* reason;
    int width, length, margin;
  };
  // The margin is half the free width, with exact halves going to the even neighbour, so ordinary
  // rounding up would fail the first case. A text as wide as the line or wider gets margin 0,
  // never a negative one.
  const Case cases[] = {
      {"29 free: 14.5 gives 14", 79, 50, 14},
      {"31 free: 15.5 gives 16", 79, 48, 16},
      {"even free width", 41, 21, 10},
      {"no room", 41, 41, 0},
      {"too long", 41, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(centreMargin(c.width, c.length), c.margin);
  }
}

TEST(ShellTopTen, AsciiBulletinOfANewScoreFile) {
  TopTen topTen = selectTopTen(scoreWith({player("Ann Lee", 1234)}));
  const auto got = lines(asciiBulletin(topTen));
  // Ten heading lines, ten ranks and a closing blank line; rank n is at index n + 9.
  ASSERT_EQ(got.size(), 21u);
  const std::string expected[] = {
      "   ",
      "                                T A V R E L         ",
      "                                T O P   T E N ",
      "   ",
      // "Last Months High Scorer Was Nobody Yet with 0 Points" is 52: 27 free, 13.5 gives 14
      "              Last Months High Scorer Was Nobody Yet with 0 Points",
      // 48 characters: 31 free, 15.5 gives 16
      "                All Time High Scorer Is Nobody Yet with 0 Points",
      "   ",
      "   ",
      "                       User Name                Pay  ",
      "                     ------------------------------------",
      "                     1. Ann Lee                  $1234",
      "                     2.                          $0",
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(got[i], expected[i]) << i + 1;
  // The two-digit rank takes one of the leading blanks, 20 instead of 21, so the names start in
  // the same column.
  EXPECT_EQ(got[19], "                    10.                          $0");  // names line up
  EXPECT_EQ(got[20], "   ");
}

TEST(ShellTopTen, LongNamesAreCutToTheirFields) {
  const std::string longName(60, 'N');
  TopTen topTen = selectTopTen(scoreWith({player(longName.c_str(), 5)}));
  topTen.lastMonth = {longName, 32767};
  topTen.allTime = {longName, 100};
  const auto ascii = lines(asciiBulletin(topTen));
  // Uncut, the line would have 28 + 60 + 18 = 106 characters. It is cut at 79 and has no margin,
  // so the label starts at the first column.
  EXPECT_EQ(ascii[4].size(), 79u);
  EXPECT_EQ(ascii[4].substr(0, 28), "Last Months High Scorer Was ");
  EXPECT_EQ(ascii[10], std::string(21, ' ') + "1. " + std::string(25, 'N') + "$5");
  const auto ansi = lines(ansiBulletin(topTen, "12"));
  const std::string label = "All Time High Score: ";
  // The label takes 21 of the 41 columns, which leaves 20 for the name; the colour change must
  // follow directly.
  EXPECT_NE(ansi[6].find(label + std::string(41 - label.size(), 'N') + "\x1b[40m"),
            std::string::npos);
  // The name field has 25 columns and the pay field 11, here $5 and 9 blanks.
  EXPECT_NE(ansi[8].find(std::string(25, 'N') + "$5         \x1b[40m"), std::string::npos);
}

TEST(ShellTopTen, AnsiBulletinBytes) {
  const TopTen topTen = selectTopTen(scoreWith({player("Ann Lee", 1234)}));
  const auto got = lines(ansiBulletin(topTen, "03"));
  ASSERT_EQ(got.size(), 20u);
  const std::string esc = "\x1b";
  EXPECT_EQ(got[0], esc + "[255D" + esc + "[40m");
  // The literals are split after \x17 because a hex escape takes in all hex digits that follow, so
  // the 4 and 8 would become part of it.
  EXPECT_EQ(got[4], esc + "[10C" + esc + "[0mDAL523" + esc + "[18C" + esc + "[1;31m30 " + esc +
                        "[D\x17"
                        "48" +
                        esc + "[22C20 " + esc +
                        "[D\x17"
                        "84");
  // "Top Controllers for March" is 25 of 41: 8 blanks each side.
  EXPECT_EQ(got[5], esc + "[10C100C    " + esc + "[30m\xdc" + esc + "[41m" + esc + "[33m" +
                        std::string(8, ' ') + "Top Controllers for March" + std::string(8, ' ') +
                        esc + "[40m");
  // "Last Months Winner: Nobody Yet" is 30 of 41: 11 free, 5.5 gives 6.
  EXPECT_EQ(got[7], esc + "[18C" + esc + "[30m\xdb" + esc + "[44m" + esc + "[36m" +
                        std::string(6, ' ') + "Last Months Winner: Nobody Yet" +
                        std::string(5, ' ') + esc + "[40m");
  // The blue part of a rank row is 5 columns for the number, 25 for the name and 11 for the pay,
  // 41 in all like the title rows. Rank n is at index n + 7.
  EXPECT_EQ(got[8], esc + "[18C" + esc + "[30m\xdb" + esc + "[44m  " + esc + "[33m1  " + esc +
                        "[37mAnn Lee" + std::string(18, ' ') + "$1234" + std::string(6, ' ') + esc +
                        "[40m");
  // An empty slot still fills its fields, with 25 blanks and $0, so the drawing to the right of
  // the table keeps its place.
  EXPECT_EQ(got[13], esc + "[9C" + esc + "[0m\\" + esc + "[8C" + esc + "[1;30m\xdb" + esc +
                         "[44m  " + esc + "[33m6  " + esc + "[37m" + std::string(25, ' ') + "$0" +
                         std::string(9, ' ') + esc + "[6C" + esc + "[0m\\ \\ " + esc + "[1;31m\\");
  // With two digits one leading blank goes, 1 + 4 columns instead of 2 + 3, and the name still
  // starts in the sixth.
  const std::string head10 =
      esc + "[18C" + esc + "[30m\xdb" + esc + "[44m " + esc + "[33m10  " + esc + "[37m";
  EXPECT_EQ(got[17].substr(0, head10.size()), head10);
  // The bottom edge is 39 + 2 = 41 columns wide, matching the rows above it.
  EXPECT_EQ(got[18], esc + "[18C" + esc + "[30;44m\xdb" + std::string(39, '\xdc') + esc +
                         "[0;30;44m\xdc\xdc" + esc + "[40m");
  EXPECT_EQ(got[19], esc + "[0m");
}

TEST(ShellTopTen, MonthNamesAndBaseNames) {
  EXPECT_EQ(monthName("01"), "January");
  EXPECT_EQ(monthName("09"), "September");
  EXPECT_EQ(monthName("12"), "December");
  // An unknown month code gives an empty name rather than an error.
  EXPECT_EQ(monthName("13"), "");
  struct Case {
    const char* reason;
    const char* configured;
    const char* base;
  };
  // The name is cut at the first full stop after the last slash, so top.10.ans gives top while the
  // one in bull.dir is kept.
  const Case cases[] = {
      {"the default", "tavrel.ans", "tavrel"},
      {"another extension is dropped too", "top10.bbs", "top10"},
      {"up to the first full stop", "top.10.ans", "top"},
      {"a full stop in a directory is not the extension", "../bull.dir/top.ans", "../bull.dir/top"},
      {"no full stop: the name itself", "topten", "topten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(bulletinBaseName(c.configured), c.base);
  }
}

class ShellBulletinFiles : public ShellTempDir {};

TEST_F(ShellBulletinFiles, WritesBothBulletinsAndFailsOnAMissingDirectory) {
  put("tavrel.sco", formatScoreFile(scoreWith({player("Ann Lee", 10)})));
  GameConfig config;
  // An older bulletin under the default name must be replaced completely, not appended to.
  put(config.ansiBulletin, "stale");
  writeTopTenBulletins(config, "12");
  const TopTen topTen = selectTopTen(readScoreFile());
  EXPECT_EQ(get("tavrel.ans"), ansiBulletin(topTen, "12"));
  EXPECT_EQ(get("tavrel.asc"), asciiBulletin(topTen));
  config.ansiBulletin = "no/such/dir/top.ans";
  EXPECT_THROW(writeTopTenBulletins(config, "12"), Failure);
}

// Bulletins the sysop keeps in the board's own directory, killed at every
// step of writing them: the next game's bulletins leave no work file of the
// killed writer there, and nothing else of that directory is touched.
TEST_F(ShellBulletinFiles, AKilledWriterLeavesNoWorkFileInTheBoardsDirectory) {
  put("tavrel.sco", formatScoreFile(scoreWith({player("Ann Lee", 10)})));
  std::filesystem::create_directory("bulls");
  GameConfig config;
  config.ansiBulletin = "bulls/tavrel.ans";
  // The backslash counts as a directory separator: the file is expected in bulls as tavrel.asc.
  config.asciiBulletin = "bulls\\tavrel.asc";
  // Another program's file with a work-file ending. It must survive, so a cleanup that removed
  // every such name in the directory would fail here.
  const std::string othersFile = "bulls/news.ans.tmp" + std::to_string(::getppid() + 100000);
  const int points = testing::forEachKillPoint(
      [&] { put(othersFile, "not ours"); }, [&] { writeTopTenBulletins(config, "12"); },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        // This second, undisturbed write has to clear away what the killed one left; the directory
        // is listed only afterwards.
        writeTopTenBulletins(config, "12");
        EXPECT_EQ(namesIn("bulls"),
                  (std::vector<std::string>{std::filesystem::path(othersFile).filename(),
                                            "tavrel.ans", "tavrel.asc"}));
      });
  EXPECT_GT(points, 5);
}

}  // namespace
}  // namespace tav
