// Callers on UTF-8 terminals, through the built tavrel on stdio and on a
// telnet socket: with --charset=utf8, or with auto and a terminal that
// answers the door's question, what the caller receives, drawn by libvterm
// as a UTF-8 terminal, is the screen a BBS terminal shows for the CP437
// bytes, cell for cell. A CP437 terminal, or one that does not answer, keeps
// today's bytes. Function and cursor keys of xterm, PuTTY and the Linux
// console start nothing and quit nothing.

#include <gtest/gtest.h>

#include "door/line/line_charset.h"
#include "game_call.h"
#include "support/sample_drop_files.h"

namespace {

using namespace std::chrono_literals;
using tav::e2e::Call;
using tav::e2e::CallerSetup;
using tav::e2e::DoorDirectory;
using tav::e2e::Terminal;
using tav::e2e::Transport;

const std::vector<std::string> kDoorSys = tav::testing::sampleDoorSys();

const std::vector<std::string> kDoor32 = tav::testing::sampleDoor32(Call::kSocketHandle);

struct Board {
  Transport transport;
  const char* dropName;
  const std::vector<std::string>* drop;
};
const Board kStdio{Transport::stdio, "DOOR.SYS", &kDoorSys};
const Board kSocket{Transport::socket, "DOOR32.SYS", &kDoor32};

// One screen as the caller's terminal showed it: every cell.
struct Snapshot {
  const char* where;
  std::vector<VTermScreenCell> cells;
  std::string dump;
};

Snapshot take(Call& call, const char* where) {
  call.settle();
  Snapshot shot{where, {}, call.terminal().dump()};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) shot.cells.push_back(call.terminal().cell(r, c));
  return shot;
}

bool sameCell(VTermScreenCell x, VTermScreenCell y) {
  return x.chars[0] == y.chars[0] && x.width == y.width && vterm_color_is_equal(&x.fg, &y.fg) &&
         vterm_color_is_equal(&x.bg, &y.bg) && x.attrs.bold == y.attrs.bold &&
         x.attrs.blink == y.attrs.blink;
}

void expectSameScreen(const Snapshot& bbs, const Snapshot& caller) {
  SCOPED_TRACE(bbs.where);
  for (std::size_t i = 0; i < bbs.cells.size(); ++i) {
    if (sameCell(bbs.cells[i], caller.cells[i])) continue;
    ADD_FAILURE() << "row " << i / 80 + 1 << " column " << i % 80 + 1 << " differs\nBBS:\n"
                  << bbs.dump << "caller:\n"
                  << caller.dump;
    return;
  }
}

// A call through the title and menu, the radar of level 4 before its clock
// runs, a strike back to the menu and the top ten on the way out. The
// screens at those points, and the door directory's bulletins after it.
struct Walk {
  std::vector<Snapshot> screens;
  std::string received;  // up to the radar before its clock runs
  std::string bulletinAsc, bulletinAns;
};

Walk walk(const Board& board, const CallerSetup& setup) {
  Walk result;
  DoorDirectory dir;
  Call call(dir, board.transport, dir.writeDropFile(board.dropName, *board.drop), setup);
  const auto ready = [&](const char* text) {
    const bool shown = call.waitFor(text);
    EXPECT_TRUE(shown) << text << "\n" << call.terminal().dump();
    return shown;
  };
  if (!ready("Control Room") || !ready("uit to My Linux BBS")) return result;
  result.screens.push_back(take(call, "the title and menu"));
  call.type("P");
  if (!ready("At which level would you like to play")) return result;
  call.type("4");
  if (!ready("Press X to Start Game.")) return result;
  result.screens.push_back(take(call, "the radar at level 4"));
  // Once the clock runs, what the radar sends depends on the time.
  result.received = call.received();
  call.type("X");
  call.pumpUntil([&] { return !call.terminal().shows("Press X to Start Game."); });
  call.type("G");
  if (!ready("uit to My Linux BBS")) return result;
  call.settle();
  call.type("Q");
  if (!ready("Press any key to continue")) return result;
  result.screens.push_back(take(call, "the top ten"));
  call.type(" ");
  EXPECT_TRUE(call.ends(15s)) << call.terminal().dump();
  result.bulletinAsc = dir.read("tavrel.asc");
  result.bulletinAns = dir.read("tavrel.ans");
  return result;
}

CallerSetup utf8Caller(std::vector<std::string> options,
                       std::vector<std::pair<std::string, std::string>> environment, bool answers) {
  return CallerSetup{std::move(options), std::move(environment), true, answers};
}

void expectUtf8CallersSeeTheBbsScreens(const Board& board) {
  const Walk bbs = walk(board, {});
  ASSERT_EQ(bbs.screens.size(), 3u);
  struct Case {
    const char* reason;
    CallerSetup setup;
  };
  const Case cases[] = {
      {"--charset=utf8", utf8Caller({"--charset=utf8"}, {}, false)},
      {"TAVREL_CHARSET=utf8", utf8Caller({}, {{"TAVREL_CHARSET", "utf8"}}, false)},
      {"auto, the terminal answers as UTF-8", utf8Caller({"--charset=auto"}, {}, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const Walk caller = walk(board, c.setup);
    ASSERT_EQ(caller.screens.size(), bbs.screens.size());
    for (std::size_t i = 0; i < bbs.screens.size(); ++i)
      expectSameScreen(bbs.screens[i], caller.screens[i]);
    EXPECT_NE(caller.received.find("\u2502"), std::string::npos) << "box lines as UTF-8";
    EXPECT_EQ(caller.bulletinAsc, bbs.bulletinAsc) << "the bulletins stay CP437";
    EXPECT_EQ(caller.bulletinAns, bbs.bulletinAns);
  }
}

TEST(CharsetCalls, Utf8CallersOnStdioSeeTheBbsScreens) {
  expectUtf8CallersSeeTheBbsScreens(kStdio);
}

TEST(CharsetCalls, Utf8CallersOnASocketSeeTheBbsScreens) {
  expectUtf8CallersSeeTheBbsScreens(kSocket);
}

// With auto, a BBS terminal that answers, or a terminal that does not,
// gets exactly the bytes of a call without the option after the question
// (to the radar of level 4), and the same screens to the end.
TEST(CharsetCalls, Cp437TerminalsKeepTheirBytesUnderAuto) {
  for (const Board& board : {kStdio, kSocket}) {
    const Walk bbs = walk(board, {});
    ASSERT_EQ(bbs.screens.size(), 3u);
    struct Case {
      const char* reason;
      bool answers;
    } cases[] = {{"a BBS terminal answers", true}, {"no answer", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.reason);
      const Walk caller = walk(board, CallerSetup{{"--charset=auto"}, {}, false, c.answers});
      ASSERT_EQ(caller.screens.size(), bbs.screens.size());
      for (std::size_t i = 0; i < bbs.screens.size(); ++i)
        expectSameScreen(bbs.screens[i], caller.screens[i]);
      const std::string question =
          std::string(tav::kCharsetProbe) + std::string(tav::kCharsetProbeWipe);
      const std::size_t at = caller.received.find(question);
      ASSERT_NE(at, std::string::npos);
      std::string rest = caller.received;
      rest.erase(at, question.size());
      EXPECT_EQ(rest, bbs.received) << "the same bytes once asked";
    }
  }
}

// Keys of the caller's terminal, sent at the menu and in a running game.
const std::vector<std::pair<const char*, std::string>> kTerminalKeys = {
    {"xterm F1", "\x1bOP"},
    {"xterm F2", "\x1bOQ"},
    {"xterm F10", "\x1b[21~"},
    {"xterm up", "\x1b[A"},
    {"xterm left, app mode", "\x1bOD"},
    {"PuTTY F1", "\x1b[11~"},
    {"PuTTY F2", "\x1b[12~"},
    {"PuTTY F10", "\x1b[21~"},
    {"PuTTY down", "\x1b[B"},
    {"Linux console F1", "\x1b[[A"},
    {"Linux console F2", "\x1b[[B"},
    {"Linux console F10", "\x1b[21~"},
    {"Linux console right", "\x1b[C"},
};

void sendEveryKey(Call& call) {
  for (const auto& [name, bytes] : kTerminalKeys) {
    call.type(bytes);
    call.pumpUntil([] { return false; }, 150ms);  // one key at a time, as typed
  }
  call.settle();
}

TEST(CharsetCalls, FunctionAndCursorKeysStartNothingAndQuitNothing) {
  struct Case {
    const char* reason;
    Board board;
    CallerSetup setup;
  } cases[] = {
      {"a BBS terminal on stdio", kStdio, {}},
      {"a UTF-8 terminal on a socket", kSocket, utf8Caller({"--charset=utf8"}, {}, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    DoorDirectory dir;
    Call call(dir, c.board.transport, dir.writeDropFile(c.board.dropName, *c.board.drop), c.setup);
    ASSERT_TRUE(call.waitFor("uit to My Linux BBS")) << call.terminal().dump();
    call.settle();
    sendEveryKey(call);
    EXPECT_FALSE(call.ends(0ms)) << "the door is still there";
    EXPECT_TRUE(call.terminal().shows("uit to My Linux BBS")) << call.terminal().dump();
    EXPECT_FALSE(call.terminal().shows("At which level")) << call.terminal().dump();

    call.type("P");
    ASSERT_TRUE(call.waitFor("At which level would you like to play")) << call.terminal().dump();
    call.type("1");
    ASSERT_TRUE(call.waitFor("Press X to Start Game.")) << call.terminal().dump();
    call.type("X");
    ASSERT_TRUE(call.pumpUntil([&] { return !call.terminal().shows("Press X to Start Game."); }));
    sendEveryKey(call);
    EXPECT_FALSE(call.ends(0ms)) << "the door is still there";
    EXPECT_FALSE(call.terminal().shows("uit to My Linux BBS")) << call.terminal().dump();
    EXPECT_FALSE(call.terminal().shows("GAME OVER")) << call.terminal().dump();
    EXPECT_FALSE(call.terminal().shows("Enter new speed setting")) << call.terminal().dump();

    call.type("G");
    ASSERT_TRUE(call.waitFor("uit to My Linux BBS")) << call.terminal().dump();
    call.type("Q");
    ASSERT_TRUE(call.waitFor("Press any key to continue")) << call.terminal().dump();
    call.type(" ");
    int status = -1;
    ASSERT_TRUE(call.ends(15s, &status)) << call.terminal().dump();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}

}  // namespace
