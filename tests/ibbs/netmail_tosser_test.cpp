// The stored messages go through a real *.msg tosser (Debian's crashmail):
// each one is exported to the right flow file with its attached file. Skipped
// where the tosser is not installed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "driver_test_board.h"
#include "ibbs/netmail.h"
#include "support/fidonet_tools.h"

namespace tav {
namespace {

namespace fs = std::filesystem;
using testing::TestBoard;

// An empty path means that the tool was not found, and the test below skips itself on it.
const std::string kTosser = testing::fidonetTool("crashmail");

// Builds the tosser's settings around one root, which must end in a slash. The AKA 1:1/3 has to
// match the board's own address in the test. Both packet directories are pkt, which is why the
// flow files are expected to name the attached file there.
std::string prefs(const std::string& root) {
  std::string text;
  for (const char* line :
       {"SYSOP \"Sysop\"", "LOGLEVEL 6", "DUPEMODE IGNORE", "DEFAULTZONE 1", "ALLOWKILLSENT",
        "AKA 1:1/3", "DOMAIN \"fidonet\"", "ROUTE \"*:*/*.*\" \"*:*/*.*\" 1:1/3"}) {
    text += std::string(line) + "\n";
  }
  text += "LOGFILE \"" + root + "tosser.log\"\nDUPEFILE \"" + root + "dupes\" 200\n";
  text += "STATSFILE \"" + root + "stats\"\nINBOUND \"" + root + "in\"\n";
  text += "OUTBOUND \"" + root + "out\"\nTEMPDIR \"" + root + "tmp\"\n";
  text += "CREATEPKTDIR \"" + root + "pkt\"\nPACKETDIR \"" + root + "pkt\"\n";
  text += "NETMAIL \"NETMAIL\" 1:1/3 MSG \"" + root + "net\"\n";
  text += "AREA \"BAD\" 1:1/3 MSG \"" + root + "bad\"\n";
  return text;
}

TEST(NetmailTosser, ExportsEachMessageByItsPacketStatus) {
  if (kTosser.empty()) GTEST_SKIP() << "crashmail is not installed";
  TestBoard board;
  for (const char* dir : {"net", "bad", "in", "out", "tmp", "pkt"})
    fs::create_directory(board.dir() + dir);
  board.write("prefs", prefs(board.dir()));
  board.write("TAVREL7.002", "\"3\"\r\n\"Ann\",120,\"The Tower\",\"Riverton OH\"\r\n");
  board.run.config.netDirectory = board.dir() + "NET";  // found whatever its case
  board.run.ownAddress = {1, 1, 3, 0};
  const NetworkAddress hub{1, 1, 2, 0};
  // The three messages differ only in status and attach the same file, so each flow file must hold
  // the same single line.
  for (const char* status : {"AHOLD", "ACRASH", "ANORM"}) {
    writeNetmail(board.run, "TAVREL IBBS", hub, status, board.dir() + "TAVREL7.002");
  }
  // The single quotes keep the shell from splitting the paths. The output goes to scan.txt so that
  // a failing run can show it.
  const std::string command = std::string(kTosser) + " SETTINGS '" + board.dir() +
                              "prefs' SCAN > '" + board.dir() + "scan.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << board.read("scan.txt");

  EXPECT_TRUE(fs::is_empty(board.dir() + "net")) << "every message exported and killed";
  // Hold, crash and (without NODIRECTATTACH) direct flow files to 1:1/2.
  for (const char* flow : {"out/00010002.hlo", "out/00010002.clo", "out/00010002.dlo"}) {
    SCOPED_TRACE(flow);
    EXPECT_EQ(board.read(flow), "^" + board.dir() + "pkt/TAVREL7.002\n");
  }
  EXPECT_EQ(board.read("pkt/TAVREL7.002"), board.read("TAVREL7.002"));
}

}  // namespace
}  // namespace tav
