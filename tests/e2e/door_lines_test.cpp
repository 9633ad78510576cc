// Runs the built tavrel as a board does, on each kind of line: at a
// terminal (local play on a pty), on standard input and output with a
// DOOR.SYS, and on a telnet socket handed over by DOOR32.SYS. What the
// caller (and the sysop) received is rendered by libvterm, and hanging up
// must end the door.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/game_call.h"
#include "support/sample_drop_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

// Generous: these bound behaviour (the door gets there at all), not speed.
constexpr auto kScreenWait = std::chrono::seconds(20);
constexpr auto kEndWait = std::chrono::seconds(10);
// The descriptor a board would hand its telnet socket over on.
constexpr int kSocketHandle = 7;

using tav::e2e::TelnetReader;
using tav::e2e::Terminal;

// One side the test reads: a descriptor and the terminal that shows it.
struct Watched {
  int fd;
  Terminal* terminal;
  bool telnet = false;  // drop the door's option negotiation before showing
  TelnetReader telnetReader{};
  bool open = true;
  std::string received{};  // every byte, as it came
};

// Reads every watched side for up to `slice`, feeding its terminal.
void pump(std::vector<Watched*> sides, std::chrono::milliseconds slice) {
  std::vector<pollfd> fds;
  for (Watched* side : sides)
    if (side->open) fds.push_back({side->fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), static_cast<int>(slice.count())) <= 0) return;
  char chunk[8192];
  for (Watched* side : sides) {
    if (!side->open) continue;
    pollfd p{side->fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) continue;
    const ssize_t n = ::read(side->fd, chunk, sizeof chunk);
    if (n <= 0) {
      side->open = false;
      continue;
    }
    const std::string_view bytes(chunk, static_cast<std::size_t>(n));
    side->received += bytes;
    side->terminal->feed(side->telnet ? side->telnetReader.data(bytes) : std::string(bytes));
  }
}

// Reads until `done` holds or the wait runs out.
bool pumpUntil(std::vector<Watched*> sides, const std::function<bool()>& done) {
  for (const auto end = Clock::now() + kScreenWait; Clock::now() < end;) {
    if (done()) return true;
    pump(sides, std::chrono::milliseconds(50));
  }
  return done();
}

// True when the door ends within the bound, whatever it ends by; the sides
// are read meanwhile so a door never waits on a full screen buffer.
bool endsWithin(pid_t pid, std::vector<Watched*> sides, int* status = nullptr) {
  int ignored = 0;
  if (!status) status = &ignored;
  for (const auto end = Clock::now() + kEndWait; Clock::now() < end;) {
    if (::waitpid(pid, status, WNOHANG) == pid) return true;
    pump(sides, std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return false;
}

class DoorLines : public ::testing::Test {
 protected:
  DoorLines() {
    for (const auto& entry : fs::directory_iterator(TAV_SOURCE_DIR "/data"))
      fs::copy(entry.path(), dir_ / entry.path().filename());
  }

  void writeDropFile(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream file(dir_ / name, std::ios::binary);
    for (const std::string& line : lines) file << line << "\r\n";
  }

  // The child's side: from the door directory, with the line the test set.
  [[noreturn]] void execDoor(const std::vector<std::string>& args) {
    ::unsetenv("TAVREL_LINE");
    if (::chdir(dir_.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(TAV_BINARY_DIR "/tavrel")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  // The door on a pseudo-terminal of its own, with `args`: local play at the
  // sysop's terminal (no arguments) or a board's stdio door. `pty` gets the
  // terminal's other end.
  pid_t startOnPty(int& pty, const std::vector<std::string>& args = {}) {
    const pid_t pid = ::forkpty(&pty, nullptr, nullptr, nullptr);
    if (pid == 0) execDoor(args);
    return pid;
  }

  const tav::testing::TempDir temp_{"tavrel-lines-"};
  const fs::path& dir_ = temp_.path();
};

const std::vector<std::string> kDoorSys = tav::testing::sampleDoorSys();

// Types `keys` on `fd`: true when all of them were taken.
bool typeOn(int fd, std::string_view keys) {
  return ::write(fd, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

std::vector<std::string> door32(int handle) {
  return tav::testing::sampleDoor32(handle, "Jane Caller", "jane");
}

TEST_F(DoorLines, LocalPlayAtATerminal) {
  int sysop = -1;
  const pid_t pid = startOnPty(sysop);
  ASSERT_GT(pid, 0);
  Terminal screen(true);
  Watched side{sysop, &screen};
  ASSERT_TRUE(pumpUntil({&side}, [&] { return screen.shows("Enter Your Full Name"); }))
      << screen.row(12);
  // The status rows may come in a later frame than the prompt.
  EXPECT_TRUE(pumpUntil({&side}, [&] { return screen.shows("Local Mode"); }))
      << "the status area: " << screen.row(25);
  ASSERT_TRUE(typeOn(sysop, "Pat Local\r"));
  EXPECT_TRUE(pumpUntil({&side}, [&] { return screen.shows("Control Room"); }));
  ::close(sysop);  // the sysop's terminal goes away
  side.open = false;
  EXPECT_TRUE(endsWithin(pid, {}));
}

// F1 on the sysop's keyboard, as a terminal sends it: the caller goes back
// to the board, and the terminal is left as it was found.
TEST_F(DoorLines, SysopF1EndsTheCallAndGivesTheTerminalBack) {
  int sysop = -1;
  const pid_t pid = startOnPty(sysop);
  ASSERT_GT(pid, 0);
  Terminal screen(true);
  Watched side{sysop, &screen};
  ASSERT_TRUE(pumpUntil({&side}, [&] { return screen.shows("Enter Your Full Name"); }));
  ASSERT_TRUE(typeOn(sysop, "Pat Local\r"));
  ASSERT_TRUE(pumpUntil({&side}, [&] { return screen.shows("Control Room"); }));
  ASSERT_TRUE(typeOn(sysop, "\x1bOP"));
  int status = -1;
  ASSERT_TRUE(endsWithin(pid, {&side}, &status));
  EXPECT_TRUE(WIFEXITED(status)) << "ended by itself, not by a signal";
  pump({&side}, std::chrono::milliseconds(100));
  EXPECT_NE(side.received.rfind("\x1b[?1049l"), std::string::npos) << "the sysop's screen is back";
  ::close(sysop);
}

TEST_F(DoorLines, StdioWithDoorSys) {
  writeDropFile("DOOR.SYS", kDoorSys);
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(::pipe(toDoor), 0);
  ASSERT_EQ(::pipe(fromDoor), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(toDoor[0], 0);
    ::dup2(fromDoor[1], 1);
    ::close(toDoor[1]);
    ::close(fromDoor[0]);
    execDoor({(dir_ / "DOOR.SYS").string()});
  }
  ASSERT_GT(pid, 0);
  ::close(toDoor[0]);
  ::close(fromDoor[1]);
  Terminal caller(false);
  Watched side{fromDoor[0], &caller};
  EXPECT_TRUE(pumpUntil({&side}, [&] { return caller.shows("Control Room"); })) << caller.row(10);
  ::close(toDoor[1]);  // the caller hangs up
  EXPECT_TRUE(endsWithin(pid, {&side}));
  ::close(fromDoor[0]);
}

std::string readAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A board that runs the door detached (no terminal, its own log on standard
// error): a drop file that says local play, a command line that lost the
// drop file or has words after it end the door at once, and the cause of a
// failure reaches standard error even when tavrel.err cannot be written.
TEST_F(DoorLines, ADetachedDoorTellsTheSysopWhyItEnded) {
  const std::string dropFile = (dir_ / "DOOR.SYS").string();
  const std::string noConfig = "tavrel: found no tavrel.cfg in " + dir_.string() + ": ";
  enum Log { kLogged, kNotLogged, kLogIsADirectory };
  struct Case {
    const char* reason;
    std::vector<std::string> args;
    const char* port;
    Log log;
    int status;
    std::string cause;
  } cases[] = {
      {"a local drop file with no terminal",
       {dropFile},
       "COM0:",
       kLogged,
       1,
       "ERROR: " + dropFile + " is a local call (port 0), but no terminal is attached"},
      {"a failure while tavrel.err is a directory",
       {dropFile},
       "COM1:",
       kLogIsADirectory,
       1,
       "tavrel.cfg"},
      {"no drop file and no terminal",
       {},
       "COM1:",
       kLogged,
       1,
       "ERROR: no drop file was given and no terminal is attached for local play"},
      {"a word after the drop file",
       {dropFile, "2"},
       "COM1:",
       kLogged,
       2,
       "tavrel: one drop file is read, but words follow '" + dropFile + "': '2'"},
      {"local play outside a door directory", {}, "COM1:", kNotLogged, 1, noConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> lines = kDoorSys;
    lines[0] = c.port;
    writeDropFile("DOOR.SYS", lines);
    fs::remove_all(dir_ / "tavrel.err");
    fs::copy_file(TAV_SOURCE_DIR "/data/tavrel.cfg", dir_ / "tavrel.cfg",
                  fs::copy_options::overwrite_existing);
    if (c.log == kLogIsADirectory || c.cause == noConfig) {
      fs::remove(dir_ / "tavrel.cfg");  // the game cannot go on without it
    }
    if (c.log == kLogIsADirectory) fs::create_directory(dir_ / "tavrel.err");
    int toDoor[2], fromDoor[2], errors[2];
    ASSERT_EQ(::pipe(toDoor), 0);
    ASSERT_EQ(::pipe(fromDoor), 0);
    ASSERT_EQ(::pipe(errors), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();  // no controlling terminal
      ::dup2(toDoor[0], 0);
      ::dup2(fromDoor[1], 1);
      ::dup2(errors[1], 2);
      ::close(toDoor[1]);
      ::close(fromDoor[0]);
      ::close(errors[0]);
      execDoor(c.args);
    }
    ASSERT_GT(pid, 0);
    ::close(toDoor[0]);
    ::close(fromDoor[1]);
    ::close(errors[1]);
    Terminal caller(false);
    Watched side{fromDoor[0], &caller};
    int status = 0;
    EXPECT_TRUE(endsWithin(pid, {&side}, &status)) << "ends by itself, not at a limit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    const std::string stderrText = readAll(errors[0]);
    EXPECT_NE(stderrText.find(c.cause), std::string::npos) << stderrText;
    if (c.log != kNotLogged) {
      // A board's log holds every door's lines: each names its directory.
      EXPECT_NE(stderrText.find(" (in " + dir_.string() + ")"), std::string::npos) << stderrText;
    }
    if (c.log == kLogged) {
      EXPECT_NE(fileText(dir_ / "tavrel.err").find(c.cause), std::string::npos);
    }
    if (c.log == kNotLogged) {
      EXPECT_FALSE(fs::exists(dir_ / "tavrel.err")) << "no stray log";
    }
    ::close(toDoor[1]);
    ::close(fromDoor[0]);
    ::close(errors[0]);
    fs::remove_all(dir_ / "tavrel.err");
  }
}

// A drop file the door cannot use ends it before the line is touched, and the
// message goes to tavrel.err as well: a board running the door detached
// shows it to nobody.
TEST_F(DoorLines, ADropFileThatCannotBeUsedIsLoggedForTheSysop) {
  // The path as the board gave it (never upper-cased), and why.
  const fs::path dropFile = dir_ / "door.sys";
  const std::string notFound =
      "ERROR: " + dropFile.string() + " not found or BBS type not recognized.";
  const std::vector<std::string> tenLines(kDoorSys.begin(), kDoorSys.begin() + 10);
  struct Case {
    const char* reason;
    std::function<void()> make;
    std::string logged;
  } cases[] = {
      {"missing", [] {}, notFound + " No such file."},
      {"a directory", [&] { fs::create_directory(dropFile); },
       notFound + " It is a directory, not a file."},
      // Memory of a process reads as a regular file whose bytes fail, for
      // root as for anyone.
      {"unreadable", [&] { fs::create_symlink("/proc/self/mem", dropFile); },
       notFound + " Device I/O error: " + dropFile.string()},
      {"empty", [&] { writeDropFile("door.sys", {}); },
       "Input past end of file: " + dropFile.string() + ", line 1"},
      {"short: ten lines where line 15 is read", [&] { writeDropFile("door.sys", tenLines); },
       "Input past end of file: " + dropFile.string() + ", line 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove_all(dropFile);
    fs::remove(dir_ / "tavrel.err");
    c.make();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();  // detached: no terminal to show the message on
      const int nothing = ::open("/dev/null", O_RDWR);
      for (int fd : {0, 1, 2}) ::dup2(nothing, fd);
      execDoor({dropFile.string()});
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    EXPECT_TRUE(endsWithin(pid, {}, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string log = fileText(dir_ / "tavrel.err");
    EXPECT_NE(log.find("  " + c.logged + "\r\n"), std::string::npos) << log;
  }
  fs::remove_all(dropFile);
}

// Boards that spawn stdio doors on a pseudo-terminal: one key must do
// without Enter, and closing the terminal (SIGHUP) is the caller hanging up.
TEST_F(DoorLines, StdioOnAPseudoTerminal) {
  writeDropFile("DOOR.SYS", kDoorSys);
  int callerPty = -1;
  const pid_t pid = startOnPty(callerPty, {(dir_ / "DOOR.SYS").string()});
  ASSERT_GT(pid, 0);
  Terminal caller(false);
  Watched side{callerPty, &caller};
  ASSERT_TRUE(pumpUntil({&side}, [&] { return caller.shows("Control Room"); }));
  ASSERT_TRUE(typeOn(callerPty, "T"));
  EXPECT_TRUE(pumpUntil({&side}, [&] { return caller.shows("Press any key to continue"); }));
  EXPECT_EQ(caller.row(25).find("Jane"), std::string::npos) << "no sysop's status area here";
  ::close(callerPty);
  side.open = false;
  EXPECT_TRUE(endsWithin(pid, {}));
}

// A serial device named by TAVREL_LINE (a pseudo-terminal stands in for the
// modem): the game runs on it raw, and the modem hanging up ends the door.
TEST_F(DoorLines, SerialDeviceNamedByTavrelLine) {
  writeDropFile("DOOR.SYS", kDoorSys);
  int modem = -1, device = -1;
  ASSERT_EQ(::openpty(&modem, &device, nullptr, nullptr, nullptr), 0);
  const std::string deviceName = ::ttyname(device);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(modem);
    ::close(device);
    ::setenv("TAVREL_LINE", deviceName.c_str(), 1);
    ::chdir(dir_.c_str());
    ::execl(TAV_BINARY_DIR "/tavrel", "tavrel", (dir_ / "DOOR.SYS").c_str(), nullptr);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Held until the end: with no device side open at all the modem side
  // would read as hung up before the door has opened the device.
  Terminal caller(false);
  Watched side{modem, &caller};
  ASSERT_TRUE(pumpUntil({&side}, [&] { return caller.shows("Control Room"); }));
  ASSERT_TRUE(typeOn(modem, "T"));
  EXPECT_TRUE(pumpUntil({&side}, [&] { return caller.shows("Press any key to continue"); }));
  ::close(modem);
  side.open = false;
  EXPECT_TRUE(endsWithin(pid, {}));
  ::close(device);
}

// The terminal beside the socket is the sysop's only when he says so: a
// board may have put a caller on it.
TEST_F(DoorLines, TelnetSocketWithDoor32SysAndTheSysopWatching) {
  writeDropFile("DOOR32.SYS", door32(kSocketHandle));
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  int sysop = -1;
  const pid_t pid = ::forkpty(&sysop, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::dup2(sockets[1], kSocketHandle);  // inherited, as the board passes it
    ::close(sockets[0]);
    execDoor({"--sysop-terminal", (dir_ / "DOOR32.SYS").string()});
  }
  ASSERT_GT(pid, 0);
  ::close(sockets[1]);
  Terminal caller(false), local(true);
  Watched callerSide{sockets[0], &caller, true}, sysopSide{sysop, &local};
  EXPECT_TRUE(pumpUntil({&callerSide, &sysopSide},
                        [&] {
                          return caller.shows("Control Room") && local.shows("Control Room") &&
                                 local.row(25).find("Jane") != std::string::npos;
                        }))
      << "caller: " << caller.row(10) << "\nsysop: " << local.row(25);
  EXPECT_EQ(caller.row(25).find("Jane"), std::string::npos) << "the status area is the sysop's";
  // A client's own negotiation, then a key: only the key reaches the game.
  const std::string typed =
      "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0T"s;
  ASSERT_TRUE(typeOn(sockets[0], typed));
  EXPECT_TRUE(pumpUntil({&callerSide, &sysopSide},
                        [&] { return caller.shows("Press any key to continue"); }))
      << "the top ten: " << caller.row(22);
  ::shutdown(sockets[0], SHUT_RDWR);  // the caller hangs up
  ::close(sockets[0]);
  callerSide.open = false;
  EXPECT_TRUE(endsWithin(pid, {&sysopSide}));
  ::close(sysop);
}

}  // namespace
