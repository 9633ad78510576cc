/*
 * Checks the HTML top-ten page twice over: as a string built from score records in memory, and as
 * a file written beside the text bulletins. The string tests run records through selectTopTen and
 * topTenPage and then read the page back through an HTML checker, so they compare parsed text, not
 * raw markup. The file tests work in a directory of their own, where a score file has to be put
 * down before the bulletin writers run. The last two stop the writer at each kill point in turn
 * and judge what stands after the next run or the next holder of the lock.
 */
#include "game/top_ten_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "door/door.h"
#include "game/player_records.h"
#include "platform/clock.h"
#include "shell_temp_dir.h"
#include "support/html_checker.h"
#include "support/kill_points.h"

namespace tav {
namespace {

using testing::checkHtml;
using testing::tableRows;

// Minute 5 and second 9 have one digit, so the 21:05:09 expected below also shows that the page
// pads them.
const LocalTime kWhen{2026, 12, 23, 21, 5, 9, 0};

// The pay is narrowed to 16 bits, so test values must stay at or below 32767.
PlayerRecord player(std::string name, int pay) {
  return {std::move(name), static_cast<std::int16_t>(pay), 1, 1, "12-10-2026"};
}

// The players go behind the records a new score file starts with, which keep their place at the
// front.
std::vector<PlayerRecord> scoreWith(std::vector<PlayerRecord> players) {
  std::vector<PlayerRecord> records = newScoreRecords();
  records.insert(records.end(), players.begin(), players.end());
  return records;
}

// Names as callers type them and as old score files may hold them.
const std::vector<PlayerRecord> kHostile = {
    player("<script>alert(1)</script>", 900),
    player("'><img src=x onerror=alert(1)>", 800),
    player("&amp; Sons", 700),
    player("J\x81rgen \x8e"
           "dler",
           600),
    player("Eve\x1b[5m\x07 Blink", 500),
};

TEST(TopTenPage, HostileNamesAreTextInTheirRowsInOrder) {
  const TopTen topTen = selectTopTen(scoreWith(kHostile));
  const std::string page = topTenPage(topTen, "12", "Bob's <BBS> & Co", kWhen);
  const testing::HtmlCheck check = checkHtml(page);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  // The markup comes back as plain text only if the page escaped it; "&amp; Sons" needs its
  // ampersand escaped again to survive parsing. The code page 437 bytes 81 and 8E turn into UTF-8,
  // and the escape and bell characters vanish, leaving "[5m". The literals are split before "dler"
  // because d is a hex digit and would be read as part of the escape.
  const std::vector<std::vector<std::string>> expected = {
      {"1", "<script>alert(1)</script>", "$900"},
      {"2", "'><img src=x onerror=alert(1)>", "$800"},
      {"3", "&amp; Sons", "$700"},
      {"4",
       "J\xc3\xbcrgen \xc3\x84"
       "dler",
       "$600"},
      {"5", "Eve[5m Blink", "$500"},
  };
  EXPECT_EQ(tableRows(check.document, "top-ten"), expected);
  EXPECT_EQ(check.document.all("title").at(0)->textContent(), "Tavrel Top Ten - Bob's <BBS> & Co");
  EXPECT_EQ(check.document.byId("top-ten")->all("caption").at(0)->textContent(),
            "Top Controllers for December");
  // The picture's words say what its bars show, best first.
  const std::string desc = check.document.byId("chart-desc")->textContent();
  // Position 0, not merely found: the description has to begin with the best player.
  EXPECT_EQ(desc.find("1. <script>alert(1)</script> $900"), 0u) << desc;
  EXPECT_NE(desc.find("5. Eve[5m Blink $500"), std::string::npos) << desc;
  // One bar for each of the five players; a rect drawn for anything else, such as a background,
  // would break this count.
  EXPECT_EQ(check.document.all("rect").size(), 5u);
  const std::string dl = check.document.all("dl").at(0)->textContent();
  // No month has been rolled over in these records, so the list still shows the placeholder
  // holder.
  EXPECT_NE(dl.find("Nobody Yet with 0 Points"), std::string::npos);
  EXPECT_EQ(check.document.all("time").at(0)->textContent(), "12-23-2026 21:05:09");
  // The same moment as the visible text, but in the year-first form with a T that the datetime
  // attribute takes.
  EXPECT_EQ(*check.document.all("time").at(0)->attribute("datetime"), "2026-12-23T21:05:09");
}

// The records of a new score file alone must not count as games, so the table is empty and a
// sentence stands in for the chart.
TEST(TopTenPage, AMonthWithoutGamesHasNoRowsAndNoPicture) {
  const testing::HtmlCheck check =
      checkHtml(topTenPage(selectTopTen(scoreWith({})), "01", "B", kWhen));
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  EXPECT_TRUE(tableRows(check.document, "top-ten").empty());
  EXPECT_TRUE(check.document.all("svg").empty());
  EXPECT_NE(check.document.textContent().find("No games recorded this month yet."),
            std::string::npos);
}

// Only the file name is replaced; the directory is kept as written, with either kind of slash.
TEST(TopTenPage, ThePageGoesBesideTheAnsiBulletin) {
  EXPECT_EQ(topTenPagePath("tavrel.ans"), "tavrel.htm");
  EXPECT_EQ(topTenPagePath("/bbs/bull/top10.bbs"), "/bbs/bull/tavrel.htm");
  EXPECT_EQ(topTenPagePath("..\\bull\\top.ans"), "..\\bull\\tavrel.htm");
}

// The page is dated by the door's clock: a door with no platform reads the
// wall clock.
class TopTenPageFiles : public ShellTempDir {
  Door door_;
  // Declared after door_ because members are built in order and destroyed in reverse, so the door
  // outlives its use.
  DoorInUse inUse_{door_};
};

TEST_F(TopTenPageFiles, WrittenWithTheBulletinsOnlyWhenAskedFor) {
  put("tavrel.sco", formatScoreFile(scoreWith({player("Ann Lee", 10)})));
  std::filesystem::create_directory("bulls");
  GameConfig config;
  config.ansiBulletin = "bulls/top.ans";
  // The two runs differ only in webPages. The first must leave no page in the bulletin's directory
  // or in the current one.
  writeTopTenBulletins(config, "12");
  EXPECT_FALSE(exists("bulls/tavrel.htm"));
  EXPECT_FALSE(exists("tavrel.htm"));
  config.webPages = true;
  writeTopTenBulletins(config, "12");
  const testing::HtmlCheck check = checkHtml(get("bulls/tavrel.htm"));
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  EXPECT_EQ(tableRows(check.document, "top-ten"),
            (std::vector<std::vector<std::string>>{{"1", "Ann Lee", "$10"}}));
}

// The page kept with the bulletins in the board's own directory, its writer
// killed at every step: the next update there leaves no work file of the
// killed one and touches nothing else.
TEST_F(TopTenPageFiles, AKilledWriterLeavesNoWorkFileBesideThePage) {
  put("tavrel.sco", formatScoreFile(scoreWith({player("Ann Lee", 10)})));
  std::filesystem::create_directory("bulls");
  GameConfig config;
  config.webPages = true;
  config.ansiBulletin = "bulls/tavrel.ans";
  config.asciiBulletin = "bulls/tavrel.asc";
  // The setup is empty, so the directory is not reset between kills and each run meets the files
  // the run before it completed.
  const int points = testing::forEachKillPoint(
      [] {}, [&] { writeTopTenBulletins(config, "12"); },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        writeTopTenBulletins(config, "12");
        // The whole listing is compared, so a stray file under any name fails the test.
        EXPECT_EQ(namesIn("bulls"),
                  (std::vector<std::string>{"tavrel.ans", "tavrel.asc", "tavrel.htm"}));
      });
  EXPECT_GT(points, 5);
}

// A finished game with the page, killed before every file-system call of its
// recording: after the next holder of the lock, the score file, both
// bulletins and the page show the game, or none of them does.
TEST_F(TopTenPageFiles, AGamesRecordAndThePageLandTogetherAtAnyKill) {
  GameConfig config;
  config.webPages = true;
  const std::string before = formatScoreFile(scoreWith({player("Ann Lee", 10)}));
  // Column 1 is the name, after the rank in column 0. Parsing the page also catches one that was
  // cut off halfway.
  const auto pageShowsTheGame = [&] {
    const testing::HtmlCheck check = checkHtml(get("tavrel.htm"));
    EXPECT_EQ(check.errors, std::vector<std::string>{});
    const auto rows = tableRows(check.document, "top-ten");
    return std::any_of(rows.begin(), rows.end(),
                       [](const auto& row) { return row.at(1) == "New Pilot"; });
  };
  int midway = 0;
  const int points = testing::forEachKillPoint(
      [&] {
        // Each kill starts from the same state: scores without the new game, bulletins and page
        // made from them, and no tavrel.upd left by the round before.
        put("tavrel.sco", before);
        writeTopTenBulletins(config, "12");
        std::filesystem::remove("tavrel.upd");
      },
      [&] { recordGameWithBulletins("New Pilot", 900, "12-10-2026", config, "12"); },
      [&](int n, bool killed) {
        SCOPED_TRACE(n);
        // Counted before the lock is taken below, because by then the page has to agree with the
        // score file again.
        if (killed && get("tavrel.sco") != before && !pageShowsTheGame()) ++midway;
        { SharedLock next(GameFiles{}); }
        // Either outcome is allowed, so the score file decides and the page and the bulletin must
        // match it.
        const bool recorded = get("tavrel.sco") != before;
        EXPECT_EQ(pageShowsTheGame(), recorded);
        EXPECT_EQ(get("tavrel.ans").find("New Pilot") != std::string::npos, recorded);
        EXPECT_FALSE(exists("tavrel.upd"));
      });
  EXPECT_GT(points, 10);
  // Without such a kill the checks above would pass even if nothing ever had to be completed.
  EXPECT_GT(midway, 0) << "some kills fell between the score file and the page";
}

}  // namespace
}  // namespace tav
