// Which terminal is the sysop's. A board may run the door on a
// pseudo-terminal that it relays to the caller (WWIV does, and writes a
// DOOR32.SYS of comm type 0 with the caller's socket) or write a "local" drop
// file for a remote caller: nothing of the sysop's (the shell, the sysop's
// keys, the status rows) may reach that caller. Local play started by hand,
// and a terminal the sysop declares his own, keep all of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_call.h"

namespace tav::e2e {
namespace {

using namespace std::chrono_literals;

// What a key sends from a terminal: ESC and a letter is Alt with it at a
// sysop's terminal; ESC [ 2 1 ~ is F10.
const std::vector<std::string> kSysopKeys = {"\x1bj", "\x1bh", "\x1b=", "\x1b[21~", "\x1bx"};

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

void reachMenu(Call& call) {
  ASSERT_TRUE(call.waitFor("Control Room")) << call.terminal().dump();
  ASSERT_TRUE(call.waitFor("uit to My Linux BBS")) << call.terminal().dump();
}

void pressEach(Call& call, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    call.type(key);
    call.settle();
  }
}

// The door still plays after the keys: it was neither ended nor shelled.
void expectStillPlaying(Call& call) {
  call.type("P");
  EXPECT_TRUE(call.waitFor("At which level would you like to play")) << call.terminal().dump();
}

// WWIV's DOOR32.SYS for a telnet caller it runs the door for on a
// pseudo-terminal: comm type 0, the caller's socket as the handle.
TEST(SysopTerminal, ALocalDoor32WithAHandleIsARemoteCallerOnTheStandardStreams) {
  DoorDirectory dir;
  const std::string drop = dir.writeDropFile(
      "DOOR32.SYS",
      {"0", "4", "38400", "WWIV 5.9.0", "2", "Opal Player", "OPAL", "10", "480", "1", "1"});
  Call call(dir, Transport::localPty, drop);
  reachMenu(call);
  pressEach(call, kSysopKeys);
  expectStillPlaying(call);
  const std::string& seen = call.received();
  EXPECT_FALSE(has(seen, "\x1b[?1049h")) << "the caller's line was taken for the sysop's screen";
  for (const char* text : {"Sysop DOS Shell", "shelled to DOS", "Chat Mode", "[F1]=Exit", "min. "})
    EXPECT_FALSE(has(seen, text)) << text;
  EXPECT_FALSE(has(seen, "\xe2\x95")) << "box characters reach a remote caller as CP437";
  EXPECT_FALSE(has(dir.read("tavrel.err"), "refused"));
}

// A "local" DORINFO for what may be a remote caller on the terminal: the
// game plays there, but the sysop's functions stay off it.
TEST(SysopTerminal, ALocalDropFileAtATerminalGetsNoneOfTheSysops) {
  const std::vector<std::string> dorinfo = {
      "Test BBS", "SYSOP", "NAME", "COM0", "38400 BAUD,N,8,1", " 0", "PAT", "LOCAL",
      "Here",     "1",     "100",  "45"};
  struct Case {
    const char* reason;
    std::vector<std::string> options;
    bool sysops;
  } cases[] = {
      {"a terminal that may be the caller's", {}, false},
      {"a terminal the sysop declares his own", {"--sysop-terminal"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorDirectory dir;
    CallerSetup setup;
    setup.options = c.options;
    setup.environment = {{"SHELL", "/bin/sh"}};
    Call call(dir, Transport::localPty, dir.writeDropFile("DORINFO1.DEF", dorinfo), setup);
    reachMenu(call);
    EXPECT_EQ(call.pumpUntil([&] { return has(call.terminal().row(25), "Local Mode"); }, 3s),
              c.sysops)
        << call.terminal().dump();
    call.type("\x1bj");
    if (c.sysops) {
      ASSERT_TRUE(call.waitFor("Sysop DOS Shell Function:")) << call.terminal().dump();
      call.type("echo shell-$((6*7))\r");
      EXPECT_TRUE(call.waitFor("shell-42")) << call.terminal().dump();
      call.type("exit\r");
      ASSERT_TRUE(call.waitFor("Thanks for Waiting!")) << call.terminal().dump();
    } else {
      call.settle();
      EXPECT_FALSE(call.terminal().shows("Sysop DOS Shell")) << call.terminal().dump();
      EXPECT_TRUE(call.pumpUntil([&] { return has(dir.read("tavrel.err"), "Alt-J) refused"); }))
          << dir.read("tavrel.err");
    }
    expectStillPlaying(call);
  }
}

}  // namespace
}  // namespace tav::e2e
