// The league coordinator's OUTBOUND: the ranking, its distribution and the
// monthly hall-of-fame update.

#include <gtest/gtest.h>

#include "exchange_test_messages.h"
#include "ibbs/exchange_steps.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

using Messages = std::vector<StoredMessage>;

std::string scoreLine(const std::string& name, int score, const std::string& bbs = "Tower",
                      const std::string& location = "Dayton OH") {
  return "\"" + name + "\"," + std::to_string(score) + ",\"" + bbs + "\",\"" + location + "\"\r\n";
}

TEST(Ranking, HighestFirstAndEqualScoresInFileOrder) {
  const struct {
    std::vector<std::int16_t> scores;
    std::vector<std::uint32_t> order;
    const char* reason;
  } cases[] = {
      {{50, 80, 80, 20}, {1, 2, 0, 3}, "A B C D with 50 80 80 20 rank B C A D"},
      {{0, -5, 32767, -32768, 0}, {2, 0, 4, 1, 3}, "the ends of the 16-bit range"},
      {{7, 7, 7}, {0, 1, 2}, "all equal: file order"},
      {{}, {}, "nothing to rank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(rankOrder(c.scores), c.order);
  }
}

TEST(Ranking, TheBestCandidateIsTheFirstOfTheHighestAboveZero) {
  EXPECT_EQ(bestCandidate({{"A", 300, "x", "y"}, {"B", 900, "x", "y"}, {"C", 900, "z", "y"}}).name,
            "B");
  EXPECT_EQ(bestCandidate({{"A", 0, "x", "y"}, {"B", -4, "x", "y"}}),
            (ScoreRecord{" ", 0, " ", " "}));
  EXPECT_EQ(bestCandidate({}), (ScoreRecord{" ", 0, " ", " "}));
}

class CoordinatorTest : public ::testing::Test {
 protected:
  TempRoot root_;
  LeagueBoard alone_{root_.dir(), {"001", "1:100/1", "1:150/1", "Tower", "Dayton OH"}};
};

TEST_F(CoordinatorTest, WithoutDownlinksItRanksAndKeepsTheHallOfFameButSendsNothing) {
  alone_.writeGame({{"A", 50}, {"B", 80}, {"C", 80}, {"D", 20}}, "01-01-2027");
  alone_.write("sibbshof.001",
               scoreLine("X", 300) + scoreLine("Y", 900, "Far", "Away") + scoreLine("Z", 900));
  alone_.write("ibbs/sibbshof.DAT", "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n");
  alone_.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_EQ(alone_.read("ibbs/RAVAVAZ.dat"),
            scoreLine("B", 80) + scoreLine("C", 80) + scoreLine("A", 50) + scoreLine("D", 20));
  EXPECT_EQ(alone_.read("ibbs/sibbshof.DAT"),
            "\"12/2026\",\"Y\",900,\"Far\",\"Away\"\r\n"
            "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n");
  EXPECT_FALSE(alone_.exists("sibbshof.001"));
  EXPECT_EQ(storedMessages(alone_.netDir()), Messages{});
}

TEST_F(CoordinatorTest, TheHallOfFameIsUpdatedOnTheFourthOnly) {
  const struct {
    LocalTime when;
    std::string candidates;
    std::string master;
    const char* reason;
  } cases[] = {
      {{2026, 10, 4, 10, 0, 0, 0},
       scoreLine("Y", 900),
       "\"9/2026\",\"Y\",900,\"Tower\",\"Dayton OH\"\r\n",
       "October names September, no leading zero"},
      {{2026, 10, 4, 10, 0, 0, 0},
       scoreLine("Y", 0) + scoreLine("Z", 0),
       "\"9/2026\",\" \",0,\" \",\" \"\r\n",
       "all candidates at 0: a blank entry"},
      {{2026, 10, 5, 10, 0, 0, 0}, scoreLine("Y", 900), "", "the 5th is too late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::filesystem::remove(alone_.dir() + "ibbs/sibbshof.DAT");
    alone_.write("sibbshof.001", c.candidates);
    alone_.run("OUTBOUND", c.when);
    EXPECT_EQ(alone_.read("ibbs/sibbshof.DAT"), c.master);
  }
}

TEST(CoordinatorDistribution, EachDownlinkGetsTheRankingAndTheHallOfFame) {
  TempRoot root;
  LeagueBoard coordinator{
      root.dir(),
      {"001",
       "1:100/1",
       "1:150/1",
       "Tower",
       "Dayton OH",
       "3",
       "N",
       "ANORM",
       {{"002", "1:100/2", "Radar", "AHOLD"}, {"005", "1:100/5", "Five", "ACRASH"}}}};
  coordinator.writeGame({{"A", 50}}, "01-01-2027");
  coordinator.write("sibbshof.001", scoreLine("A", 50));
  // The daily gate of a board answering N passes on a day not yet processed.
  coordinator.write("lstibbs.dat", std::string("\x03\x00\x06\x00", 4));
  coordinator.run("OUTBOUND", {2027, 1, 4, 10, 0, 0, 0});
  EXPECT_EQ(coordinator.read("ibbs/TR7002.DAT"), scoreLine("A", 50));
  EXPECT_EQ(coordinator.read("ibbs/TR7005.DAT"), scoreLine("A", 50));
  const std::string master = "\"12/2026\",\"A\",50,\"Tower\",\"Dayton OH\"\r\n";
  EXPECT_EQ(coordinator.read("ibbs/SHOF002.DAT"), master);
  EXPECT_EQ(coordinator.read("ibbs/SHOF005.DAT"), master);
  EXPECT_EQ(storedMessages(coordinator.netDir()), (Messages{{"Tavrel IBBS", "TR7002.DAT"},
                                                            {"Tavrel IBBS", "TR7005.DAT"},
                                                            {"Tavrel HOF", "SHOF002.DAT"},
                                                            {"Tavrel HOF", "SHOF005.DAT"}}));
  EXPECT_FALSE(coordinator.exists("TAVREL6.001")) << "the previous run's file is gone";
}

}  // namespace
}  // namespace tav::testing
