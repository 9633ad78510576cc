// Every name the league's runs give a file (a rewritten data file, a stored
// message, a file for a downlink) is on disk once the run has ended: its
// directory was flushed after the name appeared, so a power cut after the
// run takes nothing back that the mailer may already have seen.

#include <gtest/gtest.h>

#include "support/league_board.h"
#include "support/name_journal.h"

namespace tav::testing {
namespace {

TEST(DurableNames, EveryFileTheLeaguesRunsNameIsOnDisk) {
  struct Case {
    const char* what;
    BoardSetup setup;
    LocalTime when;
  };
  BoardSetup flowMember = memberThree();
  flowMember.mailerLink = MailerLink::kFlowFiles;
  BoardSetup coordinator = regionalHub("ANORM", {{"002", "1:100/2", "Radar", "AHOLD"}});
  coordinator.code = "001";
  coordinator.address = "1:100/1";
  const Case cases[] = {
      {"a member's first run of the month, stored netmail",
       memberThree(),
       {2027, 1, 2, 10, 0, 0, 0}},
      {"a member's run, flow files", flowMember, {2027, 1, 2, 10, 0, 0, 0}},
      {"the coordinator on the 4th: ranking and hall of fame",
       coordinator,
       {2027, 1, 4, 10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    const LeagueBoard board(root.dir(), c.setup);
    board.writeGame({{"Tess", 800}}, "12-30-2026", {"Old", 500});
    board.write("sibbshof." + c.setup.code, "\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n");
    board.write("in/TR1" + c.setup.code + ".DAT", "\"Ace\",900,\"Tower\",\"Dayton OH\"\r\n");
    NameJournal journal;
    board.run("BOTH", c.when);
    EXPECT_FALSE(board.exists("ravavaz.log")) << board.read("ravavaz.log");
    std::vector<std::string> missing;
    std::size_t names = 0;
    for (const std::string& name : journal.namesNotMadeDurable()) {
      // A busy flag is the mailer's signal for the moment; it is meant to go.
      if (!name.ends_with(".bsy")) missing.push_back(name);
    }
    for (const JournalEntry& entry : journal.entries())
      names += entry.flush || entry.removal ? 0 : 1;
    EXPECT_GT(names, 3u);
    EXPECT_EQ(missing, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace tav::testing
