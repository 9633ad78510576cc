// A whole league in temporary directories: the coordinator 001 with the
// regional hub 002 (members 003 and 004) and the member 005 below it, run
// day by day across a month's end with a test mailer carrying the files.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "support/league_board.h"
#include "support/test_mailer.h"

namespace tav::testing {
namespace {

struct Day {
  int year, month, day;
};

class LeagueTest : public ::testing::Test {
 protected:
  LeagueTest() {
    add({"001",
         "1:100/1",
         "1:150/1",
         "Control Tower BBS",
         "Dayton OH",
         "3",
         "Y",
         "ANORM",
         {{"002", "1:100/2", "Regional Radar", "AHOLD"},
          {"005", "1:100/5", "Final Five", "ANORM"}}});
    add(regionalHub("ANORM", {{"003", "1:100/3", "Runway Three", "ACRASH"},
                              {"004", "1:100/4", "Approach", "ANORM"}}));
    add(memberThree());
    add({"004", "1:100/4", "1:100/2", "Approach Four", "Piqua OH", "3", "Y", "AHOLD"});
    add({"005", "1:100/5", "1:100/1", "Final Five", "Lima OH"});
    board("001").writeGame({{"Cora Tower", 700}, {"Nil Score", 0}}, "12-27-2026");
    board("002").writeGame({{"Hub Heinz", 450}}, "12-27-2026");
    board("003").writeGame({{"Tess Three", 800}, {"Tom, Jr.", 300}}, "12-27-2026");
    board("004").writeGame({{"Ace Lindqvist", 2400}, {"Fay Four", 800}}, "12-27-2026",
                           {"Old Winner", 1500}, {"Old Winner", 3000});
    board("005").writeGame({{"Lou Five", 650}}, "12-27-2026");
  }

  void add(BoardSetup setup) {
    auto created = std::make_unique<LeagueBoard>(root_.dir(), std::move(setup));
    mailer_.addBoard(created->setup().address, created->netDir(), created->inDir());
    boards_[created->setup().code] = std::move(created);
  }
  const LeagueBoard& board(const std::string& code) { return *boards_.at(code); }

  void runAll(const std::vector<std::string>& codes, const std::string& command, Day day) {
    for (const std::string& code : codes) {
      board(code).run(command, {day.year, day.month, day.day, 10, 0, 0, 0});
      for (const Delivery& delivery : mailer_.deliverAll()) carried_.push_back(delivery);
      ASSERT_FALSE(board(code).exists("ravavaz.log"))
          << code << ": " << board(code).read("ravavaz.log");
    }
  }
  // A day of the league: every board's event runs BOTH, members first; then
  // the boards below the coordinator take in what came down.
  void playDay(Day day) {
    SCOPED_TRACE(std::to_string(day.month) + "/" + std::to_string(day.day));
    runAll({"003", "004", "005", "002", "001"}, "BOTH", day);
    runAll({"002", "003", "004", "005"}, "INBOUND", day);
  }

  // The player names of a current scores bulletin, in their order.
  std::vector<std::string> ranking(const std::string& code) {
    std::vector<std::string> names;
    const std::vector<std::string> lines = linesOf(board(code).read("RAVAVAZ.ANS"));
    for (std::size_t i = 4; i < lines.size(); ++i) {
      const std::string name = lines[i].substr(lines[i].find("m", 10) + 1, 16);
      names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return names;
  }

  TempRoot root_;
  TestMailer mailer_;
  std::vector<Delivery> carried_;
  std::map<std::string, std::unique_ptr<LeagueBoard>> boards_;
};

const std::vector<std::string> kDecemberRanking = {
    "Ace Lindqvist", "Tess Three", "Fay Four", "Cora Tower", "Lou Five", "Hub Heinz", "Tom, Jr."};

TEST_F(LeagueTest, ScoresRiseToTheCoordinatorAndTheRankingReachesEveryBoard) {
  playDay({2026, 12, 28});
  for (const char* code : {"001", "002", "003", "004", "005"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ranking(code), kDecemberRanking);
  }
  // A player's own board shows him in cyan, the others in red.
  EXPECT_NE(board("003").read("RAVAVAZ.ANS").find("\x1b[36mTess Three"), std::string::npos);
  EXPECT_NE(board("001").read("RAVAVAZ.ANS").find("\x1b[31mTess Three"), std::string::npos);

  // Each downlink's messages carry its own packet status.
  const std::map<std::string, int> attributes = {
      {"1:100/1>1:100/2", 0x0391}, {"1:100/1>1:100/5", 0x0191}, {"1:100/2>1:100/3", 0x0193},
      {"1:100/2>1:100/4", 0x0191}, {"1:100/3>1:100/2", 0x0191}, {"1:100/4>1:100/2", 0x0391},
      {"1:100/2>1:100/1", 0x0191}, {"1:100/5>1:100/1", 0x0191}};
  for (const Delivery& delivery : carried_) {
    SCOPED_TRACE(delivery.from + ">" + delivery.to + " " + delivery.fileName);
    EXPECT_EQ(delivery.attribute, attributes.at(delivery.from + ">" + delivery.to));
    const bool up =
        delivery.to == "1:100/1" || (delivery.from != "1:100/1" && delivery.to == "1:100/2");
    EXPECT_EQ(delivery.subject, up ? "TAVREL IBBS" : "Tavrel IBBS");
  }
  EXPECT_EQ(carried_.size(), 8u) << "four files up the tree, four down";

  // The next day one player has played on; a member that sent nothing new
  // still counts with its stored scores, and nobody appears twice.
  board("005").writeGame({{"Lou Five", 3100}}, "12-29-2026");
  board("003").write("TAVREL.sco", "");
  std::filesystem::remove(board("003").dir() + "TAVREL.sco");
  playDay({2026, 12, 29});
  std::vector<std::string> expected = kDecemberRanking;
  expected.erase(std::find(expected.begin(), expected.end(), "Lou Five"));
  expected.insert(expected.begin(), "Lou Five");
  EXPECT_EQ(ranking("004"), expected);
}

TEST_F(LeagueTest, TheNewMonthRollsOverAndTheHallOfFameNamesLastMonthsWinner) {
  playDay({2026, 12, 30});
  for (int day : {1, 2, 3}) playDay({2027, 1, day});

  // OUTBOUND rolled every score file over, the game not having run yet.
  EXPECT_EQ(board("004").read("TAVREL.sco"),
            "\"Last Month\",0,2400,0,\"Ace Lindqvist\"\r\n"
            "\"All Time\",0,3000,0,\"Old Winner\"\r\n");
  EXPECT_EQ(board("001").read("TAVREL.sco"),
            "\"Last Month\",0,700,0,\"Cora Tower\"\r\n\"All Time\",0,700,0,\"Cora Tower\"\r\n");
  EXPECT_FALSE(board("004").exists("lasthigh.net"));
  EXPECT_FALSE(board("001").exists("ibbs/sibbshof.DAT")) << "no update before the 4th";
  // Every board's December best reached the coordinator by the 3rd, those
  // below the hub through the hub's own candidate file.
  std::multiset<std::string> candidates;
  for (const std::string& line : linesOf(board("001").read("sibbshof.001"))) {
    candidates.insert(line.substr(1, line.find('"', 1) - 1));
  }
  EXPECT_EQ(candidates, (std::multiset<std::string>{"Cora Tower", "Hub Heinz", "Tess Three",
                                                    "Ace Lindqvist", "Lou Five"}));

  // A new player in January; the December players are gone from the league
  // once the hubs have dropped their stored copies.
  board("003").writeGame({{"Jan Pilot", 500}}, "01-04-2027", {"Tess Three", 800});
  playDay({2027, 1, 4});
  for (const char* code : {"001", "002", "003", "004", "005"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ranking(code), std::vector<std::string>{"Jan Pilot"});
    const std::vector<std::string> hall = linesOf(board(code).read("IBBSHOF.ANS"));
    ASSERT_EQ(hall.size(), 5u);
    EXPECT_EQ(hall[4].substr(0, 13), "\x1b[32m12/2026 ");
    EXPECT_NE(hall[4].find("Ace Lindqvist"), std::string::npos);
    EXPECT_NE(hall[4].find("Approach Four"), std::string::npos);
  }
  EXPECT_EQ(board("001").read("ibbs/sibbshof.DAT"),
            "\"12/2026\",\"Ace Lindqvist\",2400,\"Approach Four\",\"Piqua OH\"\r\n");
  EXPECT_FALSE(board("001").exists("sibbshof.001")) << "the candidates are used up";

  // A later run on the 4th does not add the month again.
  playDay({2027, 1, 5});
  EXPECT_EQ(linesOf(board("001").read("ibbs/sibbshof.DAT")).size(), 1u);
}

}  // namespace
}  // namespace tav::testing
