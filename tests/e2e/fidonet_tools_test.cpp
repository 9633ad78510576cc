// A member's and a hub's league files carried by the FidoNet tools a Linux
// board runs: the built tavibbs writes its stored messages, Debian's crashmail
// scans them into a binkley-style outbound, and binkd carries them over
// loopback in one binkp session. Then each side's next run uses what came.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fidonet_tools.h"
#include "support/league_board.h"

extern char** environ;

namespace tav::testing {
namespace {

namespace fs = std::filesystem;

const std::string kTosser = fidonetTool("crashmail");
const std::string kMailer = fidonetTool("binkd");

// A port on loopback that nothing listens on now.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::string runDay(std::int16_t sequence) {
  return std::string{'\0', '\0', static_cast<char>(sequence), '\0'};
}

// One board with its tosser's and mailer's directories and configuration.
struct FidoBoard {
  FidoBoard(const std::string& root, BoardSetup setup, const std::string& peer, int port,
            int peerPort)
      : board(root, std::move(setup)) {
    for (const char* dir : {"out", "tmp", "pkt", "bad", "tinb", "log"})
      fs::create_directories(board.dir() + dir);
    fs::create_symlink(TAV_BINARY_DIR "/tavibbs", board.dir() + "tavibbs");
    // Kill-File-Sent is N with this tosser; the day field 0 lets the gate pass.
    board.write("lstibbs.dat", runDay(5));
    writeTosserPrefs();
    writeMailerConfig(peer, port, peerPort);
  }

  void writeTosserPrefs() const {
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
    const std::string d = board.dir();
    board.write("binkd.cfg", "domain fidonet " + d + "out 1\naddress " + board.setup().address +
                                 "@fidonet\n"
                                 "sysname \"" +
                                 board.setup().bbsName +
                                 "\"\nlocation \"Loopback\"\nsysop \"Test\"\n"
                                 "nodeinfo TCP,BINKP\nlog " +
                                 d +
                                 "log/binkd.log\nloglevel 6\n"
                                 "listen 127.0.0.1:" +
                                 std::to_string(port) + "\ninbound " + d +
                                 "in\n"
                                 "inbound-nonsecure " +
                                 d + "in\ntemp-inbound " + d +
                                 "tinb\n"
                                 "pid-file " +
                                 d +
                                 "log/binkd.pid\nremove-try-files\ntry 3\nhold 10s\n"
                                 "node " +
                                 peer + "@fidonet 127.0.0.1:" + std::to_string(peerPort) +
                                 " secret\n");
  }

  int tavibbs(const std::string& command) const {
    return std::system(("cd / && " + board.dir() + "tavibbs " + command + " > " + board.dir() +
                        "log/tavibbs.txt 2>&1")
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

// The answering binkd, stopped by its pid.
class Answering {
 public:
  Answering(const FidoBoard& board, int port) {
    const std::string config = board.board.dir() + "binkd.cfg";
    const std::string output = board.board.dir() + "log/answer.txt";
    const char* argv[] = {kMailer.c_str(), "-s", "-q", config.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, kMailer.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Waits for the listening socket, not for a time: bounded so a broken
    // mailer fails the test instead of hanging it.
    for (int tries = 0; pid_ > 0 && tries < 500 && !accepting(port); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Answering() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FidonetTools, TheTosserAndTheMailerCarryTheLeagueFiles) {
  if (kTosser.empty() || kMailer.empty())
    GTEST_SKIP() << "crashmail or binkd is not installed";
  TempRoot root;
  const int hubPort = freePort();
  int memberPort = freePort();
  while (memberPort == hubPort) memberPort = freePort();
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
  hub.board.writeGame({{"Hub Heinz", 450}}, "12-01-2026");
  member.board.writeGame({{"Tess Three", 800}, {"Tom, Jr.", 300}}, "12-01-2026");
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
    Answering answering(hub, hubPort);
    ASSERT_TRUE(answering.started());
    const std::string poll = std::string(kMailer) + " -p -q -P 1:1/2 " + member.board.dir() +
                             "binkd.cfg > " + member.board.dir() + "log/poll.txt 2>&1";
    ASSERT_EQ(std::system(poll.c_str()), 0);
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
