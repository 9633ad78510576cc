// OUTBOUND on a member and on a regional hub: the roll-over, the own score
// file, the new month's candidate and the merges of what downlinks sent.

#include <gtest/gtest.h>

#include "exchange_test_messages.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

using Messages = std::vector<StoredMessage>;

// Outside days 1 to 3, when candidates are handled, and in the month of the game dates used with
// it, so these runs do not roll over.
constexpr LocalTime kDecember23{2026, 12, 23, 10, 0, 0, 0};

// Member and hub share one directory, so each test runs just one of them. root_ comes first so
// that it is built before the boards and destroyed after them.
class OutboundTest : public ::testing::Test {
 protected:
  TempRoot root_;
  LeagueBoard member_{root_.dir(), memberThree()};
  LeagueBoard hub_{root_.dir(),
                   regionalHub("AHOLD", {{"003", "1:100/3", "Runway Three", "ANORM"}})};
};

// Board and location are parameters because a hub's file mixes its own lines with those of its
// downlinks.
std::string scoreLine(const std::string& name, int score, const std::string& bbs,
                      const std::string& location) {
  return "\"" + name + "\"," + std::to_string(score) + ",\"" + bbs + "\",\"" + location + "\"\r\n";
}

// The game was last played in December and the run is in January, so each case rolls over. The
// players' best becomes last month's entry, and the all-time entry is the best of that, the old
// last month and the old all-time. With no players, Old's 900 beats Older's 600 and last month is
// left empty with 0; at 800 against 800 the older holder stays.
TEST_F(OutboundTest, TheRollOverKeepsTheMonthsBestAndTheBestEver) {
  const struct {
    std::vector<Player> players;
    Player lastMonth, allTime;
    std::string scoreFile, candidate;
    const char* reason;
  } cases[] = {
      {{{"Tess", 800}, {"Fay", 800}, {"Ace", 300}},
       {"Old", 500},
       {"Older", 600},
       "\"Last Month\",0,800,0,\"Tess\"\r\n\"All Time\",0,800,0,\"Tess\"\r\n",
       scoreLine("Tess", 800, "Runway Three", "Troy OH"),
       "of equal pays the first wins"},
      {{},
       {"Old", 900},
       {"Older", 600},
       "\"Last Month\",0,0,0,\"\"\r\n\"All Time\",0,900,0,\"Old\"\r\n",
       scoreLine("", 0, "Runway Three", "Troy OH"),
       "nobody scored; last month beats the best ever"},
      {{{"Tess", 800}},
       {"Old", 100},
       {"Older", 800},
       "\"Last Month\",0,800,0,\"Tess\"\r\n\"All Time\",0,800,0,\"Older\"\r\n",
       scoreLine("Tess", 800, "Runway Three", "Troy OH"),
       "the older holder keeps a tie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // The cases share one board. Writing the game anew also sets its date back to December;
    // without that the second case would find January and not roll over.
    member_.writeGame(c.players, "12-30-2026", c.lastMonth, c.allTime);
    member_.run("OUTBOUND", {2027, 1, 2, 10, 0, 0, 0});
    EXPECT_EQ(member_.read("TAVREL.sco"), c.scoreFile);
    // The date moves to the day of the run, which keeps a later run in January from rolling over
    // again.
    EXPECT_EQ(member_.read("TAVREL.lst"), "\"01-02-2027\"\r\n");
    EXPECT_EQ(member_.read("sibbshof.003"), c.candidate) << "day 2: last month's best goes up";
    EXPECT_FALSE(member_.exists("lasthigh.net"));
  }
}

// Two separate reasons not to roll over: first the date file names the same month, then it is
// missing although the run is in January. In both the scores must stay byte for byte and no winner
// is put aside in lasthigh.net.
TEST_F(OutboundTest, NoRollOverInTheSameMonthOrWithoutTheDateFile) {
  member_.writeGame({{"Tess", 800}}, "12-01-2026");
  const std::string scores = member_.read("TAVREL.sco");
  member_.run("OUTBOUND", kDecember23);
  EXPECT_EQ(member_.read("TAVREL.sco"), scores);
  std::filesystem::remove(member_.dir() + "TAVREL.lst");
  member_.run("OUTBOUND", {2027, 1, 2, 10, 0, 0, 0});
  EXPECT_EQ(member_.read("TAVREL.sco"), scores);
  EXPECT_FALSE(member_.exists("lasthigh.net"));
}

// The first line holds the turns per day, which the hub checks before it merges. Zed's 0 is left
// out, and the comma in "Tom, Jr." does no harm inside the quotes.
TEST_F(OutboundTest, AMemberSendsItsPlayersWithAScoreToItsHub) {
  member_.writeGame({{"Ann", 300}, {"Zed", 0}, {"Tom, Jr.", 5}}, "12-23-2026");
  member_.run("OUTBOUND", kDecember23);
  EXPECT_EQ(member_.read("TAVREL1.003"), "\"3\"\r\n" +
                                             scoreLine("Ann", 300, "Runway Three", "Troy OH") +
                                             scoreLine("Tom, Jr.", 5, "Runway Three", "Troy OH"));
  EXPECT_EQ(storedMessages(member_.netDir()), (Messages{{"TAVREL IBBS", "TAVREL1.003"}}));
}

// Without a positive score not even the turns line is written, so the hub gets no file with a
// heading and no records.
TEST_F(OutboundTest, NoScoresNoFileAndNoMessage) {
  member_.writeGame({{"Zed", 0}}, "12-23-2026");
  member_.run("OUTBOUND", kDecember23);
  EXPECT_FALSE(member_.exists("TAVREL1.003"));
  EXPECT_EQ(storedMessages(member_.netDir()), Messages{});
}

TEST_F(OutboundTest, ALeftoverScoreFileOfTheSameNameIsWrittenAnew) {
  // A mailer that keeps sent files leaves the file of the run 99 runs ago.
  member_.write("TAVREL1.003", "\"3\"\r\n" + scoreLine("Ann", 100, "Runway Three", "Troy OH"));
  member_.writeGame({{"Ann", 300}}, "12-23-2026");
  member_.run("OUTBOUND", kDecember23);
  // One record only: the old 100 is replaced, not added to.
  EXPECT_EQ(member_.read("TAVREL1.003"),
            "\"3\"\r\n" + scoreLine("Ann", 300, "Runway Three", "Troy OH"));
}

// Number 12 is highest but empty, so 9 is taken and 5 is stale; all three are deleted. Zero is
// dropped in the merge.
TEST_F(OutboundTest, AHubMergesTheNewestNonEmptyFileOfEachDownlink) {
  hub_.writeGame({{"Hub Heinz", 450}}, "12-23-2026");
  const std::string tess = scoreLine("Tess", 800, "Runway Three", "Troy OH");
  hub_.write("in/TAVREL12.003", "");
  hub_.write("in/tavrel9.003",
             "\"3\"\r\n" + tess + scoreLine("Zero", 0, "Runway Three", "Troy OH"));
  hub_.write("in/TAVREL5.003", "\"3\"\r\n" + scoreLine("Stale", 1, "Runway Three", "Troy OH"));
  hub_.run("OUTBOUND", kDecember23);
  for (const char* gone : {"in/TAVREL12.003", "in/tavrel9.003", "in/TAVREL5.003"}) {
    EXPECT_FALSE(hub_.exists(gone)) << gone;
  }
  const std::string own = "\"3\"\r\n" + scoreLine("Hub Heinz", 450, "Regional Radar", "Xenia OH");
  // The hub's own turns line and scores come first, then the downlink's records without their
  // turns line, so the file has just one heading.
  EXPECT_EQ(hub_.read("TAVREL1.002"), own + tess);
  EXPECT_EQ(hub_.read("ibbs/TAVREL.003"), "\"3\"\r\n" + tess);
  EXPECT_EQ(storedMessages(hub_.netDir()), (Messages{{"TAVREL IBBS", "TAVREL1.002"}}));

  // Nothing new the next time: the stored copy still counts.
  hub_.run("OUTBOUND", kDecember23);
  // The incoming directory is empty now, so Tess can only come from ibbs/TAVREL.003. The file name
  // has moved on to sequence 2.
  EXPECT_EQ(hub_.read("TAVREL2.002"), own + tess);
}

TEST_F(OutboundTest, ADownlinkWithOtherTurnsPerDayIsLoggedAndKept) {
  // "03" is not "3": the turns per day are compared as text.
  hub_.write("in/TAVREL3.003", "\"03\"\r\n" + scoreLine("Tess", 800, "Runway Three", "Troy OH"));
  hub_.run("OUTBOUND", kDecember23);
  EXPECT_TRUE(hub_.exists("in/TAVREL3.003"));
  // The hub has no scores of its own here, so with the downlink refused there is nothing to send
  // up.
  EXPECT_FALSE(hub_.exists("TAVREL1.002"));
  const std::string log = hub_.read("ravavaz.log");
  EXPECT_EQ(log.substr(0, 11), "12-23-2026 ");
  // The date and a blank fill the first 11 characters. The 8 after them, positions 11 to 18, are
  // not compared, and the message starts at 19.
  EXPECT_EQ(log.substr(19), "  Downlink System 003. Invalid plays per day!\r\n");
}

// On day 2 the winner in lasthigh.net would become a candidate; on day 3 it is dropped. The stored
// copy must go as well, or last month's 800 would be sent up as a score of the new month.
TEST_F(OutboundTest, LastMonthsWinnerOnTheThirdOnlyClearsTheOldMonth) {
  hub_.writeGame({}, "01-01-2027");
  hub_.write("lasthigh.net", "\"Last Month\",0,900,0,\"Ace\"\r\n");
  hub_.write("ibbs/TAVREL.003", "\"3\"\r\n" + scoreLine("Tess", 800, "Runway Three", "Troy OH"));
  hub_.write("sibbshof.002", scoreLine("Old", 1, "Regional Radar", "Xenia OH"));
  hub_.run("OUTBOUND", {2027, 1, 3, 10, 0, 0, 0});
  for (const char* gone : {"lasthigh.net", "ibbs/TAVREL.003", "sibbshof.002", "TAVREL1.002"}) {
    EXPECT_FALSE(hub_.exists(gone)) << gone;
  }
  EXPECT_EQ(storedMessages(hub_.netDir()), Messages{});
}

// On day 2 the hub's own winner is written first and the downlink's candidate after it, in one
// file under the hub's number. The upper-case name shows that incoming candidates are found in
// either case.
TEST_F(OutboundTest, DownlinkCandidatesAreMergedOnDaysOneToThreeOnly) {
  const std::string theirs = scoreLine("Tess", 800, "Runway Three", "Troy OH");
  hub_.writeGame({}, "01-01-2027");
  hub_.write("lasthigh.net", "\"Last Month\",0,450,0,\"Hub Heinz\"\r\n");
  hub_.write("in/SIBBSHOF.003", theirs);
  hub_.run("OUTBOUND", {2027, 1, 2, 10, 0, 0, 0});
  EXPECT_EQ(hub_.read("sibbshof.002"),
            scoreLine("Hub Heinz", 450, "Regional Radar", "Xenia OH") + theirs);
  EXPECT_FALSE(hub_.exists("in/SIBBSHOF.003"));
  EXPECT_EQ(storedMessages(hub_.netDir()), (Messages{{"Tavrel HOF Data", "sibbshof.002"}}));

  // The first run's candidate and message are removed so that the checks after day 4 see only that
  // run's work.
  std::filesystem::remove(hub_.dir() + "sibbshof.002");
  std::filesystem::remove(hub_.netDir() + "2.msg");
  hub_.write("in/sibbshof.003", theirs);
  hub_.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_FALSE(hub_.exists("in/sibbshof.003")) << "too late: deleted unmerged";
  EXPECT_FALSE(hub_.exists("sibbshof.002"));
  EXPECT_EQ(storedMessages(hub_.netDir()), Messages{});
}

}  // namespace
}  // namespace tav::testing
