// A two-board league with binkd alone and no tosser: each board is set up
// with the built tavibbs's SETUP FLOW, the member and the coordinator list
// their files in binkd's outbound as flow files, binkd carries them over
// loopback, and each side's next run uses what came.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/binkp_mailer.h"
#include "support/fidonet_tools.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

namespace fs = std::filesystem;

// Runs "<board>/tavibbs SETUP FLOW" as a sysop would, started through a link
// in the board's directory with `answers` piped in; returns what it printed.
std::string setUpFlowFiles(const LeagueBoard& board, const std::string& answers) {
  // The link puts the board's directory into the program's own path while the command below
  // changes to /, so the ibbs.cfg read back later can't have landed in the board by way of the
  // working directory. create_symlink throws if the name exists, so this helper works once per
  // board.
  fs::create_symlink(TAV_BINARY_DIR "/tavibbs", board.dir() + "tavibbs");
  board.write("answers.txt", answers);
  const std::string command = "cd / && '" + board.dir() + "tavibbs' SETUP FLOW < '" + board.dir() +
                              "answers.txt' > '" + board.dir() + "setup.txt' 2>&1";
  // std::system returns a wait status, not an exit code, so WIFEXITED has to hold before
  // WEXITSTATUS means anything. EXPECT is used because ASSERT can't return from a function with a
  // result.
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return board.read("setup.txt");
}

// The member places both calls: the first takes its scores up, the second fetches what the
// coordinator's BOTH run made of them. Each step needs the files left by the one before.
TEST(BinkdLeague, FlowFilesCarryTheLeagueBothWays) {
  const std::string binkd = fidonetTool("binkd");
  if (binkd.empty()) GTEST_SKIP() << "binkd is not installed";
  TempRoot root;
  const ReservedPort coordinatorReserved, memberReserved;
  const int coordinatorPort = coordinatorReserved.number(), memberPort = memberReserved.number();

  LeagueBoard coordinator(root.dir(), {.code = "001",
                                       .address = "1:1/1",
                                       .hubAddress = "1:150/1",
                                       .bbsName = "League Tower",
                                       .location = "Dayton OH",
                                       .packetStatus = "AHOLD",
                                       .downlinks = {{"003", "1:1/3", "Runway Three", "AHOLD"}},
                                       .mailerLink = MailerLink::kFlowFiles});
  LeagueBoard member(root.dir(), {.code = "003",
                                  .address = "1:1/3",
                                  .hubAddress = "1:1/1",
                                  .bbsName = "Runway Three",
                                  .location = "Troy OH",
                                  .mailerLink = MailerLink::kFlowFiles});
  // The boards' ibbs.cfg as SETUP FLOW writes it, in place of the test's own.
  const std::string coordinatorSetup =
      setUpFlowFiles(coordinator, "TAVREL001\n1:1/1\n" + coordinator.outDir() + "\n" +
                                      coordinator.inDir() + "\ndayton\noh\nY\ny\n");
  EXPECT_NE(coordinatorSetup.find("Mailer's outbound"), std::string::npos) << coordinatorSetup;
  // The answers gave neither 000, 1:150/1 nor AHOLD, yet the file has them. The typed "dayton" and
  // "oh" come out as one line, "Dayton OH".
  EXPECT_EQ(coordinator.read("ibbs.cfg"), "TAVREL001\r\n1:1/1\r\n000\r\n1:150/1\r\nAHOLD\r\n" +
                                              coordinator.outDir() + "\r\n" + coordinator.inDir() +
                                              "\r\nDayton OH\r\nY\r\nFLOW\r\n");
  // Unlike the coordinator, the member also answers with its hub's number and address. The "n"
  // after them matches ANORM in the file.
  setUpFlowFiles(member, "TAVREL003\n1:1/3\nTAVREL001\n1:1/1\nn\n" + member.outDir() + "\n" +
                             member.inDir() + "\ntroy\noh\nY\ny\n");
  EXPECT_EQ(member.read("ibbs.cfg"), "TAVREL003\r\n1:1/3\r\nTAVREL001\r\n1:1/1\r\nANORM\r\n" +
                                         member.outDir() + "\r\n" + member.inDir() +
                                         "\r\nTroy OH\r\nY\r\nFLOW\r\n");
  const BinkdNode coordinatorNode{coordinator.dir(), "1:1/1", "League Tower", coordinatorPort};
  const BinkdNode memberNode{member.dir(), "1:1/3", "Runway Three", memberPort};
  const std::string coordinatorConfig = writeBinkdConfig(coordinatorNode, memberNode);
  const std::string memberConfig = writeBinkdConfig(memberNode, coordinatorNode);
  // The answering side lives only as long as one call. A failed ASSERT in here leaves just the
  // lambda, and the test goes on to its next check.
  const auto memberCalls = [&] {
    AnsweringBinkd answering(binkd, coordinatorConfig, coordinatorPort,
                             coordinator.dir() + "log/answer.txt");
    ASSERT_TRUE(answering.started()) << readAll(coordinator.dir() + "log/answer.txt");
    pollOnce(binkd, memberConfig, "1:1/1", member.dir() + "log/poll.txt");
  };

  // The 4th: the coordinator also sends the hall of fame.
  coordinator.writeGame({{"Cora Coord", 500}}, "12-04-2026");
  coordinator.write("sibbshof.001", "\"Old Champ\",990,\"Runway Three\",\"Troy OH\"\r\n");
  member.writeGame({{"Tess Three", 800}, {"Tom, Jr.", 300}}, "12-04-2026");

  member.run("OUTBOUND", {2026, 12, 4, 10, 0, 0, 0});
  // Read before the call, because the sent file is gone afterwards and the received copy needs
  // something to be compared with.
  const std::string scores = member.read("TAVREL1.003");
  ASSERT_NE(scores.find("Tess Three"), std::string::npos) << member.read("ravavaz.log");
  // A flow file is named for the address it goes to, net and node as four hex digits each: 1:1/1
  // gives 00010001. The ending .flo is normal mail, matching ANORM.
  ASSERT_EQ(member.read("out/00010001.flo"), "^" + member.dir() + "TAVREL1.003\n");
  memberCalls();
  EXPECT_EQ(readAll(coordinator.inDir() + "TAVREL1.003"), scores)
      << readAll(member.dir() + "log/binkd.log");
  EXPECT_FALSE(member.exists("TAVREL1.003")) << "binkd deletes a ^ file once sent";
  EXPECT_FALSE(member.exists("out/00010001.flo")) << "and the flow file it is done with";

  coordinator.run("BOTH", {2026, 12, 4, 10, 5, 0, 0});
  ASSERT_FALSE(coordinator.exists("ravavaz.log")) << coordinator.read("ravavaz.log");
  // Both results are kept now, since their ^ entries let binkd delete them once the second call
  // has sent them.
  const std::string league = coordinator.read("ibbs/TR1003.DAT");
  const std::string hallOfFame = coordinator.read("ibbs/SHOF003.DAT");
  // The two boards' scores are merged highest first: 800, 500, 300. The quotes keep the comma in
  // "Tom, Jr." inside the name.
  EXPECT_EQ(league,
            "\"Tess Three\",800,\"Runway Three\",\"Troy OH\"\r\n"
            "\"Cora Coord\",500,\"League Tower\",\"Dayton OH\"\r\n"
            "\"Tom, Jr.\",300,\"Runway Three\",\"Troy OH\"\r\n");
  // AHOLD for 1:1/3 gives the ending .hlo, mail that waits for the other side to call.
  EXPECT_EQ(coordinator.read("out/00010003.hlo"), "^" + coordinator.dir() + "ibbs/TR1003.DAT\n^" +
                                                      coordinator.dir() + "ibbs/SHOF003.DAT\n");
  memberCalls();  // mail on hold goes along when the member calls
  EXPECT_EQ(readAll(member.inDir() + "TR1003.DAT"), league)
      << readAll(coordinator.dir() + "log/binkd.log");
  EXPECT_EQ(readAll(member.inDir() + "SHOF003.DAT"), hallOfFame);

  member.run("INBOUND", {2026, 12, 4, 11, 0, 0, 0});
  EXPECT_FALSE(member.exists("ravavaz.log")) << member.read("ravavaz.log");
  const std::vector<std::string> bulletin = linesOf(member.read("RAVAVAZ.ANS"));
  // This must stop the test on a mismatch, as a shorter bulletin would make the indexes below run
  // past the end.
  ASSERT_EQ(bulletin.size(), 7u);
  EXPECT_NE(bulletin[4].find("Tess Three"), std::string::npos);
  EXPECT_NE(bulletin[5].find("Cora Coord"), std::string::npos);
  EXPECT_NE(member.read("IBBSHOF.ANS").find("Old Champ"), std::string::npos);
  // The run has used up its inbound files. Their contents were compared before it, so their
  // absence here can't mean they never arrived.
  EXPECT_FALSE(fs::exists(member.inDir() + "TR1003.DAT"));
  EXPECT_FALSE(fs::exists(member.inDir() + "SHOF003.DAT"));
}

}  // namespace
}  // namespace tav::testing
