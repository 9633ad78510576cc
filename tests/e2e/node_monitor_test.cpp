// The sysop's node monitor with the built tavrel: headless nodes (a caller
// on stdio, a telnet caller on a DOOR32.SYS socket) listed by
// `tavrel --nodes` and watched by `tavrel --watch N` at a terminal of its
// own (a pty drawn by libvterm). The watcher must show what the caller
// sees, cell for cell, plus the status rows; its keys act as the node's own
// keyboard's would; nobody but the door's user gets in.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>

#include <algorithm>

#include "game_call.h"
#include "support/sample_drop_files.h"
#include "watcher_process.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::DoorDirectory;
using tav::e2e::SteadyClock;
using tav::e2e::Terminal;
using tav::e2e::Transport;

std::vector<std::string> doorSys(int node, const std::string& name, const std::string& city) {
  return {"COM1:",      "38400",  "8",   std::to_string(node),
          "38400",      "Y",      "Y",   "Y",
          "Y",          name,     city,  "555-0100",
          "555-0101",   "secret", "100", "5",
          "12-01-2026", "3600",   "60",  "GR",
          "23",         "Y",      "",    "",
          "",           "",       "",    "",
          "",           "",       ""};
}

const std::vector<std::string> kDoor32 =
    tav::testing::sampleDoor32(Call::kSocketHandle, "Tess Telnet", "tess", "4");

// Keys as a sysop's xterm sends them.
constexpr std::string_view kF2 = "\x1bOQ", kF10 = "\x1b[21~", kAltEquals = "\x1b=", kAltJ = "\x1bj",
                           kDetach = "\x1d";

// tavrel --watch N on a pty of 80 x 26: the node's 25 rows and the
// watcher's own line below them.
class Watcher {
 public:
  Watcher(const DoorDirectory& dir, int node, const std::function<void()>& inChild = {},
          const std::string& program = TAV_BINARY_DIR "/tavrel")
      : process_(dir.path().string(), node, inChild, program) {}

  const Terminal& terminal() const { return terminal_; }
  const std::string& received() const { return received_; }
  void type(std::string_view keys) { process_.type(keys); }

  /// The sysop's terminal as the watcher left it: what it printed after
  /// leaving its screen (all it printed, if it never took the screen), and
  /// whether the line is back to lines and echo as a shell expects.
  std::string printedAfterScreen() const {
    const auto left = received_.rfind(kLeaveScreen);
    return left == std::string::npos ? received_ : received_.substr(left + kLeaveScreen.size());
  }
  bool lineIsCooked() const {
    termios mode{};
    return ::tcgetattr(process_.terminal(), &mode) == 0 && (mode.c_lflag & ICANON) &&
           (mode.c_lflag & ECHO);
  }
  static constexpr std::string_view kLeaveScreen = "\x1b[?1049l";

  /// Reads the watcher (and the caller's line of `call`, so that the node
  /// never waits on it) until `done`; false after the wait.
  bool pumpUntil(const std::function<bool()>& done, Call* call = nullptr,
                 SteadyClock::duration wait = tav::e2e::kTextWait) {
    for (const auto end = SteadyClock::now() + wait; SteadyClock::now() < end;) {
      if (done()) return true;
      if (call) call->pumpFor(10ms);
      pump(call ? 10ms : 50ms);
    }
    return done();
  }
  bool waitFor(std::string_view text, Call* call = nullptr) {
    return pumpUntil([&] { return terminal_.shows(text); }, call);
  }
  /// Reads both sides until neither has changed for a moment.
  void settle(Call& call) {
    const auto end = SteadyClock::now() + tav::e2e::kTextWait;
    for (int quiet = 0; quiet < 4 && SteadyClock::now() < end;) {
      const bool any = call.pumpFor(100ms) | pump(100ms);
      quiet = any ? 0 : quiet + 1;
    }
  }
  /// The watcher's exit status once it has ended within `bound`.
  std::optional<int> exitStatus(std::chrono::milliseconds bound, Call* call = nullptr) {
    for (const auto end = SteadyClock::now() + bound; SteadyClock::now() < end;) {
      if (const std::optional<int> status = process_.ended()) {
        while (pump(50ms)) {
        }
        return status;
      }
      if (call) call->pumpFor(10ms);
      pump(20ms);
    }
    return std::nullopt;
  }

 private:
  bool pump(std::chrono::milliseconds slice) {
    if (process_.terminal() < 0) return false;
    pollfd p{process_.terminal(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(slice.count())) <= 0) return false;
    char chunk[16384];
    const ssize_t n = ::read(process_.terminal(), chunk, sizeof chunk);
    if (n <= 0) return false;
    received_.append(chunk, static_cast<std::size_t>(n));
    terminal_.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    return true;
  }

  tav::e2e::WatcherProcess process_;
  Terminal terminal_{true, 26};
  std::string received_;
};

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// tavrel with `args` in the door directory, its output on pipes.
ToolRun runTavrel(const DoorDirectory& dir, const std::vector<std::string>& args) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>("tavrel")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(TAV_BINARY_DIR "/tavrel", argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ToolRun run;
  for (auto [fd, text] : {std::pair{out[0], &run.out}, std::pair{err[0], &run.err}}) {
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
      text->append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
  }
  ::waitpid(pid, &run.status, 0);
  return run;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

void reachMenu(Call& call) {
  ASSERT_TRUE(call.waitFor("Control Room")) << call.terminal().dump();
  ASSERT_TRUE(call.waitFor("uit to ")) << call.terminal().dump();
}

// The node's socket is there once the door has started.
bool nodeListening(const DoorDirectory& dir, int node) {
  struct stat info {};
  return ::stat((dir.path() / "nodes" / std::to_string(node)).c_str(), &info) == 0 &&
         S_ISSOCK(info.st_mode);
}

// Rows 1-23 (the caller's window) on which the watcher and the caller's
// terminal disagree, in the characters or in the colours the sysop sees (a
// blank shows only its background); empty when they agree.
std::string windowDifferences(const Watcher& watcher, const Call& call) {
  std::string report;
  for (int r = 1; r <= 23; ++r) {
    const std::string seen = watcher.terminal().row(r), sent = call.terminal().row(r);
    if (seen != sent)
      report +=
          "row " + std::to_string(r) + "\n  watcher: [" + seen + "]\n  caller:  [" + sent + "]\n";
    for (int column = 1; column <= tav::kScreenColumns; ++column) {
      const auto mine = watcher.terminal().pcColours(r, column);
      const auto theirs = call.terminal().pcColours(r, column);
      const bool blank = call.terminal().character(r, column) == U' ';
      if (mine.second != theirs.second || (!blank && mine.first != theirs.first)) {
        report += "row " + std::to_string(r) + " column " + std::to_string(column) +
                  ": watcher colours " + std::to_string(mine.first) + "/" +
                  std::to_string(mine.second) + ", caller's " + std::to_string(theirs.first) + "/" +
                  std::to_string(theirs.second) + "\n";
        break;
      }
    }
  }
  return report;
}

void expectSameWindow(Watcher& watcher, Call& call, const char* where) {
  watcher.settle(call);
  EXPECT_EQ(windowDifferences(watcher, call), "") << "at " << where;
}

// How a watcher leaves the sysop's terminal: the line back in the mode a
// shell wants, the screen it took given back, and then `message` as the one
// line it printed.
void expectLeftWithOneLine(const Watcher& watcher, std::string_view message) {
  const std::string printed = watcher.printedAfterScreen();
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "[" << printed << "]";
  EXPECT_NE(printed.find(message), std::string::npos) << "[" << printed << "]";
  EXPECT_TRUE(printed.ends_with("\r\n")) << "[" << printed << "]";
  EXPECT_TRUE(watcher.lineIsCooked()) << "the terminal is left in raw mode";
}

std::string minutesOnStatusRow(const Watcher& watcher) {
  const std::string row = watcher.terminal().row(25);
  const auto end = row.find(" min.");
  if (end == std::string::npos) return "";
  const auto start = row.rfind(' ', end - 1);
  return row.substr(start + 1, end - start - 1);
}

// A stdio node watched from the menu: the same screen as the caller's plus
// the status rows; the sysop's keys reach the node (Alt-= a minute, F10 a
// chat the caller reads, Alt-J a shell run at the watcher); detaching leaves
// the node playing, and F2 from a later watcher ends the call.
TEST(NodeMonitor, StdioNodeIsWatchedAndSteered) {
  DoorDirectory dir;
  Call call(dir, Transport::stdio,
            dir.writeDropFile("DOOR.SYS", doorSys(3, "Jane Caller", "Springfield")));
  reachMenu(call);
  ASSERT_TRUE(nodeListening(dir, 3));
  const std::string shellMark = (dir.path() / "shell-ran").string();
  const std::string shell = (dir.path() / "sysop-shell").string();
  {
    std::ofstream script(shell);
    script << "#!/bin/sh\necho here > '" << shellMark << "'\n";
  }
  ::chmod(shell.c_str(), 0755);
  {
    Watcher watcher(dir, 3, [&] { ::setenv("SHELL", shell.c_str(), 1); });
    ASSERT_TRUE(watcher.waitFor("Control Room", &call)) << watcher.terminal().dump();
    expectSameWindow(watcher, call, "the menu");
    EXPECT_NE(watcher.terminal().row(24).find("[F1]=Exit  [F2]=Hang Up  [F10]=Chat"),
              std::string::npos)
        << watcher.terminal().dump();
    EXPECT_NE(watcher.terminal().row(25).find("Jane Caller"), std::string::npos);
    EXPECT_NE(watcher.terminal().row(26).find("Ctrl-] detaches"), std::string::npos);

    const std::string before = minutesOnStatusRow(watcher);
    ASSERT_FALSE(before.empty()) << watcher.terminal().dump();
    watcher.type(kAltEquals);
    const std::string after = std::to_string(std::stoi(before) + 1);
    EXPECT_TRUE(watcher.pumpUntil([&] { return minutesOnStatusRow(watcher) == after; }, &call))
        << "Alt-= adds a minute\n"
        << watcher.terminal().dump();

    watcher.type(kF10);
    ASSERT_TRUE(call.waitFor("THE SYSOP WISHES TO CHAT")) << call.terminal().dump();
    watcher.type("Hello from the sysop");
    EXPECT_TRUE(call.waitFor("Hello from the sysop")) << call.terminal().dump();
    EXPECT_TRUE(watcher.waitFor("Hello from the sysop", &call)) << watcher.terminal().dump();
    watcher.type("\x1b");
    ASSERT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("THE SYSOP WISHES"); }));
    reachMenu(call);
    expectSameWindow(watcher, call, "the menu after the chat");

    watcher.type(kAltJ);
    EXPECT_TRUE(watcher.pumpUntil([&] { return std::filesystem::exists(shellMark); }, &call))
        << "the shell runs at the watcher";
    EXPECT_TRUE(watcher.waitFor("The Sysop has Returned", &call)) << watcher.terminal().dump();
    EXPECT_TRUE(call.waitFor("The Sysop has Returned")) << "the caller waited for the sysop";

    watcher.type(kDetach);
    const auto status = watcher.exitStatus(10s, &call);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_NE(watcher.received().rfind(Watcher::kLeaveScreen), std::string::npos)
        << "terminal restored";
    expectLeftWithOneLine(watcher, "tavrel: detached from node 3; it plays on");
  }
  call.type("I");  // the caller plays on: the instructions
  EXPECT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("Control Room"); }))
      << call.terminal().dump();
  EXPECT_TRUE(nodeListening(dir, 3));

  Watcher again(dir, 3);
  ASSERT_TRUE(again.pumpUntil([&] { return again.terminal().shows("Ctrl-] detaches"); }, &call));
  again.settle(call);
  again.type(kF2);
  int nodeStatus = -1;
  EXPECT_TRUE(call.ends(20s, &nodeStatus)) << "F2 hangs up and the node ends";
  const auto status = again.exitStatus(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  expectLeftWithOneLine(again, "node 3 has ended");
  EXPECT_FALSE(nodeListening(dir, 3)) << "an ended node takes its socket away";
}

// A game watched from its preview on: the radar the same at the watcher as
// at the caller while the clock runs; a chat opened from the watcher in the
// middle of the game reaches the caller, and after it the game goes on to
// its end, still the same on both screens.
TEST(NodeMonitor, AWatchedGameGoesOnAfterAChat) {
  DoorDirectory dir;
  Call call(dir, Transport::stdio,
            dir.writeDropFile("DOOR.SYS", doorSys(6, "Jane Caller", "Springfield")));
  reachMenu(call);
  call.type("P");
  ASSERT_TRUE(call.waitFor("At which level would you like to play")) << call.terminal().dump();
  call.type("1");
  ASSERT_TRUE(call.waitFor("Press X to Start Game.")) << call.terminal().dump();
  Watcher watcher(dir, 6);
  ASSERT_TRUE(watcher.waitFor("Press X to Start Game.", &call)) << watcher.terminal().dump();
  expectSameWindow(watcher, call, "the level's preview");

  const auto gameShown = [&] { return call.terminal().row(20).starts_with("  (T)urn"); };
  call.type("X");
  ASSERT_TRUE(watcher.pumpUntil(
      [&] { return !call.terminal().shows("Press X to Start Game.") && gameShown(); }, &call))
      << call.terminal().dump();
  expectSameWindow(watcher, call, "the game with its clock running");
  const std::vector<std::string> table = lines(runTavrel(dir, {"--nodes"}).out);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_NE(table[1].find("level 1 game"), std::string::npos) << table[1];
  EXPECT_TRUE(table[1].ends_with("watched")) << table[1];

  watcher.type(kF10);
  ASSERT_TRUE(
      watcher.pumpUntil([&] { return call.terminal().shows("THE SYSOP WISHES TO CHAT"); }, &call))
      << call.terminal().dump();
  watcher.type("Tower to Jane");
  EXPECT_TRUE(watcher.pumpUntil([&] { return call.terminal().shows("Tower to Jane"); }, &call))
      << call.terminal().dump();
  watcher.settle(call);
  watcher.type("\x1b");
  ASSERT_TRUE(watcher.pumpUntil(
      [&] { return !call.terminal().shows("THE SYSOP WISHES") && gameShown(); }, &call))
      << "the game screen is back\n"
      << call.terminal().dump();
  expectSameWindow(watcher, call, "the game after the chat");

  call.type("S");  // the caller plays on, at the fastest speed, to the end
  ASSERT_TRUE(
      watcher.pumpUntil([&] { return call.terminal().shows("Enter new speed setting."); }, &call))
      << call.terminal().dump();
  call.type("4");
  ASSERT_TRUE(watcher.pumpUntil([&] { return call.terminal().shows("GAME OVER!!!"); }, &call, 120s))
      << call.terminal().dump();
  expectSameWindow(watcher, call, "the end of the game");
}

// The other sysop keys at the watcher: Alt-minus takes a minute off the
// status row, and F1, Alt-H, Alt-R and Alt-X each end the call, which the
// watcher reports before it gives the terminal back.
TEST(NodeMonitor, EverySysopKeyActsFromTheWatcher) {
  {
    DoorDirectory dir;
    Call call(dir, Transport::stdio,
              dir.writeDropFile("DOOR.SYS", doorSys(2, "Jane Caller", "Springfield")));
    reachMenu(call);
    Watcher watcher(dir, 2);
    ASSERT_TRUE(watcher.waitFor("Control Room", &call)) << watcher.terminal().dump();
    watcher.settle(call);
    const std::string before = minutesOnStatusRow(watcher);
    ASSERT_FALSE(before.empty()) << watcher.terminal().dump();
    watcher.type("\x1b-");
    const std::string after = std::to_string(std::stoi(before) - 1);
    EXPECT_TRUE(watcher.pumpUntil([&] { return minutesOnStatusRow(watcher) == after; }, &call))
        << "Alt-minus takes a minute\n"
        << watcher.terminal().dump();
  }
  struct Case {
    const char* name;
    std::string_view key;
  };
  const Case cases[] = {
      {"F1", "\x1bOP"}, {"Alt-H", "\x1bh"}, {"Alt-R", "\x1br"}, {"Alt-X", "\x1bx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    Call call(dir, Transport::stdio,
              dir.writeDropFile("DOOR.SYS", doorSys(2, "Jane Caller", "Springfield")));
    reachMenu(call);
    Watcher watcher(dir, 2);
    ASSERT_TRUE(watcher.waitFor("Control Room", &call)) << watcher.terminal().dump();
    watcher.settle(call);
    watcher.type(c.key);
    EXPECT_TRUE(call.ends(20s)) << "the call ends" << call.terminal().dump();
    const auto status = watcher.exitStatus(10s);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    expectLeftWithOneLine(watcher, "node 2 has ended");
  }
}

// A telnet caller's node (DOOR32.SYS, node 4): a second watcher sees the
// same screen but cannot steer until the first one detaches; when the
// caller hangs up, the watcher says so and ends.
TEST(NodeMonitor, SocketNodeHasOneSteeringWatcher) {
  DoorDirectory dir;
  Call call(dir, Transport::socket, dir.writeDropFile("DOOR32.SYS", kDoor32));
  reachMenu(call);
  Watcher first(dir, 4);
  ASSERT_TRUE(first.waitFor("Control Room", &call)) << first.terminal().dump();
  Watcher second(dir, 4);
  ASSERT_TRUE(second.waitFor("Control Room", &call)) << second.terminal().dump();
  EXPECT_NE(second.terminal().row(26).find("looking only"), std::string::npos)
      << second.terminal().dump();
  expectSameWindow(first, call, "the menu, first watcher");
  expectSameWindow(second, call, "the menu, second watcher (its terminal was not read meanwhile)");
  EXPECT_NE(first.terminal().row(25).find("Tess Telnet"), std::string::npos);

  const std::string before = minutesOnStatusRow(second);
  second.type(kAltEquals);
  second.settle(call);
  EXPECT_EQ(minutesOnStatusRow(second), before) << "a looking watcher does not steer";

  first.type(kDetach);
  ASSERT_TRUE(first.exitStatus(10s, &call));
  ASSERT_TRUE(second.pumpUntil(
      [&] { return second.terminal().row(26).find("your keys act") != std::string::npos; }, &call))
      << second.terminal().dump();
  second.type(kAltEquals);
  const std::string after = std::to_string(std::stoi(before) + 1);
  EXPECT_TRUE(second.pumpUntil([&] { return minutesOnStatusRow(second) == after; }, &call))
      << second.terminal().dump();

  call.hangUp();
  const auto status = second.exitStatus(20s);
  ASSERT_TRUE(status) << "the watcher ends with the call";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  expectLeftWithOneLine(second, "node 4 has ended");
}

// Errors are one line and a status: a node that is not running, an
// argument that is not a node number, no terminal to watch on.
TEST(NodeMonitor, WatchErrorsAreOneLine) {
  DoorDirectory dir;
  struct Case {
    const char* reason;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"no terminal", {"--watch", "7"}, 1, "tavrel: --watch needs a terminal\n"},
      {"not a number",
       {"--watch", "seven"},
       2,
       "tavrel: option '--watch' needs a node number, not 'seven' (see tavrel --help)\n"},
      {"unknown option", {"--spy"}, 2, "tavrel: unknown option '--spy' (see tavrel --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const ToolRun run = runTavrel(dir, c.args);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.status) << run.status;
    EXPECT_EQ(lines(run.err).at(0) + "\n", c.message);
  }
  Watcher watcher(dir, 7);
  const auto status = watcher.exitStatus(10s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_EQ(watcher.received().find("\x1b[?1049h"), std::string::npos)
      << "the terminal is never taken";
  expectLeftWithOneLine(watcher, "tavrel: node 7 is not running");
}

// Another user reaches no node: the folder keeps them out, and where its
// modes were loosened the node itself refuses them by their credentials.
// Running the watcher as another user needs root.
TEST(NodeMonitor, AnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the watcher as another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  DoorDirectory dir;
  ::chmod(dir.path().c_str(), 0755);
  // The other user runs a copy in the door directory, as on a board: the
  // build's own may sit in a checkout they cannot enter (root's home, say).
  const std::string program = (dir.path() / "tavrel").string();
  std::filesystem::copy_file(TAV_BINARY_DIR "/tavrel", program);
  ::chmod(program.c_str(), 0755);
  const pid_t probe = ::fork();
  if (probe == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
    ::_exit(::access(program.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int reachable = -1;
  ASSERT_EQ(::waitpid(probe, &reachable, 0), probe);
  if (!WIFEXITED(reachable) || WEXITSTATUS(reachable) != 0)
    GTEST_SKIP() << "the user nobody cannot run " << program;
  Call call(dir, Transport::stdio,
            dir.writeDropFile("DOOR.SYS", doorSys(5, "Jane Caller", "Here")));
  reachMenu(call);
  struct stat folder {
  }, socket{};
  ASSERT_EQ(::stat((dir.path() / "nodes").c_str(), &folder), 0);
  ASSERT_EQ(::stat((dir.path() / "nodes" / "5").c_str(), &socket), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(socket.st_mode & 07777, 0600u);
  const auto asNobody = [&] {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(125);
  };
  struct Case {
    const char* reason;
    mode_t folderMode, socketMode;
    const char* message;
  };
  const Case cases[] = {
      {"the folder keeps others out", 0700, 0600, "tavrel: node 5 belongs to another user"},
      {"the node checks the peer", 0755, 0666, "tavrel: node 5 refused the connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ::chmod((dir.path() / "nodes").c_str(), c.folderMode);
    ::chmod((dir.path() / "nodes" / "5").c_str(), c.socketMode);
    Watcher watcher(dir, 5, asNobody, program);
    const auto status = watcher.exitStatus(10s, &call);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_EQ(watcher.received().find("\x1b[?1049h"), std::string::npos)
        << "the terminal is never taken";
    expectLeftWithOneLine(watcher, c.message);
  }
  call.type("I");
  EXPECT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("Control Room"); }))
      << "the node plays on";
}

// The folder a node's drop file goes in, as a board keeps one per node.
std::string dropFolder(const DoorDirectory& dir, int node) {
  const std::string name = "node" + std::to_string(node);
  std::filesystem::create_directory(dir.path() / name);
  return name;
}

// Eight live nodes, listed in order with their callers; each one that ends
// leaves the list. A node killed outright leaves its socket, which the list
// passes over and the next node of that number replaces.
TEST(NodeMonitor, NodesListsTheLiveNodes) {
  DoorDirectory dir;
  std::vector<std::unique_ptr<Call>> calls;
  for (int node = 1; node <= 8; ++node) {
    // In capitals, as many boards write their drop files: the list names the
    // caller as the game does.
    const std::string name = "CALLER " + std::string(1, static_cast<char>('A' + node - 1));
    calls.push_back(std::make_unique<Call>(
        dir, Transport::stdio,
        dir.writeDropFile(dropFolder(dir, node) + "/DOOR.SYS",
                          doorSys(node, name, "Town " + std::to_string(node)))));
  }
  for (auto& call : calls) reachMenu(*call);

  ToolRun run = runTavrel(dir, {"--nodes"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  std::vector<std::string> table = lines(run.out);
  ASSERT_EQ(table.size(), 9u) << run.out;
  EXPECT_EQ(table[0].find("\x1b"), std::string::npos) << "plain text when not a terminal";
  EXPECT_EQ(table[0].substr(0, 30), "Node  Caller               Loc");
  for (int node = 1; node <= 8; ++node) {
    SCOPED_TRACE(node);
    const std::string& line = table[static_cast<std::size_t>(node)];
    const std::string letter(1, static_cast<char>('A' + node - 1));
    EXPECT_EQ(line.substr(0, 4), "   " + std::to_string(node)) << line;
    EXPECT_NE(line.find("Caller " + letter + "  "), std::string::npos) << line;
    EXPECT_NE(line.find("Town " + std::to_string(node)), std::string::npos) << line;
    EXPECT_NE(line.find("stdio    60  menu"), std::string::npos)
        << "line, minutes left, where" << line;
  }
  run = runTavrel(dir, {"--nodes", "--json"});
  EXPECT_EQ(run.out.rfind("[{\"node\":1,\"pid\":" + std::to_string(calls[0]->pid()) + ",", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("{\"node\":8,\"pid\":" + std::to_string(calls[7]->pid()) +
                         ",\"caller\":\"Caller H\",\"location\":\"Town 8\",\"line\":\"stdio\""),
            std::string::npos)
      << run.out;

  for (int ended = 1; ended <= 8; ++ended) {
    SCOPED_TRACE(ended);
    auto& call = *calls[static_cast<std::size_t>(ended - 1)];
    call.hangUp();
    ASSERT_TRUE(call.ends(20s));
    run = runTavrel(dir, {"--nodes"});
    table = lines(run.out);
    if (ended == 8) {
      EXPECT_EQ(run.out, "No node is running.\n");
      continue;
    }
    ASSERT_EQ(table.size(), static_cast<std::size_t>(9 - ended)) << run.out;
    EXPECT_EQ(table[1].substr(0, 4), "   " + std::to_string(ended + 1)) << run.out;
  }
  EXPECT_EQ(runTavrel(dir, {"--nodes", "--json"}).out, "[]\n");
}

// A node killed outright leaves its socket: the list passes over it and the
// next node of that number takes the socket over. A second live node of a
// number takes the next free one and tells the sysop in tavrel.err.
TEST(NodeMonitor, StaleAndDuplicateNodes) {
  DoorDirectory dir;
  const std::string drop = dir.writeDropFile("DOOR.SYS", doorSys(2, "Jane Caller", "Here"));
  {
    Call killed(dir, Transport::stdio, drop);
    reachMenu(killed);
  }  // killed with SIGKILL: nothing removes the socket
  ASSERT_TRUE(nodeListening(dir, 2));
  EXPECT_EQ(runTavrel(dir, {"--nodes"}).out, "No node is running.\n");

  Call live(dir, Transport::stdio, drop);
  reachMenu(live);
  Call duplicate(dir, Transport::stdio, drop);
  reachMenu(duplicate);
  const std::vector<std::string> table = lines(runTavrel(dir, {"--nodes"}).out);
  ASSERT_EQ(table.size(), 3u);
  for (std::size_t row : {1u, 2u}) EXPECT_NE(table[row].find("Jane Caller"), std::string::npos);
  EXPECT_EQ(table[2].find_first_not_of(' '), table[2].find('3')) << "the duplicate is node 3";
  EXPECT_NE(
      dir.read("tavrel.err").find("Node monitor: node 2 is already running; this node is node 3"),
      std::string::npos)
      << dir.read("tavrel.err");
  duplicate.type("I");
  EXPECT_TRUE(duplicate.pumpUntil([&] { return !duplicate.terminal().shows("Control Room"); }))
      << "the duplicate plays on";
}

}  // namespace
