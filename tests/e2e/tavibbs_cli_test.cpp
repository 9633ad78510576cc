// Runs the built tavibbs as a sysop or an event script does: started through a
// link in a board directory, answers piped in, output captured.

#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"
#include "tav_version.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a temporary directory of its own that holds a link to the program. Tests put
// configuration files there with write(), start the program through the shell with run(), then
// check the exit status, the captured text and the files that appear beside the link.
// runOnTerminal() gives the program a pseudo-terminal instead, and Rendered replays the bytes
// through libvterm so that text and colours can be compared cell by cell. `output` holds the last
// run() only, so check it before the next call.
class TavibbsCli : public ::testing::Test {
 protected:
  TavibbsCli() { fs::create_symlink(TAV_BINARY_DIR "/tavibbs", dir_ / "tavibbs"); }

  // Runs "<dir>/tavibbs <args>" from another directory with `answers` on
  // standard input; returns the exit status and keeps the output.
  int run(const std::string& args, const std::string& answers = {}) {
    // Written even when there are no answers: standard input is then an empty file, so a prompt
    // meets the end of input instead of waiting on the tester's terminal.
    write("answers.txt", answers);
    // The paths are quoted but `args` is not, so the shell splits it into words and an empty
    // string passes no argument. Starting from / means that a file found beside the link was not
    // placed there by way of the current directory.
    const std::string command = "cd / && '" + (dir_ / "tavibbs").string() + "' " + args + " < '" +
                                (dir_ / "answers.txt").string() + "' > '" +
                                (dir_ / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    output = read("output.txt");
    // std::system returns a wait status, not the exit code, so it must be unpacked. The -1 matches
    // no status a test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // command starts.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // Binary, so that CR LF pairs compare exactly. A file that does not exist reads as an empty
  // string; use exists() to tell the two apart.
  std::string read(const std::string& name) {
    std::ifstream file(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) { return fs::exists(dir_ / name); }

  // Runs "<dir>/tavibbs" with no command on a pseudo-terminal and returns
  // all it wrote there.
  std::string runOnTerminal() {
    // 25 rows by 80 columns, the same size Rendered gives its terminal, so rows and columns agree.
    struct winsize size = {25, 80, 0, 0};
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
      const std::string program = (dir_ / "tavibbs").string();
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit keeps the child from running the test program's own
      // exit handlers and flushing its buffers a second time.
      _exit(127);
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR)) break;  // EIO once the program has ended
    }
    ::close(master);
    // Waited for only after the reading is over: a child blocked on a full terminal buffer would
    // never end.
    waitpid(child, nullptr, 0);
    return bytes;
  }

  // Must stay declared before dir_, which refers to its path: members are initialised in the order
  // of declaration.
  const tav::testing::TempDir temp_{"tavibbs-cli-"};
  const fs::path& dir_ = temp_.path();
  std::string output;
};

TEST_F(TavibbsCli, SetupFromPipedAnswers) {
  // Eleven answers become nine lines: n is stored as ANORM, "riverton" and "oh" join as "Riverton
  // OH", the next n is the closing N, and the last y leaves no line.
  EXPECT_EQ(run("setup",
                "TAVREL002\n1:3750/42\nTAVREL001\n1:205/333\nn\n/bbs/net\n/bbs/in\n"
                "riverton\noh\nn\ny\n"),
            0);
  EXPECT_EQ(read("ibbs.cfg"),
            "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nANORM\r\n/bbs/net\r\n/bbs/in\r\n"
            "Riverton OH\r\nN\r\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "ibbs"));
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no escapes when output is not a terminal";
  EXPECT_NE(output.find("InterBBS Set-UP"), std::string::npos);
}

TEST_F(TavibbsCli, SetupStopsAtEndOfInput) {
  EXPECT_EQ(run("SETUP", "TAVREL002\n"), 0);
  EXPECT_FALSE(exists("ibbs.cfg"));
  EXPECT_NE(output.find("End of input"), std::string::npos);
}

TEST_F(TavibbsCli, SetupHubAddsAndViews) {
  // The name is asked before the address, but the record holds the address first; the answer h is
  // stored as AHOLD.
  EXPECT_EQ(run("SETUPHUB", "a\n003\nThird Board\n1:205/3\nh\nv\n\ne\n"), 0);
  EXPECT_EQ(read("ibbshub.cfg"), "\"003\",\"1:205/3\",\"Third Board\",\"AHOLD\"\r\n");
  EXPECT_NE(output.find("     003   Third Board\n"), std::string::npos);
}

TEST_F(TavibbsCli, FilesLieInTheProgramDirectory) {
  write("IBBS.CFG",
        "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n"
        "Riverton OH\r\nY\r\n");
  write("tavrel.cfg", "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n");
  EXPECT_EQ(run("xx"), 2) << "no command: an event script can stop on it";
  EXPECT_NE(output.find("Sample usage:      TAVIBBS SETUP"), std::string::npos);
  const std::string record = read("lstibbs.dat");
  ASSERT_EQ(record.size(), 4u) << "found beside the link, whatever the case of the names";
  // The length is given because a plain literal would stop at the zero byte. The two bytes are the
  // number 1, low byte first.
  EXPECT_EQ(record.substr(2), std::string("\x01\x00", 2));
}

TEST_F(TavibbsCli, ProgramDirectoryWhicheverWayItIsStarted) {
  fs::create_directory(dir_ / "sub");
  // A real copy, not a link: the executable's own directory is then sub, where the PATH case looks
  // for its files.
  fs::copy_file(TAV_BINARY_DIR "/tavibbs", dir_ / "sub" / "tavcopy");
  const std::string board = dir_.string();
  struct Case {
    std::string command;
    std::string home;
    const char* why;
  } cases[] = {
      {"cd / && '" + board + "/tavibbs' xx", board, "an absolute path through a link"},
      {"cd '" + board + "/sub' && ../tavibbs xx", board, "a relative path is made absolute"},
      {"cd / && PATH='" + board + "/sub':$PATH tavcopy xx", board + "/sub",
       "found on PATH: the executable's own directory"},
  };
  const std::string ibbs =
      "TAVREL002\r\n1:1/2\r\nTAVREL001\r\n1:1/1\r\nAHOLD\r\nnet\r\nin\r\nA B\r\nY\r\n";
  const std::string game = "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::ofstream(c.home + "/ibbs.cfg", std::ios::binary) << ibbs;
    std::ofstream(c.home + "/TAVREL.cfg", std::ios::binary) << game;
    const std::string command = c.command + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Status 2 also shows that the program was started; a shell that cannot find it gives 127.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "xx is no command";
    EXPECT_TRUE(fs::exists(c.home + "/lstibbs.dat"));
    // The first two cases share a directory, so a file left behind would let the second pass
    // without writing one.
    fs::remove(c.home + "/lstibbs.dat");
  }
}

TEST_F(TavibbsCli, FailureIsLoggedAndExitIsOne) {
  // The address 1:3750 lacks its /42 part and stands on the second line, hence "record 2" in the
  // log.
  write("ibbs.cfg",
        "TAVREL002\r\n1:3750\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n"
        "Riverton OH\r\nY\r\n");
  write("TAVREL.cfg", "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n");
  EXPECT_EQ(run("OUTBOUND"), 1) << "an event script can stop on a logged error";
  const std::string log = read("ravavaz.log");
  // 74 dashes and CR LF make the 76 characters compared.
  ASSERT_EQ(log.substr(0, 76), std::string(74, '-') + "\r\n");
  EXPECT_NE(log.find(" Illegal function call LOC:  2\r\n          Node ID:  File Accessed: " +
                     (dir_ / "ibbs.cfg").string() + ", record 2\r\n"),
            std::string::npos)
      << "the address's line is named: " << log;
  EXPECT_NE(output.find("ERROR"), std::string::npos);
}

TEST_F(TavibbsCli, MissingConfigurationIsSaid) {
  EXPECT_EQ(run("INBOUND"), 1);
  EXPECT_NE(output.find("No InterBBS Configuration File Found. Run TAVIBBS SETUP."),
            std::string::npos);
  // Status 1 as for a logged error, but this one is told on the screen only.
  EXPECT_FALSE(exists("lstibbs.dat"));
  EXPECT_FALSE(exists("ravavaz.log"));
}

// What an event script and a sysop trying it by hand see: the status says
// whether to go on, and a day already done says so.
TEST_F(TavibbsCli, ExitStatusAndTheDayAlreadyDone) {
  EXPECT_EQ(run("-h"), 0);
  EXPECT_NE(output.find("Usage: tavibbs COMMAND"), std::string::npos);
  EXPECT_NE(output.find("flow-file mode"), std::string::npos);
  EXPECT_EQ(run(""), 2) << "no command word";
  EXPECT_NE(output.find("Sample usage:      TAVIBBS SETUP"), std::string::npos);
  EXPECT_EQ(run("-x"), 2);
  // A mailer that keeps sent files: the run that makes lstibbs.dat marks
  // today as done, so the exchange waits for tomorrow and says so.
  write("ibbs.cfg",
        "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n"
        "Riverton OH\r\nN\r\n");
  write("tavrel.cfg", "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n");
  EXPECT_EQ(run("BOTH"), 0);
  EXPECT_NE(output.find("Today's exchange has run already (lstibbs.dat): nothing to send until "
                        "tomorrow."),
            std::string::npos)
      << output;
  EXPECT_FALSE(exists("ravavaz.log"));
}

// The row text and the foreground colour index of a cell, as a terminal
// emulator that is not ours shows them.
struct Rendered {
  // Owned and freed by the destructor, so a Rendered must not be copied. `screen` belongs to it.
  VTerm* vt;
  VTermScreen* screen;
  explicit Rendered(const std::string& bytes) : vt(vterm_new(25, 80)) {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    // Bold raises colours 0 to 7 by eight: bold yellow, 3, is read back as 11 and bold blue, 4, as
    // 12.
    vterm_state_set_bold_highbright(vterm_obtain_state(vt), 1);
    vterm_screen_reset(screen, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
  }
  ~Rendered() { vterm_free(vt); }
  std::string row(int r) {
    std::string text;
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, {r, c}, &cell);
      // A cell never written holds 0 and counts as a blank. The cast suits ASCII text only.
      text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int colour(int r, int c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, {r, c}, &cell);
    return VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
  }
};

TEST_F(TavibbsCli, ColoursOnATerminal) {
  Rendered screen(runOnTerminal());
  struct Case {
    int row;
    std::string text;
    int colour;
    const char* why;
  } cases[] = {
      {1, std::string(26, ' ') + "Tavrel InterBBS Utility v" TAV_VERSION, 11, "yellow title"},
      {3, std::string(9, ' ') + "You must include a command line parameter to run TAVIBBS.", 12,
       "light blue"},
      {6, "BOTH        Runs OUTBOUND and then INBOUND. This is the recommended", 7, "grey"},
      {18, std::string(24, ' ') + "Sample usage:      TAVIBBS SETUP", 11, "yellow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(screen.row(c.row), c.text);
    // Rows and columns count from 0. The colour is taken at the first visible character, column 26
    // for the title.
    const int first = static_cast<int>(c.text.find_first_not_of(' '));
    EXPECT_EQ(screen.colour(c.row, first), c.colour);
  }
  EXPECT_EQ(screen.colour(2, static_cast<int>(screen.row(2).find_first_not_of(' '))), 1)
      << "the maker's line is red";
}

}  // namespace
