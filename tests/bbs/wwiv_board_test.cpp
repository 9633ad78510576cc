// The door inside a second real board: WWIV, started by scripts/test-bbs.sh
// (wwivd with telnet on a loopback port, in a network namespace of its own)
// with the game as three chains: 1 on stdio with CHAIN.TXT, 2 connecting
// back to the board (SOCK_PORT) with CHAIN.TXT, both with --node=%N, and 3
// on stdio with the DOOR32.SYS WWIV writes (comm type 0 and the caller's
// socket). Each test is a caller, or two, on telnet: they apply as new
// users, open a chain and play. Run with TAV_BBS_BOARDS="enigma wwiv"; not
// yet among the default boards, as the scripted new user does not get past
// WWIV's screen-size question yet (scripts/test-bbs.sh).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bbs/telnet_caller.h"

namespace tav::bbs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: the board and the door share a loaded machine with other builds.
constexpr auto kBoardWait = 60s;
constexpr auto kScreenWait = 30s;
// A game of level 1 at the fastest speed with the fixed seed takes about
// twenty seconds.
constexpr auto kGameWait = 120s;

enum Chain { kStdio = 1, kSocket = 2, kDoor32 = 3 };

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int boardPort() { return std::atoi(environment("TAV_WWIV_PORT").c_str()); }
fs::path doorDirectory() { return environment("TAV_WWIV_DOOR"); }

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The doors the board started that still run.
int runningDoors() {
  int count = 0;
  const fs::path door = fs::canonical(doorDirectory()) / "tavrel";
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) == door) ++count;
  }
  return count;
}

// The node numbers `tavrel --nodes --json` lists in the door directory.
std::set<int> listedNodes() {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (::chdir(doorDirectory().c_str()) != 0) ::_exit(126);
    ::execl("./tavrel", "tavrel", "--nodes", "--json", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string json;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
    json.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  std::set<int> nodes;
  const std::regex number("\"node\":([0-9]+)");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), number);
       it != std::sregex_iterator(); ++it)
    nodes.insert(std::stoi((*it)[1]));
  return nodes;
}

std::string screenOf(const TelnetCaller& caller) { return "\n" + caller.terminal().dump(); }

// A caller of the tests that go through the chains one by one.
struct ChainCaller {
  Chain chain;
  const char* name;
  const char* realName;
};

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

  static std::unique_ptr<TelnetCaller> dial() {
    for (const auto end = SteadyClock::now() + kBoardWait; SteadyClock::now() < end;) {
      auto caller = std::make_unique<TelnetCaller>(boardPort());
      if (caller->connected()) return caller;
      std::this_thread::sleep_for(250ms);
    }
    return nullptr;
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
      const std::string fresh = caller.received().substr(from);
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

  static void startTheClock(TelnetCaller& caller) {
    caller.type("X");
    ASSERT_TRUE(caller.pumpUntil([&] {
      return !caller.terminal().shows("Press X to Start Game.");
    })) << screenOf(caller);
    caller.type("S");
    ASSERT_TRUE(caller.waitFor("Enter new speed setting.")) << screenOf(caller);
    caller.type("4");
  }

  static void startAGame(TelnetCaller& caller) {
    caller.type("P");
    ASSERT_TRUE(caller.waitFor("At which level would you like to play")) << screenOf(caller);
    caller.type("1");
    ASSERT_TRUE(caller.waitFor("Press X to Start Game.")) << screenOf(caller);
    startTheClock(caller);
  }

  // A level-1 game at the fastest speed, left to end by itself, to its pay.
  static void playAGame(TelnetCaller& caller) {
    ASSERT_NO_FATAL_FAILURE(startAGame(caller));
    ASSERT_TRUE(caller.waitFor("GAME OVER!!!", kGameWait)) << screenOf(caller);
    ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
    caller.type(" ");
    ASSERT_TRUE(caller.waitFor("Your Pay This Game Is")) << screenOf(caller);
  }

  // Q: the top ten, which lists `name`, then WWIV's chains again.
  static void quitToTheBoard(TelnetCaller& caller, const std::string& name) {
    ASSERT_TRUE(caller.waitFor("Control Room")) << screenOf(caller);
    caller.settle();
    caller.type("Q");
    ASSERT_TRUE(caller.waitFor("Top Controllers")) << "the top ten" << screenOf(caller);
    ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
    caller.settle();
    EXPECT_TRUE(caller.terminal().shows(name)) << "the top ten" << screenOf(caller);
    const auto left = SteadyClock::now();
    caller.type(" ");
    ASSERT_TRUE(caller.waitFor("Which Chain", kScreenWait))
        << "back on the board" << screenOf(caller);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - left);
    ::testing::Test::RecordProperty("back_at_the_board_ms", std::to_string(took.count()));
  }
};

// The whole way in each I/O mode: a new user opens the door, plays a game
// to its pay, finds their name on the top ten, and WWIV's menu answers
// again; the real name and the minutes come from CHAIN.TXT.
TEST_F(WwivBoard, ANewCallerPlaysAGameInEachMode) {
  const ChainCaller callers[] = {
      {kStdio, "OPAL PLAYER", "Opal Player"},
      {kSocket, "RUBY PLAYER", "Ruby Player"},
  };
  for (const auto& [chain, name, realName] : callers) {
    SCOPED_TRACE(realName);
    Person person{name, realName, nullptr};
    ASSERT_NO_FATAL_FAILURE(applyAndLogIn(person));
    TelnetCaller& caller = *person.line;
    ASSERT_NO_FATAL_FAILURE(openChain(caller, chain));
    if (chain == kSocket) {
      EXPECT_EQ(caller.received().find('\xff'), std::string::npos)
          << "the door's telnet reached the caller as text";
    }
    ASSERT_NO_FATAL_FAILURE(playAGame(caller));
    ASSERT_NO_FATAL_FAILURE(quitToTheBoard(caller, person.realName));
    EXPECT_NE(readFile(doorDirectory() / "tavrel.sco").find("\"" + person.realName + "\""),
              std::string::npos)
        << readFile(doorDirectory() / "tavrel.sco");
    EXPECT_EQ(runningDoors(), 0) << "the door has ended";
  }
}

// A hang-up in the middle of a game ends the door within 2 s, in each mode.
TEST_F(WwivBoard, AHangUpMidGameFreesTheNode) {
  const ChainCaller callers[] = {
      {kStdio, "JADE PLAYER", "Jade Player"},
      {kSocket, "JUNE PLAYER", "June Player"},
  };
  for (const auto& [chain, name, realName] : callers) {
    SCOPED_TRACE(realName);
    Person person{name, realName, nullptr};
    ASSERT_NO_FATAL_FAILURE(applyAndLogIn(person));
    ASSERT_NO_FATAL_FAILURE(openChain(*person.line, chain));
    ASSERT_NO_FATAL_FAILURE(startAGame(*person.line));
    person.line->settle(300ms);
    ASSERT_EQ(runningDoors(), 1);
    const auto hungUp = SteadyClock::now();
    person.line->hangUp();
    while (runningDoors() > 0 && SteadyClock::now() < hungUp + 10s)
      std::this_thread::sleep_for(20ms);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - hungUp);
    EXPECT_EQ(runningDoors(), 0);
    EXPECT_LE(took, 2s) << took.count() << " ms";
    RecordProperty("free_after_hang_up_ms_" + std::to_string(chain), std::to_string(took.count()));
  }
}

// Two callers on two nodes: CHAIN.TXT names no node, --node=%N does, and
// the sysop's list shows both.
TEST_F(WwivBoard, TwoNodesAreBothListed) {
  Person kit{"KIT PLAYER", "Kit Player", nullptr}, lee{"LEE PLAYER", "Lee Player", nullptr};
  ASSERT_NO_FATAL_FAILURE(applyAndLogIn(kit));
  ASSERT_NO_FATAL_FAILURE(openChain(*kit.line, kStdio));
  ASSERT_NO_FATAL_FAILURE(applyAndLogIn(lee));
  ASSERT_NO_FATAL_FAILURE(openChain(*lee.line, kSocket));
  EXPECT_EQ(runningDoors(), 2);
  EXPECT_EQ(listedNodes(), (std::set<int>{1, 2}));
  EXPECT_EQ(readFile(doorDirectory() / "tavrel.err").find("already running"), std::string::npos)
      << readFile(doorDirectory() / "tavrel.err");
}

// WWIV's DOOR32.SYS says comm type 0 (local) and passes the caller's
// socket, with the caller on the door's pseudo-terminal: a remote caller.
// The sysop's keys typed by the caller do nothing, and nothing of the
// sysop's screen reaches them.
TEST_F(WwivBoard, ADoor32CallerReachesNoSysopFunction) {
  Person ivy{"IVY PLAYER", "Ivy Player", nullptr};
  ASSERT_NO_FATAL_FAILURE(applyAndLogIn(ivy));
  TelnetCaller& caller = *ivy.line;
  ASSERT_NO_FATAL_FAILURE(openChain(caller, kDoor32));
  for (const char* key : {"\x1bj", "\x1bh", "\x1b=", "\x1b[21~", "\x1bx"}) {
    caller.type(key);
    caller.settle(500ms);
  }
  ASSERT_NO_FATAL_FAILURE(startAGame(caller)) << "the door plays on";
  const std::string& seen = caller.received();
  for (const char* text : {"Sysop DOS Shell", "shelled to DOS", "Chat Mode", "[F1]=Exit", "min. "})
    EXPECT_EQ(seen.find(text), std::string::npos) << text << screenOf(caller);
  EXPECT_EQ(seen.find("\x1b[?1049h"), std::string::npos) << "the sysop's screen reached the caller";
  EXPECT_EQ(runningDoors(), 1);
}

}  // namespace
}  // namespace tav::bbs
