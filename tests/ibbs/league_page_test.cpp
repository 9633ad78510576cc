// The league's web page: what it shows, from hostile names and a league of a
// thousand boards, and how INBOUND writes it with the bulletins.

#include "ibbs/league_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "gamedata/game_files.h"
#include "ibbs/bulletins.h"
#include "platform/clock.h"
#include "support/html_checker.h"
#include "support/kill_points.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

// A fixed clock: 13:05 is what the pages are expected to show as "12-23-2026 at 1:05:", so
// changing it breaks those searches.
constexpr LocalTime kToday{2026, 12, 23, 13, 5, 0, 0};

// The name goes between the quotes unescaped, so a name with a double quote in it would end its
// field early.
std::string scoreLine(const std::string& name, int score, const std::string& bbs = "Tower") {
  return "\"" + name + "\"," + std::to_string(score) + ",\"" + bbs + "\",\"Dayton OH\"\r\n";
}

// Newest month first, since the page's last winner is expected from the front entry. The entry
// with 0 points is expected to stay off the page, and the byte \x81 is a CP437 u-umlaut that must
// come out as UTF-8.
const std::vector<HallOfFameEntry> kHallOfFame = {
    {"11/2026", "<b>Ace</b>", 900, "Runway Three", "Troy OH"},
    {"10/2026", "Nobody", 0, "Tower", "Dayton OH"},
    {"9/2026", "Old \x81", 500, "Tower & Co", "\"Dayton\""},
};

TEST(LeaguePage, StandingsAndHallOfFameInOrderWithHostileNamesAsText) {
  LeagueStandings standings;
  standings.processed = "12-23-2026 at 1:05:00 PM";
  standings.add("<script>alert(1)</script>", 900, "Runway Three", "Troy OH");
  standings.add("\"><img src=x onerror=alert(1)>", 800, "<i>Evil</i> BBS", "&amp;");
  // The hex escapes end where they do only because r, l and [ are not hex digits; a name going on
  // with a to f or a digit would need a split literal. Of the terminal sequence only the ESC byte
  // is expected to vanish, its "[2J" staying as text.
  standings.add("J\x81rgen\x1b[2J", 700, "Tower", "K\x94ln");
  const std::string page = leaguePage(standings, kHallOfFame, "Runway Three");
  const HtmlCheck check = checkHtml(page);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  // These are the texts after the checker has decoded the page. A city stored as "&amp;" must read
  // back as "&amp;", so the page has to write its ampersand as an entity again.
  const std::vector<std::vector<std::string>> rows = {
      {"1", "<script>alert(1)</script>", "900", "Runway Three", "Troy OH"},
      {"2", "\"><img src=x onerror=alert(1)>", "800", "<i>Evil</i> BBS", "&amp;"},
      {"3", "J\xc3\xbcrgen[2J", "700", "Tower", "K\xc3\xb6ln"},
  };
  EXPECT_EQ(tableRows(check.document, "standings"), rows);
  EXPECT_EQ(tableRows(check.document, "hall-of-fame"),
            (std::vector<std::vector<std::string>>{
                {"11/2026", "<b>Ace</b>", "900", "Runway Three", "Troy OH"},
                {"9/2026", "Old \xc3\xbc", "500", "Tower & Co", "\"Dayton\""}}));
  EXPECT_EQ(check.document.byId("last-winner")->textContent(),
            "<b>Ace</b> of Runway Three with 900 Points (11/2026)");
  EXPECT_EQ(check.document.byId("count")->textContent(), "3 players in the league.");
  // The own board's players are marked, as the bulletin shows them in cyan.
  const auto trs = check.document.byId("standings")->all("tr");
  // One heading row and three players, so index 1 is rank 1, of the board named in the call to
  // leaguePage, and index 2 is another board's player.
  ASSERT_EQ(trs.size(), 4u);
  EXPECT_NE(trs[1]->attribute("class"), nullptr);
  EXPECT_EQ(trs[2]->attribute("class"), nullptr);
  EXPECT_NE(page.find("As Processed 12-23-2026 at 1:05:"), std::string::npos);
}

// 999 boards of 100 players: the page lists the first few hundred and says
// how many there are, so it stays small whatever the league.
TEST(LeaguePage, AThousandBoardLeagueGivesASmallPage) {
  // The list is built already ranked. Integer division gives each four players in a row the same
  // score, and the last one gets 32000 - 99999 / 4 = 7001, so no score reaches zero.
  std::string list;
  for (int board = 1; board <= 999; ++board)
    for (int p = 0; p < 100; ++p)
      list += scoreLine("Player " + std::to_string(board) + "-" + std::to_string(p),
                        32000 - (board * 100 + p) / 4, "Board " + std::to_string(board));
  LeagueStandings standings;
  // The last argument is filled on the side while the bulletin is made; the call without it must
  // return the same bytes.
  const std::string bulletin =
      currentScoresBulletinFromText({"RAVAVAZ.dat", list}, "Board 1", kToday, &standings);
  EXPECT_EQ(bulletin, currentScoresBulletinFromText({"RAVAVAZ.dat", list}, "Board 1", kToday))
      << "the page changes nothing of the bulletin";
  // The total counts every player of the list, 999 * 100, though only the first
  // kPageStandingsShown become rows.
  EXPECT_EQ(standings.total, 99900);
  const std::string page = leaguePage(standings, kHallOfFame, "Board 1");
  EXPECT_LT(page.size(), 100u * 1024) << "a page a phone opens at once";
  const HtmlCheck check = checkHtml(page);
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  const auto rows = tableRows(check.document, "standings");
  // Has to be an ASSERT: front() and back() below are undefined on an empty table.
  ASSERT_EQ(rows.size(), kPageStandingsShown);
  EXPECT_EQ(rows.front().at(1), "Player 1-0");
  // Row 300 is board 3, player 99, as boards 1 to 3 fill the first 300 places: 32000 - 399 / 4 =
  // 32000 - 99 = 31901.
  EXPECT_EQ(rows.back(),
            (std::vector<std::string>{"300", "Player 3-99", "31901", "Board 3", "Dayton OH"}));
  EXPECT_EQ(check.document.byId("count")->textContent(),
            "The first 300 of 99900 players; the board's league bulletin lists them all.");
  // The kept copy reads back as it was.
  const LeagueStandings back = parseStandings(standingsText(standings), "RAVAVAZ.WEB");
  // The total has to be kept in the text by itself, as 99900 can't be counted from the 300 rows
  // shown.
  EXPECT_EQ(back.shown, standings.shown);
  EXPECT_EQ(back.total, standings.total);
  EXPECT_EQ(back.processed, standings.processed);
}

class LeaguePageRuns : public ::testing::Test {
 protected:
  // May be called again within a test. The old board goes before its directory does, and the
  // setting is a further line at the end of the configuration, which must therefore already end in
  // a line break.
  void freshBoard(bool pages) {
    board_.reset();
    root_ = std::make_unique<TempRoot>();
    board_ = std::make_unique<LeagueBoard>(root_->dir(), memberThree());
    if (pages) board_->write("TAVREL.cfg", board_->read("TAVREL.cfg") + "Y\r\n");
  }
  // Paths are relative to the board, so sets taken under different temporary roots can be
  // compared. Directories are listed too.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(board_->dir()))
      out.insert(std::filesystem::relative(entry.path(), board_->dir()).string());
    return out;
  }
  HtmlCheck page() const { return checkHtml(board_->read("ravavaz.htm")); }
  // Declared before the board so that it is destroyed after it.
  std::unique_ptr<TempRoot> root_;
  std::unique_ptr<LeagueBoard> board_;
};

TEST_F(LeaguePageRuns, EachHalfThatComesKeepsTheOther) {
  freshBoard(true);
  board_->write("in/TR7003.DAT", scoreLine("Ann", 300) + scoreLine("Bob", 200, "Runway Three"));
  board_->run("INBOUND", kToday);
  HtmlCheck check = page();
  EXPECT_EQ(check.errors, std::vector<std::string>{});
  const std::vector<std::vector<std::string>> standings = {
      {"1", "Ann", "300", "Tower", "Dayton OH"}, {"2", "Bob", "200", "Runway Three", "Dayton OH"}};
  EXPECT_EQ(tableRows(check.document, "standings"), standings);
  EXPECT_TRUE(tableRows(check.document, "hall-of-fame").empty());

  // The next day only the hall of fame comes: the standings stay.
  board_->write("in/SHOF003.DAT", "\"11/2026\",\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n");
  board_->run("INBOUND", {2026, 12, 24, 10, 0, 0, 0});
  check = page();
  EXPECT_EQ(tableRows(check.document, "standings"), standings);
  EXPECT_EQ(
      tableRows(check.document, "hall-of-fame"),
      (std::vector<std::vector<std::string>>{{"11/2026", "Ace", "900", "Tower", "Dayton OH"}}));
  // The run of the 24th must not restamp the standings: they keep the time at which they were
  // processed.
  EXPECT_NE(board_->read("ravavaz.htm").find("As Processed 12-23-2026 at 1:05:"),
            std::string::npos);

  // Then only scores: the hall of fame stays.
  board_->write("in/TR8003.DAT", scoreLine("Cy", 50));
  board_->run("INBOUND", {2026, 12, 25, 10, 0, 0, 0});
  check = page();
  EXPECT_EQ(tableRows(check.document, "standings"),
            (std::vector<std::vector<std::string>>{{"1", "Cy", "50", "Tower", "Dayton OH"}}));
  EXPECT_EQ(tableRows(check.document, "hall-of-fame").size(), 1u);
  EXPECT_FALSE(board_->exists("tavrel.upd"));
}

TEST_F(LeaguePageRuns, WithTheSettingOffNothingNewIsWritten) {
  // Indexed by the setting: 0 is off, 1 is on.
  std::string bulletins[2];
  std::set<std::string> files[2];
  for (const bool pages : {false, true}) {
    freshBoard(pages);
    board_->write("in/TR7003.DAT", scoreLine("Ann", 300));
    board_->write("in/SHOF003.DAT", "\"11/2026\",\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n");
    board_->run("INBOUND", kToday);
    // Both rounds start from a new board with the same input and the same clock, so a difference
    // can only come from the setting.
    bulletins[pages] = board_->read("RAVAVAZ.ANS") + board_->read("IBBSHOF.ANS");
    files[pages] = names();
  }
  EXPECT_EQ(bulletins[0], bulletins[1]);
  std::set<std::string> added;
  for (const std::string& name : files[1])
    if (!files[0].contains(name)) added.insert(name);
  EXPECT_EQ(added, (std::set<std::string>{"RAVAVAZ.WEB", "IBBSHOF.WEB", "ravavaz.htm"}));
}

// A regional hub shows what it received and passes on; the coordinator shows
// the list its BOTH ranked and its master.
TEST_F(LeaguePageRuns, HubsAndTheCoordinatorWriteThePageToo) {
  // Both boards live under this root. The fixture's own board is never made here, so names() and
  // page() would dereference a null pointer.
  const TempRoot root;
  const std::string entry = "\"11/2026\",\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n";
  LeagueBoard hub(root.dir(), regionalHub("ANORM", {{"003", "1:100/3", "Runway Three", "ACRASH"}}));
  LeagueBoard coordinator(root.dir(), {"001",
                                       "1:100/1",
                                       "1:150/1",
                                       "Tower",
                                       "Dayton OH",
                                       "3",
                                       "Y",
                                       "ANORM",
                                       {{"002", "1:100/2", "Radar", "AHOLD"}}});
  hub.write("in/TR9002.DAT", scoreLine("Ann", 300));
  hub.write("in/SHOF002.DAT", entry);
  // The coordinator's BOTH ranks its own players a moment before its INBOUND.
  coordinator.writeGame({{"Bob", 200}}, "12-23-2026");
  // The coordinator's hall of fame is put in place directly, where the hub gets the same entry
  // through its inbound directory.
  coordinator.write("ibbs/sibbshof.DAT", entry);
  for (const LeagueBoard* board : {&hub, &coordinator}) {
    board->write("TAVREL.cfg", board->read("TAVREL.cfg") + "Y\r\n");
    board->run(board == &hub ? "INBOUND" : "BOTH", kToday);
    const HtmlCheck check = checkHtml(board->read("ravavaz.htm"));
    EXPECT_EQ(check.errors, std::vector<std::string>{});
    EXPECT_EQ(tableRows(check.document, "standings").size(), 1u);
    EXPECT_EQ(tableRows(check.document, "hall-of-fame").size(), 1u);
  }
  EXPECT_EQ(tableRows(checkHtml(hub.read("ravavaz.htm")).document, "standings")[0][1], "Ann");
  EXPECT_EQ(tableRows(checkHtml(coordinator.read("ravavaz.htm")).document, "standings")[0][1],
            "Bob");
}

// INBOUND killed before every file-system call: after the next run's lock,
// the scores bulletin and the page show the same standings, old or new.
TEST_F(LeaguePageRuns, TheBulletinAndThePageLandTogetherAtAnyKill) {
  // Checks that bulletin and page agree on one player, then returns what the bulletin says.
  // Looking at the first row is enough, as each list holds a single player.
  const auto shows = [&](const std::string& name) {
    const bool inBulletin = board_->read("RAVAVAZ.ANS").find(name) != std::string::npos;
    const auto rows = tableRows(page().document, "standings");
    const bool inPage = !rows.empty() && rows[0].at(1) == name;
    EXPECT_EQ(inBulletin, inPage) << name;
    return inBulletin;
  };
  int midway = 0;
  // The first function builds a board that already shows Old, the second is the run to be killed,
  // and the third checks what is left.
  const int points = forEachKillPoint(
      [&] {
        freshBoard(true);
        board_->write("in/TR7003.DAT", scoreLine("Old", 300));
        board_->run("INBOUND", kToday);
        board_->write("in/TR8003.DAT", scoreLine("New", 400));
      },
      [&] {
        board_->run("INBOUND", {2026, 12, 24, 10, 0, 0, 0});
      },
      [&](int n, bool killed) {
        SCOPED_TRACE(n);
        // An update file left behind means the kill fell between the start and the end of the
        // update, which is the case the next lock has to settle.
        if (killed && board_->exists("tavrel.upd")) ++midway;
        { SharedLock next(GameFiles(board_->dir())); }
        // Exactly one of the two may show: both or neither would be a mixed or lost update. The
        // lock above is released at its closing brace, before the files are read.
        EXPECT_NE(shows("Old"), shows("New"));
        EXPECT_FALSE(board_->exists("tavrel.upd"));
      });
  EXPECT_GT(points, 10);
  // Without a kill that left the update file, the test would pass with no recovery ever tried.
  EXPECT_GT(midway, 0);
}

}  // namespace
}  // namespace tav::testing
