// Which node a call is for the sysop's node monitor: the drop file's number
// as its layout writes it, --node=N where the board passes one (CHAIN.TXT
// carries none), the next free number when two nodes claim one, and no
// monitor socket at all for a number that is none.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game_call.h"
#include "support/listed_nodes.h"

namespace tav::e2e {
namespace {

std::vector<std::string> doorSys(const std::string& node, const std::string& name) {
  std::vector<std::string> lines = {"COM1:", "38400", "8",  node,   "38400", "Y",   "Y",
                                    "Y",     "Y",     name, "Here", "555",   "556", "pw",
                                    "100",   "5",     "x",  "3600", "60",    "GR"};
  lines.resize(31);
  return lines;
}

// CHAIN.TXT as WWIV writes it for a remote caller: no node number.
std::vector<std::string> chainTxt(const std::string& name) {
  std::vector<std::string> lines(32, "x");
  lines[1] = "ALIAS";
  lines[2] = name;
  lines[10] = "100";    // security
  lines[13] = "1";      // ANSI
  lines[14] = "1";      // remote
  lines[15] = "3600";   // seconds left
  lines[19] = "38400";  // speed
  lines[20] = "1";      // port
  return lines;
}

void reachMenu(Call& call) {
  ASSERT_TRUE(call.waitFor("uit to My Linux BBS")) << call.terminal().dump();
}

// The node numbers `tavrel --nodes --json` lists.
std::set<int> listedNodes(const DoorDirectory& dir) {
  return tav::testing::listedNodes(TAV_BINARY_DIR "/tavrel", dir.path().string());
}

// A drop file in a folder of its own, as a board keeps one a node.
std::string dropIn(const DoorDirectory& dir, const std::string& folder, const std::string& name,
                   const std::vector<std::string>& lines) {
  fs::create_directories(dir.path() / folder);
  return dir.writeDropFile(folder + "/" + name, lines);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Node 0, -1, NaN, a path, hexadecimal: none is a node number. Such a node
// plays without a monitor socket and says why; node 1 keeps its own.
TEST(NodeNumbers, ANumberThatIsNoneTakesNoOtherNodesSocket) {
  DoorDirectory dir;
  Call first(dir, Transport::stdio, dir.writeDropFile("DOOR.SYS", doorSys("1", "Real One")));
  reachMenu(first);
  for (const char* text : {"0", "-1", "NaN", "../x", "0x10"}) {
    SCOPED_TRACE(text);
    Call odd(dir, Transport::stdio, dropIn(dir, "odd", "DOOR.SYS", doorSys(text, "Odd Caller")));
    reachMenu(odd);
    EXPECT_EQ(listedNodes(dir), std::set<int>{1});
    EXPECT_TRUE(has(dir.read("tavrel.err"), "node number '" + std::string(text) +
                                                "' is no node number; this node has no monitor"))
        << dir.read("tavrel.err");
    struct stat info {};
    EXPECT_NE(::stat((dir.path() / "nodes" / "16").c_str(), &info), 0) << "0x10 is not node 16";
  }
  EXPECT_FALSE(has(dir.read("tavrel.err"), "already running")) << dir.read("tavrel.err");
}

// Two CHAIN.TXT callers claim node 1: the second is node 2. --node=N names
// a node where the drop file has none.
TEST(NodeNumbers, NodesThatClaimOneNumberAreAllWatched) {
  DoorDirectory dir;
  std::vector<std::unique_ptr<Call>> calls;
  for (const char* name : {"Ann", "Bob"}) {
    calls.push_back(std::make_unique<Call>(dir, Transport::stdio,
                                           dropIn(dir, name, "CHAIN.TXT", chainTxt(name))));
    reachMenu(*calls.back());
  }
  CallerSetup fifth;
  fifth.options = {"--node=5"};
  calls.push_back(std::make_unique<Call>(dir, Transport::stdio,
                                         dropIn(dir, "Cy", "CHAIN.TXT", chainTxt("Cy")), fifth));
  reachMenu(*calls.back());
  EXPECT_EQ(listedNodes(dir), (std::set<int>{1, 2, 5}));
  EXPECT_TRUE(has(dir.read("tavrel.err"), "node 1 is already running; this node is node 2"))
      << dir.read("tavrel.err");
}

}  // namespace
}  // namespace tav::e2e
