// The game's command line: the drop file passes through as before, options
// are recognised anywhere before "--", and every mistake is one clear error.

#include "game/command_line.h"

#include <gtest/gtest.h>

#include <utility>

#include "tav_version.h"

namespace tav {
namespace {

using Action = GameCommandLine::Action;

// Runs a table of valid command lines for action and drop file, then checks the fields that single
// options fill.
TEST(GameCommandLine, ReadsTheDropFileAndTheOptions) {
  // `why` serves as the trace text, so a failing row is known by its purpose and not by an index.
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string dropFileTail;
    const char* why;
  };
  // The tail is compared whole: a path with blanks in one argument stays one path, and a "--" is
  // dropped from it. In the rows for --watch the number must not turn up as a drop file, whether
  // it stands apart or after the equals sign.
  const Case cases[] = {
      {{}, Action::kPlay, "", "no argument: local play"},
      {{"/bbs/node1/DOOR.SYS"}, Action::kPlay, "/bbs/node1/DOOR.SYS", "the drop file alone"},
      {{"/bbs/my node/door32.sys"},
       Action::kPlay,
       "/bbs/my node/door32.sys",
       "a quoted path with blanks"},
      {{"--help"}, Action::kHelp, "", "help"},
      {{"-h"}, Action::kHelp, "", "help, short"},
      {{"DOOR.SYS", "--version"}, Action::kVersion, "DOOR.SYS", "an option after the drop file"},
      {{"--", "--odd.sys"}, Action::kPlay, "--odd.sys", "after -- nothing is an option"},
      {{"-"}, Action::kPlay, "-", "a lone dash is not an option"},
      {{"--nodes"}, Action::kListNodes, "", "the sysop's list of nodes"},
      {{"--json", "--nodes"}, Action::kListNodes, "", "the list as JSON, in either order"},
      {{"--watch", "3"}, Action::kWatchNode, "", "a node to watch, the value apart"},
      {{"--watch=12"}, Action::kWatchNode, "", "or after ="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const GameCommandLine line = readGameCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.dropFileTail, c.dropFileTail);
    // A line that reads well must leave the error empty, whatever its action.
    EXPECT_TRUE(line.error.empty());
  }
  // --json is a flag beside the action, not an action of its own; it is accepted on either side of
  // --nodes.
  EXPECT_TRUE(readGameCommandLine({"--nodes", "--json"}).json);
  EXPECT_FALSE(readGameCommandLine({"--nodes"}).json);
  // --watch fills `node` and --node fills `playNode`. They are separate fields, so the node to
  // look at cannot be mistaken for the one to play on.
  EXPECT_EQ(readGameCommandLine({"--watch", "3"}).node, 3);
  EXPECT_EQ(readGameCommandLine({"--watch=12"}).node, 12);
  EXPECT_EQ(readGameCommandLine({"--node=3", "CHAIN.TXT"}).playNode, 3);
  // Zero means that no node was given. It cannot clash with a chosen node, because --node=0 is
  // refused as a mistake.
  EXPECT_EQ(readGameCommandLine({"CHAIN.TXT"}).playNode, 0);
  EXPECT_TRUE(readGameCommandLine({"--sysop-terminal", "DOOR.SYS"}).sysopTerminal);
  EXPECT_FALSE(readGameCommandLine({"DOOR.SYS"}).sysopTerminal);
}

// The messages are compared in full, so a change of wording in the parser has to be made in this
// table as well.
TEST(GameCommandLine, EachMistakeIsOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // A short option is reported by its long name: -h=1 complains of '--help'. The forms of value
  // differ too: --watch takes the next word, so "two" is judged as its number, while --node takes
  // a value only after the equals sign, so "--node 2" is reported as lacking one.
  const Case cases[] = {
      {{"--frobnicate"}, "tavrel: unknown option '--frobnicate' (see tavrel --help)"},
      {{"-x"}, "tavrel: unknown option '-x' (see tavrel --help)"},
      {{"-h=1"}, "tavrel: option '--help' takes no value (see tavrel --help)"},
      // Never glued onto the path: a node number after it, or a path with
      // blanks the board's shell split.
      {{"DOOR.SYS", "2"},
       "tavrel: one drop file is read, but words follow 'DOOR.SYS': '2'; quote a path with "
       "blanks (see tavrel --help)"},
      {{"/bbs/my", "node/door32.sys", "--name=alias"},
       "tavrel: one drop file is read, but words follow '/bbs/my': 'node/door32.sys'; quote a "
       "path with blanks (see tavrel --help)"},
      {{"--speed=3", "DOOR.SYS"}, "tavrel: unknown option '--speed' (see tavrel --help)"},
      {{"--help=yes"}, "tavrel: option '--help' takes no value (see tavrel --help)"},
      {{"--watch"}, "tavrel: option '--watch' needs a value: --watch=N (see tavrel --help)"},
      {{"--watch", "two"},
       "tavrel: option '--watch' needs a node number, not 'two' (see tavrel --help)"},
      {{"--watch=0"}, "tavrel: option '--watch' needs a node number, not '0' (see tavrel --help)"},
      {{"--json"}, "tavrel: option '--json' goes with --nodes (see tavrel --help)"},
      {{"--node=0", "CHAIN.TXT"},
       "tavrel: option '--node' needs a node number, not '0' (see tavrel --help)"},
      {{"--node", "2", "CHAIN.TXT"},
       "tavrel: option '--node' needs a value: --node=N (see tavrel --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const GameCommandLine line = readGameCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::kError);
    EXPECT_EQ(line.error, c.error);
    // The expected flag is worked out from the row: "DOOR.SYS 2" has two words and no leading
    // dash, so true; "--speed=3 DOOR.SYS" starts with a dash, so false. This holds for the rows
    // above, where a drop file in front goes with extra words; a new row with another mistake
    // after the drop file would be expected true as well.
    EXPECT_EQ(line.boardMistake, c.arguments.size() > 1 && c.arguments[0][0] != '-')
        << "words after the drop file are the board's mistake, for its error log";
  }
}

// The board's options: which name the caller goes by, and where a board
// that relays the caller listens.
TEST(GameCommandLine, TheBoardsOptions) {
  // Both options stand before the drop file here, and neither may leak into its path. The address
  // is handed on as the text that was given.
  const GameCommandLine both =
      readGameCommandLine({"--name=alias", "--connect=127.0.0.1:4000", "/bbs/door32.sys"});
  EXPECT_EQ(both.action, Action::kPlay);
  EXPECT_TRUE(both.aliasName);
  EXPECT_EQ(both.connectTo, "127.0.0.1:4000");
  EXPECT_EQ(both.dropFileTail, "/bbs/door32.sys");
  const GameCommandLine plain = readGameCommandLine({"DOOR.SYS"});
  EXPECT_FALSE(plain.aliasName) << "the real name unless told otherwise";
  EXPECT_EQ(plain.connectTo, "");
  // A repeated option is no mistake; the later value replaces the earlier one.
  EXPECT_FALSE(readGameCommandLine({"--name=alias", "--name=real"}).aliasName) << "the last wins";
  // The bare --name is followed by DOOR.SYS in the loop, yet the error is a missing value and not
  // a bad one: the drop file is not swallowed as the name. An empty value after --connect= is
  // refused with a message of its own.
  const std::pair<const char*, const char*> mistakes[] = {
      {"--name=handle", "tavrel: --name takes real or alias, not 'handle' (see tavrel --help)"},
      {"--name", "tavrel: option '--name' needs a value: --name=real|alias (see tavrel --help)"},
      {"--connect=", "tavrel: --connect needs the board's HOST:PORT (see tavrel --help)"},
  };
  for (const auto& [argument, error] : mistakes) {
    SCOPED_TRACE(argument);
    // A good drop file follows the bad option, which shows that the mistake decides the action
    // even when there is something to play.
    const GameCommandLine line = readGameCommandLine({argument, "DOOR.SYS"});
    EXPECT_EQ(line.action, Action::kError);
    EXPECT_EQ(line.error, error);
  }
}

TEST(GameCommandLine, HelpAndVersionNameTheRelease) {
  // TAV_VERSION is a string literal joined at compile time, so the test follows a new release
  // without an edit.
  EXPECT_EQ(gameVersionText(), "tavrel " TAV_VERSION "\n");
  const std::string help = gameHelpText();
  EXPECT_NE(help.find("Tavrel " TAV_VERSION), std::string::npos);
  // The help is searched for these items rather than compared whole, so its wording and layout can
  // change as long as they remain in it.
  for (const char* item : {"--help", "--version", "--name=real|alias", "--connect=HOST:PORT",
                           "--nodes", "--watch=N", "DOOR32.SYS", "TAVREL_LINE", "Alt-X"}) {
    SCOPED_TRACE(item);
    EXPECT_NE(help.find(item), std::string::npos);
  }
}

}  // namespace
}  // namespace tav

namespace tav {
namespace {

// The caller's character set: --charset before the drop file, or
// TAVREL_CHARSET; the command line wins.
TEST(GameCommandLine, TheCharsetComesFromTheCommandLineOrTheEnvironment) {
  // `environment` stands for the value of TAVREL_CHARSET, with null for a variable that is not
  // set. An empty `charset` is the expected answer when the variable names no known set.
  struct Case {
    std::vector<std::string> arguments;
    const char* environment;
    std::optional<Charset> charset;
    const char* why;
  };
  const Case cases[] = {
      {{"DOOR.SYS"}, nullptr, Charset::cp437, "nothing chosen: the bytes as before"},
      {{"--charset=auto", "/n1/DOOR.SYS"}, nullptr, Charset::automatic, "before the drop file"},
      {{"DOOR.SYS"}, "utf8", Charset::utf8, "the environment alone"},
      {{"DOOR.SYS"}, "", Charset::cp437, "an empty variable is unset"},
      {{"--charset=cp437", "DOOR.SYS"}, "utf8", Charset::cp437, "the command line wins"},
      {{"--charset=UTF-8"}, nullptr, Charset::utf8, "local play, any case"},
      {{"DOOR.SYS"}, "latin1", std::nullopt, "a variable that names no set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const GameCommandLine line = readGameCommandLine(c.arguments);
    // Even the row with latin1 must read as play: the command line parser is not given the
    // variable, and the bad value comes to light in callCharset() below.
    ASSERT_EQ(line.action, Action::kPlay) << line.error;
    // The variable's value is passed as an argument, so the test does not touch the environment of
    // its own process. With --charset=cp437 and utf8 in the variable the result is cp437.
    EXPECT_EQ(callCharset(line.charset, c.environment), c.charset);
  }
  EXPECT_NE(gameHelpText().find("--charset=NAME"), std::string::npos);
  EXPECT_NE(gameHelpText().find("TAVREL_CHARSET"), std::string::npos);
}

TEST(GameCommandLine, ACharsetThatIsNoneIsRefusedByName) {
  for (const char* argument : {"--charset=utf9", "--charset="}) {
    SCOPED_TRACE(argument);
    const GameCommandLine line = readGameCommandLine({argument, "DOOR.SYS"});
    EXPECT_EQ(line.action, Action::kError);
    // rfind with position 0 tests for a beginning. The text stops at the opening quote, so one
    // check serves both "utf9" and the empty value.
    EXPECT_EQ(line.error.rfind("tavrel: --charset takes cp437, utf8 or auto, not '", 0), 0u)
        << line.error;
  }
  // With no equals sign at all the option is refused as well, here without a drop file after it.
  EXPECT_EQ(readGameCommandLine({"--charset"}).action, Action::kError) << "a value is needed";
}

}  // namespace
}  // namespace tav
