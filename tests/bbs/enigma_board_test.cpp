// The door inside a real board: ENiGMA½, started by scripts/test-bbs.sh with
// telnet on a loopback port and the game on its doors menu as TAVREL (io:
// stdio, DOOR.SYS) and TAVRELS (io: socket, DOOR32.SYS, the door connecting
// back), both with --name=alias. Each test is a caller, or two, on telnet:
// they apply as new users, go to the doors menu and play.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bbs/game_moves.h"
#include "bbs/telnet_caller.h"

namespace tav::bbs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int boardPort() { return std::atoi(environment("TAV_BBS_PORT").c_str()); }
fs::path doorDirectory() { return environment("TAV_BBS_DOOR"); }
int runningDoors() { return bbs::runningDoors(doorDirectory()); }

// One person at the board: who they are and their telnet connection.
struct Person {
  std::string handle, realName;
  std::unique_ptr<TelnetCaller> line;
};

class EnigmaBoard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }
  void SetUp() override {
    ASSERT_NE(boardPort(), 0) << "run by make test-bbs, which starts the board";
  }

  static std::unique_ptr<TelnetCaller> dial() { return bbs::dialBoard(boardPort()); }

  // Presses Enter until `text` shows and stays, at the board's "smash your keyboard"
  // pauses and at its offer to add a one-liner (Enter: "nah"), which come
  // and go at their own pace.
  static bool enterUntil(TelnetCaller& caller, std::string_view text) {
    for (const auto end = SteadyClock::now() + kScreenWait; SteadyClock::now() < end;) {
      // Still there once the board has stopped drawing: not a screen passed by.
      if (caller.waitFor(text, 1500ms)) {
        caller.settle(1000ms);
        if (caller.terminal().shows(text)) return true;
      }
      if (caller.terminal().shows("smash your keyboard") ||
          caller.terminal().shows("add a oneliner? yeah! / nAH"))
        caller.type("\r");
    }
    return caller.terminal().shows(text);
  }

  // A new user's whole way in: the login matrix's "apply", the application
  // form, the first login, the main menu.
  static void applyAndLogIn(Person& person) {
    person.line = dial();
    ASSERT_TRUE(person.line) << "nothing answers on port " << boardPort();
    TelnetCaller& caller = *person.line;
    ASSERT_TRUE(caller.waitFor("log off", kBoardWait)) << "the login matrix" << screenOf(caller);
    caller.type("\x1b[B");  // down to "apply"
    ASSERT_TRUE(caller.waitFor("aPPLY")) << screenOf(caller);
    caller.type("\r");
    ASSERT_TRUE(enterUntil(caller, "NEW USER APPLICATION")) << screenOf(caller);
    caller.settle();
    const std::string email = person.handle + "@example.com";
    // Username, real name, birth date, sex, location, affiliations, email,
    // web, password and its confirmation, one at a time: TAB moves on.
    const std::string password = "Tower-Radar-" + person.handle + "-7731";
    for (const std::string& field :
         {person.handle, person.realName, std::string("19800101"), std::string("F"),
          std::string("Testville"), std::string(), email, std::string(), password, password}) {
      caller.type(field);
      caller.settle(std::chrono::milliseconds(250));
      caller.type("\t");
      caller.settle(std::chrono::milliseconds(250));
    }
    ASSERT_TRUE(caller.waitFor(email)) << screenOf(caller);
    caller.settle();
    caller.type("\r");  // onto "apply"
    ASSERT_TRUE(caller.waitFor("aPPLY")) << screenOf(caller);
    caller.type("\r");
    ASSERT_TRUE(enterUntil(caller, "Main Menu")) << screenOf(caller);
  }

  // From the main menu to the game's own menu through the doors menu.
  static void openDoor(TelnetCaller& caller, const std::string& command) {
    caller.type("d\r");
    ASSERT_TRUE(enterUntil(caller, "Doors Menu")) << screenOf(caller);
    caller.clearReceived();
    caller.type(command + "\r");
    ASSERT_TRUE(caller.waitFor("Control Room", kScreenWait)) << screenOf(caller);
    ASSERT_TRUE(caller.waitFor("Q)uit to Tavrel Test Board")) << screenOf(caller);
    caller.settle();
  }

  // Q from the game's menu: the top ten on the way out, which shows `shown`
  // and not `notShown` (unless `shown` is empty), then the board.
  static void quitToTheBoard(TelnetCaller& caller, const std::string& shown,
                             const std::string& notShown) {
    ASSERT_TRUE(caller.waitFor("Control Room")) << screenOf(caller);
    caller.settle();
    caller.type("Q");
    ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
    caller.settle();
    if (!shown.empty()) {
      EXPECT_TRUE(caller.terminal().shows(shown)) << "the top ten" << screenOf(caller);
      EXPECT_FALSE(caller.terminal().shows(notShown)) << "the top ten" << screenOf(caller);
    }
    caller.type(" ");
    // The board may first hand out an achievement ("ran a door!").
    ASSERT_TRUE(enterUntil(caller, "Doors Menu")) << "back on the board" << screenOf(caller);
  }

  // The door's score file: the record of `name`, if it holds one.
  static bool scoreFileHolds(const std::string& name) {
    return readFile(doorDirectory() / "tavrel.sco").find("\"" + name + "\"") != std::string::npos;
  }
};

// The whole way: a new user applies, opens the door on stdio with DOOR.SYS,
// lands an aircraft and is paid for it, finds themselves on the top ten
// under the handle the board knows them by, quits, and the board's menus
// answer again.
TEST_F(EnigmaBoard, ANewCallerPlaysAGameAndReturnsToTheBoard) {
  Person opal{"Opal", "Opal Player", nullptr};
  applyAndLogIn(opal);
  TelnetCaller& caller = *opal.line;
  openDoor(caller, "TAVREL");
  ASSERT_NO_FATAL_FAILURE(flyALanding(caller));
  ASSERT_TRUE(caller.waitFor("Control Room")) << screenOf(caller);
  caller.settle();
  caller.type("Q");
  ASSERT_TRUE(caller.waitFor("Top Controllers")) << "the top ten" << screenOf(caller);
  caller.settle();
  const int listed = caller.terminal().find("Opal");
  ASSERT_NE(listed, 0) << "the top ten" << screenOf(caller);
  EXPECT_NE(caller.terminal().row(listed).find("80"), std::string::npos) << screenOf(caller);
  EXPECT_FALSE(caller.terminal().shows("Opal Player")) << "the top ten" << screenOf(caller);
  ASSERT_TRUE(caller.waitFor("Press any key to continue")) << screenOf(caller);
  caller.type(" ");
  ASSERT_TRUE(enterUntil(caller, "Doors Menu")) << "back on the board" << screenOf(caller);
  EXPECT_TRUE(scoreFileHolds("Opal"))
      << "under the handle" << readFile(doorDirectory() / "tavrel.sco");
  EXPECT_FALSE(scoreFileHolds("Opal Player")) << readFile(doorDirectory() / "tavrel.sco");
  caller.type("q\r");
  EXPECT_TRUE(enterUntil(caller, "Main Menu")) << "the board answers" << screenOf(caller);
  caller.type("d\r");
  EXPECT_TRUE(enterUntil(caller, "Doors Menu")) << "and again" << screenOf(caller);
  EXPECT_EQ(runningDoors(), 0) << "the door has ended";
}

// io: socket. The board writes DOOR32.SYS with handle -1 and waits on a
// port for the door to connect; the door's screens reach the caller with
// no telnet bytes of its own among them.
TEST_F(EnigmaBoard, ASocketDoorConnectsBackToTheBoard) {
  Person ruby{"Ruby", "Ruby Player", nullptr};
  applyAndLogIn(ruby);
  TelnetCaller& caller = *ruby.line;
  openDoor(caller, "TAVRELS");
  EXPECT_EQ(caller.received().find('\xff'), std::string::npos)
      << "the door's telnet reached the caller as text";
  caller.type("T");
  ASSERT_TRUE(caller.waitFor("Press any key to continue")) << "the top ten" << screenOf(caller);
  caller.type(" ");
  quitToTheBoard(caller, "", "");
  caller.type("q\r");
  EXPECT_TRUE(enterUntil(caller, "Main Menu")) << screenOf(caller);
}

// A caller who hangs up in the middle of a game: the door ends and the node
// is free again within 2 s.
TEST_F(EnigmaBoard, AHangUpMidGameFreesTheNode) {
  for (const char* door : {"TAVREL", "TAVRELS"}) {
    SCOPED_TRACE(door);
    Person jade{std::string("Jade") + (door[6] ? "s" : ""), "Jade Player", nullptr};
    applyAndLogIn(jade);
    openDoor(*jade.line, door);
    ASSERT_NO_FATAL_FAILURE(startAGame(*jade.line));
    jade.line->settle(std::chrono::milliseconds(300));
    ASSERT_EQ(runningDoors(), 1);
    const auto took = hangUpUntilTheDoorEnds(*jade.line, doorDirectory());
    EXPECT_EQ(runningDoors(), 0);
    EXPECT_LE(took, 2s) << took.count() << " ms";
    RecordProperty(std::string("free_after_hang_up_ms_") + door, std::to_string(took.count()));
  }
}

// Two callers in the door at once, one on each I/O mode: both games end and
// the score file holds both.
TEST_F(EnigmaBoard, TwoCallersAtOnce) {
  Person kit{"Kit", "Kit Player", nullptr}, lee{"Lee", "Lee Player", nullptr};
  applyAndLogIn(kit);
  openDoor(*kit.line, "TAVREL");
  applyAndLogIn(lee);
  openDoor(*lee.line, "TAVRELS");
  EXPECT_EQ(runningDoors(), 2);
  for (Person* person : {&kit, &lee}) {
    ASSERT_NO_FATAL_FAILURE(startAGame(*person->line));
  }
  for (Person* person : {&kit, &lee}) {
    SCOPED_TRACE(person->handle);
    ASSERT_TRUE(person->line->waitFor("GAME OVER!!!", kGameWait)) << screenOf(*person->line);
  }
  for (Person* person : {&kit, &lee}) {
    ASSERT_TRUE(person->line->waitFor("Press any key to continue"));
    person->line->type(" ");
    ASSERT_TRUE(person->line->waitFor("Your Pay This Game Is")) << screenOf(*person->line);
  }
  quitToTheBoard(*kit.line, "Top Controllers", "Kit Player");
  quitToTheBoard(*lee.line, "Top Controllers", "Lee Player");
  EXPECT_TRUE(scoreFileHolds("Kit") && scoreFileHolds("Lee"))
      << readFile(doorDirectory() / "tavrel.sco");
}

}  // namespace
}  // namespace tav::bbs
