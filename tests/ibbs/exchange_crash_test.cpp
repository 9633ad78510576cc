// The league's updates of several files, killed before every file-system
// call in turn: the next run on the same day ends as if the killed one had
// not begun or had completed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange_test_messages.h"
#include "support/kill_points.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

constexpr LocalTime kJanuary4{2027, 1, 4, 10, 0, 0, 0};

std::string scoreLine(const std::string& name, int score) {
  return "\"" + name + "\"," + std::to_string(score) + ",\"Tower\",\"Dayton OH\"\r\n";
}

// No work file of a killed writer and no redo record outlive the next run.
void expectNoLeftovers(const std::string& dir) {
  for (const std::string sub : {"", "ibbs/"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir + sub)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << sub << name;
      EXPECT_NE(name, "tavrel.upd");
    }
  }
}

class ExchangeCrash : public ::testing::Test {
 protected:
  void freshBoard(BoardSetup setup) {
    board_.reset();
    root_ = std::make_unique<TempRoot>();
    board_ = std::make_unique<LeagueBoard>(root_->dir(), std::move(setup));
  }
  std::unique_ptr<TempRoot> root_;
  std::unique_ptr<LeagueBoard> board_;
};

// The month rolled over by OUTBOUND: killed anywhere, the next run still
// keeps last month's winner and sends him up as the board's candidate.
TEST_F(ExchangeCrash, TheRollOverKeepsLastMonthsWinnerAtAnyKill) {
  const int points = forEachKillPoint(
      [&] {
        freshBoard(memberThree());
        board_->writeGame({{"Tess", 800}, {"Ace", 300}}, "12-30-2026", {"Old", 500},
                          {"Older", 600});
      },
      [&] {
        board_->run("OUTBOUND", {2027, 1, 2, 10, 0, 0, 0});
      },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        board_->run("OUTBOUND", {2027, 1, 2, 11, 0, 0, 0});
        EXPECT_EQ(board_->read("TAVREL.sco"),
                  "\"Last Month\",0,800,0,\"Tess\"\r\n\"All Time\",0,800,0,\"Tess\"\r\n");
        EXPECT_EQ(board_->read("sibbshof.003"), "\"Tess\",800,\"Runway Three\",\"Troy OH\"\r\n");
        EXPECT_FALSE(board_->exists("lasthigh.net")) << "consumed by the candidate";
        expectNoLeftovers(board_->dir());
      });
  EXPECT_GT(points, 10);
}

TEST_F(ExchangeCrash, TheHallOfFameGainsTheMonthOnceAtAnyKill) {
  const std::string master =
      "\"12/2026\",\"Y\",900,\"Tower\",\"Dayton OH\"\r\n"
      "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n";
  const int points = forEachKillPoint(
      [&] {
        freshBoard({"001",
                    "1:100/1",
                    "1:150/1",
                    "Tower",
                    "Dayton OH",
                    "3",
                    "Y",
                    "ANORM",
                    {{"002", "1:100/2", "Radar", "AHOLD"}}});
        board_->writeGame({{"A", 50}}, "01-01-2027");
        board_->write("sibbshof.001", scoreLine("X", 300) + scoreLine("Y", 900));
        board_->write("ibbs/sibbshof.DAT", "\"11/2026\",\"Old\",500,\"Tower\",\"Dayton OH\"\r\n");
      },
      [&] { board_->run("OUTBOUND", kJanuary4); },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        board_->run("OUTBOUND", kJanuary4);  // the next run, the same day
        EXPECT_EQ(board_->read("ibbs/sibbshof.DAT"), master);
        EXPECT_EQ(board_->read("ibbs/SHOF002.DAT"), master) << "the downlink's copy";
        EXPECT_FALSE(board_->exists("sibbshof.001"));
        const std::vector<StoredMessage> sent = storedMessages(board_->netDir());
        EXPECT_NE(std::find(sent.begin(), sent.end(), StoredMessage{"Tavrel HOF", "SHOF002.DAT"}),
                  sent.end());
        expectNoLeftovers(board_->dir());
      });
  EXPECT_GT(points, 10);
}

TEST_F(ExchangeCrash, AKilledRunNeverUsesUpTheDayOfAMailerThatKeepsSentFiles) {
  BoardSetup member = memberThree();
  member.killFileSent = "N";
  const int points = forEachKillPoint(
      [&] {
        freshBoard(member);
        board_->writeGame({{"Ann", 300}}, "01-04-2027");
        board_->write("lstibbs.dat", std::string("\x03\x00\x06\x00", 4));
      },
      [&] { board_->run("BOTH", kJanuary4); },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        board_->run("BOTH", kJanuary4);
        const std::vector<StoredMessage> sent = storedMessages(board_->netDir());
        EXPECT_NE(std::find_if(sent.begin(), sent.end(),
                               [](const StoredMessage& m) { return m.name == "TAVREL IBBS"; }),
                  sent.end())
            << "the day's scores went to the hub";
        EXPECT_EQ(board_->read("lstibbs.dat").substr(0, 2), std::string("\x04\x00", 2))
            << "the day is marked done";
        expectNoLeftovers(board_->dir());
      });
  EXPECT_GT(points, 10);
}

// The coordinator's day with several downlinks, whose files are written as
// batches flushed together (the stored copies of what they sent, then the
// ranking's copies and the messages that send them), killed anywhere: the
// next run merges every downlink's scores once, and every message either
// run left sends a whole ranking.
TEST_F(ExchangeCrash, TheCoordinatorsBatchesForItsDownlinksLandAtAnyKill) {
  const std::vector<std::pair<std::string, std::string>> sent = {
      {"002", scoreLine("Bo", 700)}, {"003", scoreLine("Cy", 500)}, {"004", scoreLine("Di", 100)}};
  const std::string ranking =
      scoreLine("Bo", 700) + scoreLine("Cy", 500) + scoreLine("Ann", 300) + scoreLine("Di", 100);
  const int points = forEachKillPoint(
      [&] {
        BoardSetup coordinator{"001", "1:100/1", "1:150/1", "Tower", "Dayton OH"};
        for (const auto& [code, scores] : sent)
          coordinator.downlinks.push_back({code, "1:100/" + code.substr(2), "B", "ANORM"});
        freshBoard(coordinator);
        board_->writeGame({{"Ann", 300}}, "01-10-2027");
        for (const auto& [code, scores] : sent)
          board_->write("in/TAVREL1." + code, "\"3\"\r\n" + scores);
      },
      [&] {
        board_->run("BOTH", {2027, 1, 10, 10, 0, 0, 0});
      },
      [&](int n, bool) {
        SCOPED_TRACE(n);
        board_->run("BOTH", {2027, 1, 10, 11, 0, 0, 0});
        EXPECT_FALSE(board_->exists("ravavaz.log")) << board_->read("ravavaz.log");
        const std::vector<StoredMessage> messages = storedMessages(board_->netDir());
        for (const auto& [code, scores] : sent) {
          SCOPED_TRACE(code);
          EXPECT_EQ(board_->read("ibbs/TAVREL." + code), "\"3\"\r\n" + scores) << "stored copy";
          EXPECT_FALSE(board_->exists("in/TAVREL1." + code)) << "used up";
          EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                                 [&](const StoredMessage& m) {
                                   return m.name == "Tavrel IBBS" &&
                                          m.attached.ends_with(code + ".DAT");
                                 }),
                    messages.end());
        }
        for (const StoredMessage& message : messages)
          EXPECT_EQ(board_->read("ibbs/" + message.attached), ranking) << message.attached;
        for (const auto& entry : std::filesystem::directory_iterator(board_->netDir()))
          EXPECT_EQ(entry.path().extension(), ".msg") << entry.path();
        expectNoLeftovers(board_->dir());
      });
  EXPECT_GT(points, 30);
}

// The mail to the hub, killed anywhere: the next run sends the day's scores
// and leaves nothing of the killed run in the mailer's directories, neither
// a half-made message nor a busy flag that would keep the node from its
// mailer and from every later run.
TEST_F(ExchangeCrash, TheMailToTheHubGoesOutAtAnyKill) {
  for (const MailerLink link : {MailerLink::kStoredNetmail, MailerLink::kFlowFiles}) {
    const bool flow = link == MailerLink::kFlowFiles;
    SCOPED_TRACE(flow ? "flow files" : "stored netmail");
    BoardSetup member = memberThree();
    member.mailerLink = link;
    const int points = forEachKillPoint(
        [&] {
          freshBoard(member);
          board_->writeGame({{"Ann", 300}}, "01-10-2027");
        },
        [&] {
          board_->run("OUTBOUND", {2027, 1, 10, 10, 0, 0, 0});
        },
        [&](int n, bool) {
          SCOPED_TRACE(n);
          board_->run("OUTBOUND", {2027, 1, 10, 11, 0, 0, 0});
          EXPECT_FALSE(board_->exists("ravavaz.log")) << board_->read("ravavaz.log");
          // This run's score file, the killed one's having taken sequence 1.
          const std::string scores = board_->exists("TAVREL2.003") ? "TAVREL2.003" : "TAVREL1.003";
          if (flow) {
            EXPECT_NE(board_->read("out/00640002.flo").find(board_->dir() + scores + "\n"),
                      std::string::npos)
                << board_->read("out/00640002.flo");
          } else {
            const std::vector<StoredMessage> sent = storedMessages(board_->netDir());
            EXPECT_NE(std::find(sent.begin(), sent.end(), StoredMessage{"TAVREL IBBS", scores}),
                      sent.end());
          }
          const std::string mailerDir = flow ? board_->outDir() : board_->netDir();
          for (const auto& entry : std::filesystem::directory_iterator(mailerDir)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(flow ? ".flo" : ".msg")) << name;
          }
          expectNoLeftovers(board_->dir());
        });
    EXPECT_GT(points, 10);
  }
}

}  // namespace
}  // namespace tav::testing
