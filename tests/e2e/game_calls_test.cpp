// Whole calls to the built tavrel, placed as boards place them: local play
// at the sysop's terminal, a caller on stdio with DOOR.SYS or DORINFO1.DEF,
// a telnet caller on a socket with DOOR32.SYS. Each call goes from the title
// through a game and back to the menu, then quits; what the door wrote is
// read back, and what the caller was sent is drawn by libvterm and by our
// own emulator, which must show the same screen.

#include <gtest/gtest.h>

#include <ctime>

#include "game_call.h"
#include "support/sample_drop_files.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::Transport;

// At the fastest speed a game of level 1 with the fixed seed ends at the
// border in about twenty seconds; the bound leaves room for a busy machine.
constexpr auto kGameWait = 90s;

const std::vector<std::string> kDoorSys = tav::testing::sampleDoorSys();

const std::vector<std::string> kDorinfo = {"My Linux BBS",     "Sam", "Sysop", "COM1",
                                           "38400 BAUD,N,8,1", "0",   "Rob",   "Remote",
                                           "Shelbyville",      "1",   "100",   "60"};

const std::vector<std::string> kDoor32 = tav::testing::sampleDoor32(Call::kSocketHandle);

std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));
  return text;
}

// The days a call ran on, from the clock the test runs under: the door dates
// what it writes with the day it reads, the first day or, when the call runs
// past midnight, the last.
struct CallDays {
  std::string first = today();
  std::string last;
  void end() { last = today(); }
  bool contain(const std::string& date) const { return date == first || date == last; }
};

// A record as the door writes it of one game: name, pay, games, turns used
// and one of the call's days.
void expectRecordOfOneGame(const std::vector<std::string>& record, const std::string& name, int pay,
                           const CallDays& days) {
  ASSERT_EQ(record.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 4),
            (std::vector<std::string>{name, std::to_string(pay), "1", "1"}));
  EXPECT_TRUE(days.contain(record[4]))
      << record[4] << " is not " << days.first << " or " << days.last;
}

// The screens must agree once the door has finished drawing.
void expectSameScreens(Call& call, const char* where) {
  call.settle();
  EXPECT_EQ(call.screenDifferences(), "") << "at " << where;
}

void reachMenu(Call& call, const char* where) {
  ASSERT_TRUE(call.waitFor("Control Room")) << where << "\n" << call.terminal().dump();
  ASSERT_TRUE(call.waitFor("uit to My Linux BBS")) << where << "\n" << call.terminal().dump();
}

// X starts the clock and takes the preview text away; keys typed before
// that would be discarded with the typed-ahead input.
void startTheClock(Call& call) {
  call.type("X");
  EXPECT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("Press X to Start Game."); }))
      << call.terminal().dump();
}

void startLevelOne(Call& call) {
  call.type("P");
  ASSERT_TRUE(call.waitFor("At which level would you like to play")) << call.terminal().dump();
  call.type("1");
  ASSERT_TRUE(call.waitFor("Press X to Start Game.")) << call.terminal().dump();
}

// Plays the game at the fastest speed until it ends by itself; the pay the
// caller was shown.
int playToTheEnd(Call& call, bool compare) {
  startTheClock(call);
  call.type("S");
  EXPECT_TRUE(call.waitFor("Enter new speed setting.")) << call.terminal().dump();
  call.type("4");
  const bool over = call.waitFor("GAME OVER!!!", kGameWait);
  EXPECT_TRUE(over) << call.terminal().dump();
  if (!over) return -1;
  EXPECT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
  if (compare) expectSameScreens(call, "the end of the game");
  call.type(" ");
  EXPECT_TRUE(call.waitFor("Your Pay This Game Is")) << call.terminal().dump();
  const std::string row = call.terminal().row(call.terminal().find("Your Pay This Game Is"));
  const auto dollar = row.find('$');
  return dollar == std::string::npos ? -1 : std::atoi(row.c_str() + dollar + 1);
}

// Quits from the menu through the top ten; the door ends by itself.
void quit(Call& call, bool compare) {
  call.type("Q");
  ASSERT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
  if (compare) expectSameScreens(call, "the top ten on the way out");
  call.type(" ");
  int status = -1;
  ASSERT_TRUE(call.ends(15s, &status)) << call.terminal().dump();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

void expectBulletins(const DoorDirectory& dir) {
  EXPECT_TRUE(dir.has("tavrel.ans"));
  EXPECT_TRUE(dir.has("tavrel.asc"));
  EXPECT_NE(dir.read("tavrel.asc").find("All Time"), std::string::npos) << dir.read("tavrel.asc");
}

// A remote caller from the title through a whole game back to the menu and
// out, the screens compared on the way; the record holds the pay shown.
void playWholeCall(Transport transport, const std::string& dropName,
                   const std::vector<std::string>& drop, const std::string& caller) {
  DoorDirectory dir;
  CallDays days;
  Call call(dir, transport, dir.writeDropFile(dropName, drop));
  reachMenu(call, "first title");
  EXPECT_TRUE(call.terminal().shows("You Have 3 More Turns Left Today")) << call.terminal().dump();
  expectSameScreens(call, "the first title and menu");
  startLevelOne(call);
  expectSameScreens(call, "the preview");
  const int pay = playToTheEnd(call, true);
  reachMenu(call, "after the game");
  EXPECT_TRUE(call.waitFor("You Have 2 More Turns Left Today")) << call.terminal().dump();
  expectSameScreens(call, "the title after the game");
  quit(call, true);
  days.end();

  const auto record = dir.scoreOf(caller);
  ASSERT_TRUE(record) << dir.read("tavrel.sco");
  expectRecordOfOneGame(*record, caller, pay, days);
  const std::string lastRun = dir.read("tavrel.lst");
  const std::string dated = lastRun.substr(0, lastRun.size() / 2);
  EXPECT_EQ(lastRun, dated + dated) << "a first run writes the date twice";
  EXPECT_TRUE(dated.size() > 4 && days.contain(dated.substr(1, dated.size() - 4))) << lastRun;
  expectBulletins(dir);
}

TEST(GameCalls, StdioCallerWithDoorSysPlaysAWholeGame) {
  playWholeCall(Transport::stdio, "DOOR.SYS", kDoorSys, "Jane Caller");
}

TEST(GameCalls, TelnetCallerWithDoor32SysPlaysAWholeGame) {
  playWholeCall(Transport::socket, "DOOR32.SYS", kDoor32, "Tess Telnet");
}

// A strike pays and records nothing; the turn is still there afterwards.
TEST(GameCalls, StdioCallerWithDorinfoGoesOnStrike) {
  DoorDirectory dir;
  Call call(dir, Transport::stdio, dir.writeDropFile("DORINFO1.DEF", kDorinfo));
  reachMenu(call, "first title");
  startLevelOne(call);
  startTheClock(call);
  expectSameScreens(call, "the running game");
  call.type("G");
  reachMenu(call, "after the strike");
  EXPECT_TRUE(call.terminal().shows("You Have 3 More Turns Left Today")) << call.terminal().dump();
  expectSameScreens(call, "the title after the strike");
  quit(call, true);
  EXPECT_FALSE(dir.scoreOf("Rob Remote")) << dir.read("tavrel.sco");
  expectBulletins(dir);
}

// Local play: the sysop types the name, which is kept in proper case, the
// status area shows it below the caller's screen, and a whole game is
// recorded under it.
TEST(GameCalls, LocalPlayAtTheSysopsTerminal) {
  DoorDirectory dir;
  CallDays days;
  Call call(dir, Transport::localPty, "");
  ASSERT_TRUE(call.waitFor("Local Play Detected. Enter Your Full Name")) << call.terminal().dump();
  call.type("pat o'local\r");
  reachMenu(call, "first title");
  EXPECT_TRUE(call.pumpUntil([&] {
    return call.terminal().row(24).find("Pat O'Local of Here") != std::string::npos ||
           call.terminal().row(25).find("Pat O'Local of Here") != std::string::npos;
  })) << call.terminal().dump();
  startLevelOne(call);
  const int pay = playToTheEnd(call, false);
  reachMenu(call, "after the game");
  EXPECT_TRUE(call.waitFor("You Have 2 More Turns Left Today")) << call.terminal().dump();
  quit(call, false);
  days.end();
  EXPECT_NE(call.received().rfind("\x1b[?1049l"), std::string::npos)
      << "the terminal is given back";
  const auto record = dir.scoreOf("Pat O'Local");
  ASSERT_TRUE(record) << dir.read("tavrel.sco");
  expectRecordOfOneGame(*record, "Pat O'Local", pay, days);
  expectBulletins(dir);
}

// A caller who hangs up while aircraft fly: the door ends at once (the bound
// only tells a prompt end from one that waits on something) and the game is
// not recorded.
TEST(GameCalls, HangingUpMidGameEndsTheDoorAndRecordsNothing) {
  struct Case {
    const char* reason;
    Transport transport;
    const char* dropName;
    const std::vector<std::string>* drop;
    const char* caller;
  };
  const Case cases[] = {
      {"stdio: standard input ends", Transport::stdio, "DOOR.SYS", &kDoorSys, "Jane Caller"},
      {"socket: the connection closes", Transport::socket, "DOOR32.SYS", &kDoor32, "Tess Telnet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorDirectory dir;
    Call call(dir, c.transport, dir.writeDropFile(c.dropName, *c.drop));
    reachMenu(call, "first title");
    startLevelOne(call);
    startTheClock(call);
    call.settle();
    call.hangUp();
    const auto took = call.ends(3s);
    ASSERT_TRUE(took) << "still running 3 s after the hang-up";
    EXPECT_FALSE(dir.scoreOf(c.caller)) << dir.read("tavrel.sco");
  }
}

// A caller on a VT-style telnet client (xterm, PuTTY): there ESC[2J clears
// without homing the cursor, so a screen drawn after a clear must not rely
// on the cursor being at the top. The top ten after the menu is drawn
// relative to wherever the menu left the cursor.
TEST(GameCalls, ScreensStartAtTheTopOnAVtTerminal) {
  DoorDirectory dir;
  Call call(dir, Transport::stdio, dir.writeDropFile("DOOR.SYS", kDoorSys));
  reachMenu(call, "first title");
  call.settle();
  call.type("T");
  ASSERT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
  call.settle();
  EXPECT_EQ(call.terminal().find("Top Controllers for"), 6) << call.terminal().dump();
  EXPECT_EQ(call.vtTerminal().find("Top Controllers for"), 6) << call.vtTerminal().dump();
}

}  // namespace
