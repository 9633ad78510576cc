// The door inside a second real board: WWIV, started by scripts/test-bbs.sh
// (wwivd with telnet on a loopback port, in a network namespace of its own)
// with the game as four chains, one for each of WWIV's two ways of running
// a door and each drop file the door reads from it:
//   1 STDIO      start.sh --node=%N %C                           CHAIN.TXT
//   2 SOCK_PORT  start.sh --node=%N --connect=127.0.0.1:%Z %C    CHAIN.TXT
//   3 STDIO      start.sh %E                                     DOOR32.SYS
//   4 SOCK_PORT  start.sh --connect=127.0.0.1:%Z %E              DOOR32.SYS
// In STDIO WWIV puts the door on a pseudo-terminal and relays it to the
// caller; in SOCK_PORT it listens on a port (%Z) for the door to connect.
// Each test is a caller, or two, on telnet: they apply as new users, open a
// chain and play.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bbs/game_moves.h"
#include "bbs/telnet_caller.h"
#include "support/listed_nodes.h"

namespace tav::bbs {
namespace {

namespace fs = std::filesystem;

enum Chain { kStdio = 1, kSocket = 2, kStdioDoor32 = 3, kSocketDoor32 = 4 };

// WWIV's two ways of running a door: the chain with CHAIN.TXT and the one
// with DOOR32.SYS.
struct Mode {
  const char* name;
  Chain chainTxt, door32;
};
constexpr Mode kModes[] = {{"STDIO", kStdio, kStdioDoor32}, {"SOCK_PORT", kSocket, kSocketDoor32}};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int boardPort() { return std::atoi(environment("TAV_WWIV_PORT").c_str()); }
fs::path doorDirectory() { return environment("TAV_WWIV_DOOR"); }
int runningDoors() { return bbs::runningDoors(doorDirectory()); }

// The node numbers `tavrel --nodes --json` lists in the door directory.
std::set<int> listedNodes() { return tav::testing::listedNodes("./tavrel", doorDirectory()); }

// What the board sent as text: its colour and cursor sequences taken out, so
// that a prompt is found whatever colours it is drawn in.
std::string withoutControls(const std::string& sent) {
  static const std::regex sequence("\x1b\\[[0-9;?]*[@-~]");
  return std::regex_replace(sent, sequence, "");
}

struct Person {
  std::string name;  // WWIV's user name, upper-cased by the board
  std::string realName;
  std::unique_ptr<TelnetCaller> line;
};

class WwivBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
  void SetUp() override {
    ASSERT_NE(boardPort(), 0) << "run by make test-bbs, which starts the board";
  }

  // wwivd may drop a call it has taken: a silent one is made again.
  static std::unique_ptr<TelnetCaller> dial() {
    return bbs::dialBoard(boardPort(), bbs::SilentBoard::kCallAgain);
  }

  // The new user's way in, prompt by prompt as WWIV asks: the answer to
  // the last prompt that came, until the main menu's. A field typed into
  // the screen form is echoed where the label was, so each prompt is
  // looked for only in what came after the last answer.
  static void applyAndLogIn(Person& person) {
    person.line = dial();
    ASSERT_TRUE(person.line) << "nothing answers on port " << boardPort();
    TelnetCaller& caller = *person.line;
    const std::string email = person.realName.substr(0, person.realName.find(' ')) + "@example.com";
    const std::vector<std::pair<std::string, std::string>> answers = {
        {"NN:", "NEW\r"},
        {"More? [Y/n/c]", "c"},
        {"Create a new user account", "Y"},
        {"How wide is your screen", "80\r"},
        {"How tall is your screen", "25\r"},
        {"Name (alias or real)", person.name + "\r"},
        {"Real Name", person.realName + "\r"},
        {"Birth Date", "01/02/1980\r"},
        {"Voice Phone", "206-555-0100\r"},
        {"Data Phone", "\r"},
        {"Callsign", "\r"},
        {"Sex (Gender)", "F"},
        {"Country", "\r"},
        {"Postal Code", "98101\r"},
        {"Street Address", "1 Main St\r"},
        {"City", "Seattle\r"},
        {"State", "WA\r"},
        {"Internet Mail Address", email + "\r"},
        {"Enter your computer type", "3\r"},
        {"Item to change or [Q]", "Q"},
        {"Do you want a different password", "N"},
        {"PW:", ""},  // the password the board just gave
        {"To   :", "\r"},
        {"Enter message now", "/ABT\r"},
        {"Read your mail now?", "N"},
        {"Scan All Message Areas", "N"},
    };
    std::string password, typed;
    std::size_t from = 0;
    auto typedAt = SteadyClock::now();
    for (const auto end = SteadyClock::now() + 2 * kBoardWait; SteadyClock::now() < end;) {
      caller.settle(400ms);
      const std::string fresh = withoutControls(caller.received().substr(from));
      if (fresh.find("[General]:") != std::string::npos) return;
      // Keys typed before the board reads the field are dropped with its
      // input: no next prompt after a while, and the answer goes again.
      bool prompted = false;
      for (const auto& candidate : answers)
        prompted = prompted || fresh.find(candidate.first) != std::string::npos;
      if (!prompted && !typed.empty() && SteadyClock::now() - typedAt > 3s) {
        caller.type(typed);
        typedAt = SteadyClock::now();
        continue;
      }
      std::size_t best = std::string::npos;
      const std::pair<std::string, std::string>* answer = nullptr;
      for (const auto& candidate : answers) {
        const std::size_t at = fresh.rfind(candidate.first);
        if (at != std::string::npos && (best == std::string::npos || at > best)) {
          best = at;
          answer = &candidate;
        }
      }
      if (!answer) continue;
      const int row = caller.terminal().find("Your Password:");
      if (row != 0) {
        std::smatch found;
        const std::string text = caller.terminal().row(row);
        if (std::regex_search(text, found, std::regex("Your Password:\\s+(\\w+)")))
          password = found[1];
      }
      from = caller.received().size();
      typed = answer->first == "PW:" ? password + "\r" : answer->second;
      caller.type(typed);
      typedAt = SteadyClock::now();
    }
    const std::string& all = caller.received();
    FAIL() << "no main menu; the board sent last:\n"
           << all.substr(all.size() > 2000 ? all.size() - 2000 : 0) << screenOf(caller);
  }

  // The main menu's On-Line Programs, then chain `chain`: the game's menu.
  static void openChain(TelnetCaller& caller, Chain chain) {
    caller.type(".");
    ASSERT_TRUE(caller.waitFor("Which Chain", kScreenWait)) << screenOf(caller);
    caller.clearReceived();
    caller.type(std::to_string(chain) + "\r");
    ASSERT_TRUE(caller.waitFor("Control Room", kScreenWait)) << screenOf(caller);
    ASSERT_TRUE(caller.waitFor("Q)uit to Tavrel Test Board")) << screenOf(caller);
    caller.settle();
  }

  // A new user at the game's menu of chain `chain`.
  static void callIntoChain(Person& person, Chain chain) {
    ASSERT_NO_FATAL_FAILURE(applyAndLogIn(person));
    ASSERT_NO_FATAL_FAILURE(openChain(*person.line, chain));
    EXPECT_EQ(person.line->received().find('\xff'), std::string::npos)
        << "the door's telnet reached the caller as text";
  }
};

// The whole way in each mode: a new user opens the door, lands an aircraft
// and is paid for it, finds their real name (CHAIN.TXT line 3) on the top
// ten with the pay, and WWIV's chains answer again once the door has ended.
TEST_F(WwivBoard, ANewCallerPlaysAGameInEachMode) {
  const char* const names[][2] = {{"OPAL PLAYER", "Opal Player"}, {"RUBY PLAYER", "Ruby Player"}};
  for (std::size_t m = 0; m < std::size(kModes); ++m) {
    SCOPED_TRACE(kModes[m].name);
    Person person{names[m][0], names[m][1], nullptr};
    ASSERT_NO_FATAL_FAILURE(callIntoChain(person, kModes[m].chainTxt));
    TelnetCaller& caller = *person.line;
    ASSERT_NO_FATAL_FAILURE(flyALanding(caller));
    ASSERT_TRUE(caller.waitFor("Control Room")) << screenOf(caller);
    caller.settle();
    caller.type("Q");
    ASSERT_TRUE(caller.waitFor("Top Controllers")) << "the top ten" << screenOf(caller);
    ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
    caller.settle();
    const int listed = caller.terminal().find(person.realName);
    ASSERT_NE(listed, 0) << "the top ten" << screenOf(caller);
    EXPECT_NE(caller.terminal().row(listed).find("$80"), std::string::npos) << screenOf(caller);
    const auto left = SteadyClock::now();
    caller.type(" ");
    ASSERT_TRUE(caller.waitFor("Which Chain", kScreenWait))
        << "back on the board" << screenOf(caller);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - left);
    RecordProperty(std::string("back_at_the_board_ms_") + kModes[m].name,
                   std::to_string(took.count()));
    EXPECT_NE(readFile(doorDirectory() / "tavrel.sco").find("\"" + person.realName + "\""),
              std::string::npos)
        << readFile(doorDirectory() / "tavrel.sco");
    EXPECT_EQ(runningDoors(), 0) << "the door has ended";
    caller.type("Q");
    EXPECT_TRUE(caller.waitFor("[General]:", kScreenWait)) << "the main menu" << screenOf(caller);
  }
}

// A hang-up in the middle of a game ends the door within 2 s, in each mode.
TEST_F(WwivBoard, AHangUpMidGameFreesTheNode) {
  const char* const names[][2] = {{"JADE PLAYER", "Jade Player"}, {"JUNE PLAYER", "June Player"}};
  for (std::size_t m = 0; m < std::size(kModes); ++m) {
    SCOPED_TRACE(kModes[m].name);
    Person person{names[m][0], names[m][1], nullptr};
    ASSERT_NO_FATAL_FAILURE(callIntoChain(person, kModes[m].chainTxt));
    ASSERT_NO_FATAL_FAILURE(startAGame(*person.line));
    person.line->settle(300ms);
    ASSERT_EQ(runningDoors(), 1);
    const auto took = hangUpUntilTheDoorEnds(*person.line, doorDirectory());
    EXPECT_EQ(runningDoors(), 0);
    EXPECT_LE(took, 2s) << took.count() << " ms";
    RecordProperty(std::string("free_after_hang_up_ms_") + kModes[m].name,
                   std::to_string(took.count()));
  }
}

// Two callers on two nodes, one in each mode: CHAIN.TXT names no node,
// --node=%N does, and the sysop's list shows both.
TEST_F(WwivBoard, TwoNodesAreBothListed) {
  Person kit{"KIT PLAYER", "Kit Player", nullptr}, lee{"LEE PLAYER", "Lee Player", nullptr};
  ASSERT_NO_FATAL_FAILURE(callIntoChain(kit, kStdio));
  ASSERT_NO_FATAL_FAILURE(callIntoChain(lee, kSocket));
  EXPECT_EQ(runningDoors(), 2);
  EXPECT_EQ(listedNodes(), (std::set<int>{1, 2}));
  EXPECT_EQ(readFile(doorDirectory() / "tavrel.err").find("already running"), std::string::npos)
      << readFile(doorDirectory() / "tavrel.err");
}

// WWIV's DOOR32.SYS says comm type 0 (local) and names the caller's socket:
// a remote caller, in either mode (in STDIO on the door's pseudo-terminal,
// in SOCK_PORT on the connection back). The sysop's keys typed by the
// caller (Alt-J, Alt-H, Alt-=, Alt-X as a terminal sends them, and F10) act
// on nothing, and no row of the sysop's status area reaches them.
TEST_F(WwivBoard, ADoor32CallerReachesNoSysopFunction) {
  const char* const names[][2] = {{"IVY PLAYER", "Ivy Player"}, {"IDA PLAYER", "Ida Player"}};
  for (std::size_t m = 0; m < std::size(kModes); ++m) {
    SCOPED_TRACE(kModes[m].name);
    Person person{names[m][0], names[m][1], nullptr};
    ASSERT_NO_FATAL_FAILURE(callIntoChain(person, kModes[m].door32));
    TelnetCaller& caller = *person.line;
    for (const char* key : {"\x1bj", "\x1bh", "\x1b=", "\x1b[21~", "\x1bx"}) {
      caller.type(key);
      caller.settle(500ms);
      ASSERT_EQ(runningDoors(), 1) << "the door has ended at " << key + 1 << screenOf(caller);
    }
    ASSERT_NO_FATAL_FAILURE(startAGame(caller)) << "the door plays on";
    caller.settle();
    const std::string seen = withoutControls(caller.received());
    for (const std::string& text :
         {std::string("Sysop DOS Shell"), std::string("shelled to DOS"), std::string("Chat Mode"),
          std::string("[F1]=Exit"), std::string(" min. "), person.realName + " of "})
      EXPECT_EQ(seen.find(text), std::string::npos) << text << screenOf(caller);
    EXPECT_EQ(caller.received().find("\x1b[?1049h"), std::string::npos)
        << "the sysop's screen reached the caller";
    for (const int row : {24, 25})
      EXPECT_EQ(caller.terminal().row(row), "") << "row " << row << screenOf(caller);
    caller.hangUp();
  }
}

}  // namespace
}  // namespace tav::bbs
