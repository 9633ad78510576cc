// INBOUND on a member, a regional hub and a coordinator: which received files
// become the bulletins, and what a hub passes on.

#include <gtest/gtest.h>

#include "exchange_test_messages.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

using Messages = std::vector<StoredMessage>;

constexpr LocalTime kToday{2026, 12, 23, 10, 0, 0, 0};

std::string scoreLine(const std::string& name, int score) {
  return "\"" + name + "\"," + std::to_string(score) + ",\"Tower\",\"Dayton OH\"\r\n";
}
const std::string kEntry = "\"11/2026\",\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n";

// The player names shown in a current scores bulletin.
std::vector<std::string> shownNames(const std::string& bulletin) {
  std::vector<std::string> names;
  const std::vector<std::string> lines = linesOf(bulletin);
  // The first four lines are heading, so a bulletin without scores gives no names.
  for (std::size_t i = 4; i < lines.size(); ++i) {
    // The name column is 16 wide and starts at offset 14. A line shorter than 14 characters makes
    // substr throw, which fails the test.
    const std::string field = lines[i].substr(14, 16);
    // "Ann" and 13 blanks: the last non-blank is at 2, so 3 characters stay. In a blank field the
    // search gives npos, and npos + 1 wraps to 0, an empty name.
    names.push_back(field.substr(0, field.find_last_not_of(' ') + 1));
  }
  return names;
}

// Both boards live in the same directory, so a test runs only one of them or builds its own on
// root_. root_ is declared first because members are built in that order and destroyed in reverse:
// the directory outlasts the boards.
class InboundTest : public ::testing::Test {
 protected:
  TempRoot root_;
  LeagueBoard member_{root_.dir(), memberThree()};
  LeagueBoard hub_{root_.dir(),
                   regionalHub("ANORM", {{"003", "1:100/3", "Runway Three", "ACRASH"}})};
};

// The number in the name is compared as a number: 45 beats 7, though as text "7" sorts after "45".
// The lower-case name is found too, Zero is left out for having no score, and the file that lost
// is deleted along with the one shown.
TEST_F(InboundTest, AMemberShowsTheHighestNumberedFileAndUsesUpWhatItGot) {
  member_.write("in/TR7003.DAT", scoreLine("Newer By Date", 5));
  member_.write("in/tr45003.dat",
                scoreLine("Ann", 300) + scoreLine("Zero", 0) + scoreLine("Bob", 200));
  member_.write("in/SHOF003.DAT", kEntry);
  member_.run("INBOUND", kToday);
  EXPECT_EQ(shownNames(member_.read("RAVAVAZ.ANS")), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_NE(member_.read("IBBSHOF.ANS").find("11/2026 "), std::string::npos);
  for (const char* gone : {"in/TR7003.DAT", "in/tr45003.dat", "in/SHOF003.DAT"}) {
    EXPECT_FALSE(member_.exists(gone)) << gone;
  }
}

// An empty score file counts as no data: it must not replace the old bulletin with a blank one,
// yet it is used up like the others.
TEST_F(InboundTest, WithoutNewDataTheBulletinsStay) {
  member_.write("RAVAVAZ.ANS", "old scores");
  member_.write("IBBSHOF.ANS", "old hall");
  member_.write("in/TR9003.DAT", "");
  member_.run("INBOUND", kToday);
  EXPECT_EQ(member_.read("RAVAVAZ.ANS"), "old scores");
  EXPECT_EQ(member_.read("IBBSHOF.ANS"), "old hall");
  EXPECT_FALSE(member_.exists("in/TR9003.DAT")) << "an empty file is deleted";
}

// The list in ibbs/ is the source only for a coordinator with downlinks. This one has none, so it
// reads the file addressed to its own number, 001, and leaves the other list unshown. No
// hall-of-fame data came, so that bulletin is not made.
TEST_F(InboundTest, ACoordinatorWithoutDownlinksLooksInItsIncomingDirectory) {
  LeagueBoard alone{root_.dir(), {"001", "1:100/1", "1:150/1", "Tower", "Dayton OH"}};
  alone.write("ibbs/RAVAVAZ.dat", scoreLine("Not Shown", 1));
  alone.write("in/TR5001.DAT", scoreLine("Ann", 300));
  alone.run("INBOUND", kToday);
  EXPECT_EQ(shownNames(alone.read("RAVAVAZ.ANS")), std::vector<std::string>{"Ann"});
  EXPECT_FALSE(alone.exists("IBBSHOF.ANS"));
}

// The files arrive under the hub's number, 002, and go on under the downlink's, 003, with a
// sequence number of the hub's own: TR9002.DAT becomes TR1003.DAT. The hub's copies without a
// downlink number are gone at the end of the run.
TEST_F(InboundTest, ARegionalHubShowsAndPassesOnWhatItReceived) {
  hub_.write("in/TR9002.DAT", scoreLine("Ann", 300));
  hub_.write("in/SHOF002.DAT", kEntry);
  hub_.run("INBOUND", kToday);
  EXPECT_EQ(shownNames(hub_.read("RAVAVAZ.ANS")), std::vector<std::string>{"Ann"});
  EXPECT_NE(hub_.read("IBBSHOF.ANS").find("Ace"), std::string::npos);
  EXPECT_EQ(hub_.read("ibbs/TR1003.DAT"), scoreLine("Ann", 300));
  EXPECT_EQ(hub_.read("ibbs/SHOF003.DAT"), kEntry);
  EXPECT_EQ(storedMessages(hub_.netDir()),
            (Messages{{"Tavrel IBBS", "TR1003.DAT"}, {"Tavrel HOF File", "SHOF003.DAT"}}));
  for (const char* gone :
       {"in/TR9002.DAT", "in/SHOF002.DAT", "ibbs/RAVAVAZ.DAT", "ibbs/sibbshof.DAT"}) {
    EXPECT_FALSE(hub_.exists(gone)) << gone;
  }

  // Nothing new: only the hall-of-fame file it still has goes on.
  std::filesystem::remove(hub_.netDir() + "2.msg");
  std::filesystem::remove(hub_.netDir() + "3.msg");
  hub_.run("INBOUND", kToday);
  EXPECT_EQ(storedMessages(hub_.netDir()), (Messages{{"Tavrel HOF File", "SHOF003.DAT"}}));
}

TEST_F(InboundTest, TheCoordinatorShowsItsOwnListAndMasterThenDropsTheList) {
  LeagueBoard coordinator{root_.dir(),
                          {"001",
                           "1:100/1",
                           "1:150/1",
                           "Tower",
                           "Dayton OH",
                           "3",
                           "Y",
                           "ANORM",
                           {{"002", "1:100/2", "Radar", "ANORM"}}}};
  coordinator.write("ibbs/RAVAVAZ.dat", scoreLine("Ann", 300));
  coordinator.write("ibbs/sibbshof.DAT", kEntry);
  coordinator.run("INBOUND", kToday);
  EXPECT_EQ(shownNames(coordinator.read("RAVAVAZ.ANS")), std::vector<std::string>{"Ann"});
  // The colour sequence stands directly before the name; Ann's record carries this coordinator's
  // own BBS name.
  EXPECT_NE(coordinator.read("RAVAVAZ.ANS").find("\x1b[36mAnn"), std::string::npos) << "own board";
  EXPECT_NE(coordinator.read("IBBSHOF.ANS").find("Ace"), std::string::npos);
  EXPECT_FALSE(coordinator.exists("ibbs/RAVAVAZ.dat"));
  EXPECT_EQ(coordinator.read("ibbs/sibbshof.DAT"), kEntry) << "the master is never deleted";
  // INBOUND mails nothing here, although there is a downlink: a coordinator's files for its
  // downlinks go out with OUTBOUND.
  EXPECT_EQ(storedMessages(coordinator.netDir()), Messages{});
}

}  // namespace
}  // namespace tav::testing
