// A member's and a hub's league files carried by the FidoNet tools a Linux
// board runs: the built tavibbs writes its stored messages, Debian's crashmail
// scans them into a binkley-style outbound, and binkd carries them over
// loopback in one binkp session. Then each side's next run uses what came.

#include "support/fidonet_tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/binkp_mailer.h"
#include "support/child_clock.h"
#include "support/league_board.h"

namespace tav::testing {
namespace {

namespace fs = std::filesystem;

// Looked up once, before any test runs. An empty path stands for a tool that is not installed,
// which the test checks before it builds a command from it.
const std::string kTosser = fidonetTool("crashmail");
const std::string kMailer = fidonetTool("binkd");

// The boards' games are of this day, and tavibbs runs on it: on any other
// month its roll-over would start the league's month afresh.
constexpr const char* kGameDate = "12-01-2026";
const std::string kLeagueClock = clockStartingAt("2026-12-01 12:00:00");

// Builds the four bytes of lstibbs.dat: two zero bytes of day, then the sequence, low byte first.
// runDay(5) gives 00 00 05 00, and the run that follows numbers its files 6. The high byte is
// fixed at zero, so only 0 to 255 come through intact.
std::string runDay(std::int16_t sequence) {
  // The braces list characters, so the zero bytes stay in the string; built from a C literal it
  // would end at the first one.
  return std::string{'\0', '\0', static_cast<char>(sequence), '\0'};
}

// One board with its tosser's and mailer's directories and configuration.
struct FidoBoard {
  // `setup` is moved into `board` first, so everything after reads board.setup() and not the
  // parameter. The directories come before any tool runs, since both configurations and the log
  // redirections point into them.
  FidoBoard(const std::string& root, BoardSetup setup, const std::string& peer, int port,
            int peerPort)
      : board(root, std::move(setup)) {
    for (const char* dir : {"out", "tmp", "pkt", "bad", "tinb", "log"})
      fs::create_directories(board.dir() + dir);
    // Gives each board its own path to the one built program. Creating the link throws if it
    // already exists, so a directory takes one FidoBoard only.
    fs::create_symlink(TAV_BINARY_DIR "/tavibbs", board.dir() + "tavibbs");
    // Kill-File-Sent is N with this tosser; the day field 0 lets the gate pass.
    board.write("lstibbs.dat", runDay(5));
    writeTosserPrefs();
    writeMailerConfig(peer, port, peerPort);
  }

  void writeTosserPrefs() const {
    // Names are appended straight to `d`, so board.dir() has to end in a slash. The one address
    // serves as AKA and for the route, netmail and bad-mail entries.
    const std::string d = board.dir(), a = board.setup().address;
    board.write("crashmail.prefs", "SYSOP \"Test Sysop\"\nLOGFILE \"" + d +
                                       "log/crashmail.log\"\nLOGLEVEL 6\n"
                                       "DUPEFILE \"" +
                                       d +
                                       "log/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 1\n"
                                       "INBOUND \"" +
                                       d + "in\"\nOUTBOUND \"" + d + "out\"\nTEMPDIR \"" + d +
                                       "tmp\"\n"
                                       "CREATEPKTDIR \"" +
                                       d + "pkt\"\nPACKETDIR \"" + d +
                                       "pkt\"\n"
                                       "STATSFILE \"" +
                                       d + "log/stats\"\nALLOWKILLSENT\nAKA " + a +
                                       "\nDOMAIN \"fidonet\"\n"
                                       "ROUTE \"*:*/*.*\" \"*:*/*.*\" " +
                                       a +
                                       "\n"
                                       "NETMAIL \"NETMAIL\" " +
                                       a + " MSG \"" + d +
                                       "net\"\n"
                                       "AREA \"BAD\" " +
                                       a + " MSG \"" + d + "bad\"\n");
  }

  void writeMailerConfig(const std::string& peer, int port, int peerPort) const {
    // The first group is this board, the second the peer it may call, of which only address and
    // port are filled in.
    writeBinkdConfig({board.dir(), board.setup().address, board.setup().bbsName, port},
                     {"", peer, "", peerPort});
  }

  int tavibbs(const std::string& command) const {
    return std::system(("cd / && " + kLeagueClock + board.dir() + "tavibbs " + command + " > " +
                        board.dir() + "log/tavibbs.txt 2>&1")
                           .c_str());
  }
  int scan() const {
    return std::system((std::string(kTosser) + " SETTINGS " + board.dir() +
                        "crashmail.prefs SCAN > " + board.dir() + "log/scan.txt 2>&1")
                           .c_str());
  }
  // Packets are the tosser's business: out of the inbound, as it would.
  void takePacketsAway() const {
    for (const auto& entry : fs::directory_iterator(board.inDir())) {
      if (entry.path().extension() == ".pkt")
        fs::rename(entry.path(), board.dir() + "tmp/" + entry.path().filename().string());
    }
  }

  LeagueBoard board;
};

TEST(FidonetTools, TheTosserAndTheMailerCarryTheLeagueFiles) {
  if (kTosser.empty() || kMailer.empty()) GTEST_SKIP() << "crashmail or binkd is not installed";
  if (kLeagueClock.empty()) GTEST_SKIP() << "faketime is not installed";
  TempRoot root;
  const ReservedPort hubReserved, memberReserved;
  const int hubPort = hubReserved.number(), memberPort = memberReserved.number();
  FidoBoard hub(root.dir(),
                {"002",
                 "1:1/2",
                 "1:1/1",
                 "Regional Radar",
                 "Xenia OH",
                 "3",
                 "N",
                 "ANORM",
                 {{"003", "1:1/3", "Runway Three", "ANORM"}}},
                "1:1/3", hubPort, memberPort);
  FidoBoard member(root.dir(),
                   {"003", "1:1/3", "1:1/2", "Runway Three", "Troy OH", "3", "N", "AHOLD"}, "1:1/2",
                   memberPort, hubPort);
  hub.board.writeGame({{"Hub Heinz", 450}}, kGameDate);
  member.board.writeGame({{"Tess Three", 800}, {"Tom, Jr.", 300}}, kGameDate);
  // What the coordinator sent the hub earlier.
  hub.board.write("in/TR5002.DAT", "\"Ann\",900,\"Tower\",\"Dayton OH\"\r\n");

  ASSERT_EQ(hub.tavibbs("BOTH"), 0);         // forwards the league list to 003
  ASSERT_EQ(member.tavibbs("OUTBOUND"), 0);  // its scores, on hold for the hub
  ASSERT_TRUE(hub.board.exists("ibbs/TR6003.DAT")) << readAll(hub.board.dir() + "log/tavibbs.txt");
  ASSERT_TRUE(member.board.exists("TAVREL6.003"))
      << readAll(member.board.dir() + "log/tavibbs.txt");
  ASSERT_EQ(hub.scan(), 0);
  ASSERT_EQ(member.scan(), 0);
  EXPECT_FALSE(fs::exists(member.board.netDir() + "2.msg")) << "the tosser took the message";

  {
    AnsweringBinkd answering(kMailer, hub.board.dir() + "binkd.cfg", hubPort,
                             hub.board.dir() + "log/answer.txt");
    ASSERT_TRUE(answering.started());
    ASSERT_EQ(pollOnce(kMailer, member.board.dir() + "binkd.cfg", "1:1/2",
                       member.board.dir() + "log/poll.txt"),
              0);
  }

  // Both ways in the one session, byte for byte; the originals stay (N).
  EXPECT_EQ(readAll(hub.board.inDir() + "TAVREL6.003"), member.board.read("TAVREL6.003"))
      << readAll(member.board.dir() + "log/binkd.log");
  EXPECT_EQ(readAll(member.board.inDir() + "TR6003.DAT"), hub.board.read("ibbs/TR6003.DAT"))
      << readAll(hub.board.dir() + "log/binkd.log");
  hub.takePacketsAway();
  member.takePacketsAway();

  // The next day: each side's run uses what arrived.
  member.board.write("lstibbs.dat", runDay(6));
  hub.board.write("lstibbs.dat", runDay(6));
  ASSERT_EQ(member.tavibbs("INBOUND"), 0);
  const std::string bulletin = member.board.read("RAVAVAZ.ANS");
  EXPECT_NE(bulletin.find("Ann"), std::string::npos)
      << readAll(member.board.dir() + "log/tavibbs.txt");
  EXPECT_FALSE(fs::exists(member.board.inDir() + "TR6003.DAT"));
  ASSERT_EQ(hub.tavibbs("OUTBOUND"), 0);
  EXPECT_EQ(hub.board.read("ibbs/TAVREL.003"),
            "\"3\"\r\n\"Tess Three\",800,\"Runway Three\",\"Troy OH\"\r\n"
            "\"Tom, Jr.\",300,\"Runway Three\",\"Troy OH\"\r\n");
  EXPECT_NE(hub.board.read("TAVREL7.002").find("Tess Three"), std::string::npos);
  EXPECT_FALSE(fs::exists(hub.board.inDir() + "TAVREL6.003"));
  EXPECT_FALSE(hub.board.exists("ravavaz.log")) << hub.board.read("ravavaz.log");
  EXPECT_FALSE(member.board.exists("ravavaz.log")) << member.board.read("ravavaz.log");
}

}  // namespace
}  // namespace tav::testing
